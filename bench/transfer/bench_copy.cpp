// Copies a 200 MB file to a folder on the same disk with the transfer's copy, its progress
// bar updated on every call, and with cp, alternately in one run; prints the times, their
// ratio and how often the bar was updated.
#include "platform/copy_with_progress.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Decimal megabytes: 200 million bytes, not 200 MiB.
constexpr qint64 kSize = 200'000'000;
// An odd count gives the median a true middle value.
constexpr int kRounds = 5;

void makeSource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    // 2^18 words of 4 bytes make a 1 MiB block. The file takes 190 full blocks and a last one of
    // 770560 bytes, which the min below cuts to size. Random contents keep a compressing file
    // system from shrinking the work.
    std::vector<quint32> block(1 << 18);
    for (qint64 written = 0; written < kSize;) {
        QRandomGenerator::global()->fillRange(block.data(), block.size());
        const qint64 n = std::min<qint64>(kSize - written, qint64(block.size() * 4));
        f.write(reinterpret_cast<const char *>(block.data()), n);
        written += n;
    }
    // Moves QFile's own buffer to the system first, since fsync only covers what the system
    // already has. With the source on disk, its write-back does not compete with the timed copies.
    f.flush();
    ::fsync(f.handle());
}

void flushFile(const QString &path)
{
    // A read-only descriptor is enough: fsync writes out the file's pending data, whichever
    // process wrote it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

// Takes a copy, so sorting leaves the caller's round order alone. The vector must not be empty;
// five values give index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Ours {
    double seconds;
    int calls;
    // Calls that left the bar at a different value, so never more than calls.
    int barChanges;
    double longestGap;  // seconds between two updates, or between the last one and the end
    double beforeFlush; // seconds until the last byte was handed to the system
};

Ours copyOurs(const QString &source, const QString &destination, cProg &bar)
{
    // Zeroed because the maximum, the counters and the test for a first full count all start from
    // 0.
    Ours r{};
    QElapsedTimer clock;
    qint64 last = 0;
    clock.start();
    const auto result = platform::copyFileWithProgress(source, destination, [&](std::int64_t total, std::int64_t copied) {
        const qint64 now = clock.nsecsElapsed();
        // The first gap runs from the start of the copy, as last begins at 0. Calls at 0.10, 0.15
        // and 0.40 s give 0.25 s.
        r.longestGap = std::max(r.longestGap, (now - last) / 1e9);
        last = now;
        // Only the first call that reports everything copied is recorded; repeats during the flush
        // leave it alone.
        if (copied == total && r.beforeFlush == 0)
            r.beforeFlush = now / 1e9;
        ++r.calls;
        const auto before = bar.Value();
        Module2::CopyProgressRoutine(&bar, total, copied);
        r.barChanges += bar.Value() != before;
        return 0;
    }, nullptr);
    r.seconds = clock.nsecsElapsed() / 1e9;
    // Adds the stretch after the last call, which a long silent flush would otherwise hide.
    r.longestGap = std::max(r.longestGap, r.seconds - last / 1e9);

    if (!result.ok()) {
        std::fprintf(stderr, "copy failed: %s\n", result.error.message().c_str());
        std::exit(1);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The folder decides which disk is measured, as source and copies all go there.
    const QString where = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir dir(where + "/bench-copy-XXXXXX");
    if (!dir.isValid())
        return 1;
    const QString source = dir.filePath("source.bin");
    makeSource(source);

    cProg bar;
    bar.resize(417, 17);
    bar.show();
    std::vector<double> cp, cpFlushed, ours, oursCopy, rates, gaps;
    for (int round = 0; round < kRounds; ++round) {
        const QString a = dir.filePath("cp.bin"), b = dir.filePath("ours.bin");
        // Both programs then create a new file each round instead of overwriting one.
        QFile::remove(a);
        QFile::remove(b);
        QElapsedTimer clock;
        clock.start();
        QProcess::execute("cp", {source, a});
        cp.push_back(clock.nsecsElapsed() / 1e9);
        // The clock keeps running, so the second figure includes the first: 0.1 s of cp and 0.4 s
        // of flush are stored as 0.1 and 0.5. The flush also keeps cp's pending writes out of the
        // next copy's time.
        flushFile(a);
        cpFlushed.push_back(clock.nsecsElapsed() / 1e9);

        const Ours r = copyOurs(source, b, bar);
        ours.push_back(r.seconds);
        oursCopy.push_back(r.beforeFlush);
        rates.push_back(r.barChanges / r.seconds);
        gaps.push_back(r.longestGap);
        std::printf("round %d: cp %.3f s, cp + flush %.3f s, ours %.3f s (%.3f s before its flush), "
                    "%d progress calls, %d bar updates, longest gap %.3f s\n",
                    round + 1, cp.back(), cpFlushed.back(), r.seconds, r.beforeFlush, r.calls, r.barChanges,
                    r.longestGap);
    }
    const double o = median(ours);
    std::printf("\nmedian of %d rounds, 200 MB to the same disk (%s):\n", kRounds, qPrintable(where));
    std::printf("  cp                    %.3f s\n  cp + flush            %.3f s\n"
                "  ours                  %.3f s (the copy always ends flushed to the device)\n"
                "  ours before the flush %.3f s\n",
                median(cp), median(cpFlushed), o, median(oursCopy));
    // The first two ratios compare like with like, flushed or unflushed on both sides; the third
    // sets a flushed copy against an unflushed one. Each divides two medians, so its terms may
    // come from different rounds.
    std::printf("  ratio ours / (cp + flush)                %.2f\n"
                "  ratio ours before the flush / cp         %.2f\n"
                "  ratio ours / cp (cp does not flush)      %.2f\n",
                o / median(cpFlushed), median(oursCopy) / median(cp), o / median(cp));
    std::printf("  progress bar updates       %.0f per second, longest gap %.3f s\n", median(rates),
                median(gaps));
    return 0;
}
