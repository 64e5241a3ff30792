// Times pointer moves over the coordinates tool's screen with a drawn 480 x 272 picture: each
// move sets the texts, moves the two crosshair lines and paints what they uncover, against a
// repaint of the whole box per move; counts the pixels each move paints.
// Usage: bench_crosshair [moves]
#include "controls/line_control.h"
#include "controls/picture_box.h"
#include "tools/coordinates_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Processor time of this thread: what the moves cost, whatever else the machine runs.
double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the pixels painted in the picture box.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(r.width()) * r.height();
        return false;
    }
    qint64 pixels = 0;
};

QPointF pointerAt(int i) { return {240 + 200 * std::sin(i * 0.013), 136 + 120 * std::cos(i * 0.017)}; }

void move(Form5 &tool, QPointF at)
{
    QMouseEvent e(QEvent::MouseMove, at, tool.Picture1->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tool.Picture1, &e);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    Form5 tool;
    QImage picture(480, 272, QImage::Format_RGB32);
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 480, y * 255 / 272, (x ^ y) & 255));
    tool.Picture1->setPicture(picture);
    tool.show();
    QApplication::processEvents();
    PaintCounter counter;
    tool.Picture1->installEventFilter(&counter);

    const double t0 = now(), c0 = cpuNow();
    for (int i = 0; i < moves; ++i) {
        move(tool, pointerAt(i));
        QApplication::processEvents(); // the paint that follows the move
    }
    const double lines = (now() - t0) / moves, linesCpu = (cpuNow() - c0) / moves;
    const double linePixels = double(counter.pixels) / moves;

    counter.pixels = 0;
    const double t1 = now(), c1 = cpuNow();
    for (int i = 0; i < moves; ++i) {
        move(tool, pointerAt(i));
        tool.Picture1->repaint();
        QApplication::processEvents();
    }
    const double whole = (now() - t1) / moves, wholeCpu = (cpuNow() - c1) / moves;
    std::printf("crosshair:         %7.1f us a move (%6.1f us processor), %6.0f box pixels painted\n", lines * 1e6,
                linesCpu * 1e6, linePixels);
    std::printf("whole-box repaint: %7.1f us a move (%6.1f us processor), %6.0f box pixels painted\n", whole * 1e6,
                wholeCpu * 1e6, double(counter.pixels) / moves);
    return 0;
}
