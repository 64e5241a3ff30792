// Listing a folder of 10,000 files over 20 extensions and 500 folders in the explorer's list,
// against `ls -l --color=never` on the same folder written to /dev/null, in one run.
// Run: build/bench/explorer/bench_explorer [folder-to-create-the-tree-in]
#include "controls/image_list.h"
#include "controls/list_view.h"
#include "explorer/desktop_file_types.h"
#include "explorer/list_file.h"
#include "platform/twips.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Creates a folder tree, then alternates a timed run of ls with a timed listing in a newly made
// list view, and prints the medians and their ratio. The listing is timed by an event filter on
// the list's viewport, which reads a running clock as paint events arrive. The listing code pumps
// the event loop until a paint finds all the rows in the model. A clock and a timing record,
// shared by reference, join the filter to that loop. A time of -1 means that the moment never
// came, or that ls could not be started.
extern char **environ;

namespace {

constexpr int kFiles = 10000, kFolders = 500, kExtensions = 20, kRuns = 7;

void makeTree(const QString &root)
{
    for (int i = 0; i < kFolders; ++i)
        QDir(root).mkdir(QString("Carpeta %1").arg(i));
    for (int i = 0; i < kFiles; ++i) {
        // 7919 shares no factor with 10000, so each number from 0 to 9999 comes up once, in
        // scattered order: 0, 7919, 5838, 3757. Creation order thus differs from name order and no
        // file replaces another.
        QFile f(QString("%1/archivo_%2.e%3").arg(root).arg(i * 7919 % kFiles).arg(i % kExtensions));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(i % 4096, 'x'));
    }
}

double lsMs(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    char *argv[] = {const_cast<char *>("ls"), const_cast<char *>("-l"), const_cast<char *>("--color=never"),
                    const_cast<char *>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ) != 0)
        return -1;
    // Waiting for the child makes the time cover process start, listing and exit.
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = t.nsecsElapsed() / 1e6;
    posix_spawn_file_actions_destroy(&actions);
    return ms;
}

// Times from Listar to the first painted item and to the paint that shows the last one.
struct Timing {
    double first = -1;
    double last = -1;
};

class PaintClock : public QObject {
public:
    PaintClock(controls::ListView &view, QElapsedTimer &clock, Timing &timing, int total)
        : m_view(view), m_clock(clock), m_timing(timing), m_total(total)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The filter runs before the viewport handles the event, so the time is that of the
        // paint's start, with the rows it is about to show.
        const int rows = m_view.currentView()->model()->rowCount();
        const double ms = m_clock.nsecsElapsed() / 1e6;
        if (rows > 0 && m_timing.first < 0)
            m_timing.first = ms;
        if (rows == m_total && m_timing.last < 0)
            m_timing.last = ms;
        // Returning false passes the event on; true would swallow the paint.
        return false;
    }

private:
    controls::ListView &m_view;
    QElapsedTimer &m_clock;
    Timing &m_timing;
    int m_total;
};

Timing listOnce(const QString &folder)
{
    controls::ListView view;
    view.resize(platform::twipsRect(0, 0, 3255, 7575).size());
    controls::ImageList small(QSize(16, 16)), large(QSize(32, 32));
    clsListFile lister;
    lister.SetControls(&view, &small, &large);
    view.setView(controls::ListView::lvwList);
    view.show();
    // Handles the events of the empty view's showing before the filter and clock exist.
    QCoreApplication::processEvents();
    Timing timing;
    QElapsedTimer clock;
    PaintClock watch(view, clock, timing, kFiles + kFolders);
    view.currentView()->viewport()->installEventFilter(&watch);
    clock.start();
    lister.Listar(folder);
    // After ten seconds the wait ends and the last time stays -1.
    while (timing.last < 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    view.currentView()->viewport()->removeEventFilter(&watch);
    return timing;
}

// Takes a copy, so the caller's order of runs survives the sort. Seven values give index 3, the
// middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/bench-explorer-XXXXXX" : QString());
    const QString folder = dir.path();
    makeTree(folder);
    lsMs(folder);  // warm the caches for both
    listOnce(folder);

    std::vector<double> ls, first, last;
    for (int i = 0; i < kRuns; ++i) {
        ls.push_back(lsMs(folder));
        const Timing t = listOnce(folder);
        first.push_back(t.first);
        last.push_back(t.last);
    }
    const double lsMedian = median(ls), lastMedian = median(last);
    std::printf("folder: %d files over %d extensions, %d folders (%s), median of %d runs\n", kFiles, kExtensions,
                kFolders, qPrintable(folder), kRuns);
    std::printf("ls -l --color=never > /dev/null   %8.1f ms\n", lsMedian);
    std::printf("explorer, first item painted      %8.1f ms   (limit 100 ms)\n", median(first));
    std::printf("explorer, last item painted       %8.1f ms   ratio %.2f (limit 2.00)\n", lastMedian,
                lastMedian / lsMedian);
    return 0;
}
