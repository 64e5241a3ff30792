// Start-up and document-opening times of the editor, and its memory with one empty document.
// Run: build/bench/shell/bench_shell [program-folder]
#include "platform/clock.h"
#include "platform/program_folder.h"
#include "shell/document_window.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Milliseconds since the process started, from its start time in /proc.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    // The count is tested before the read, so field ends up holding the 22nd blank-separated word,
    // the start time in clock ticks since boot. This relies on a process name without blanks,
    // since the name is the second word.
    for (int i = 0; i < 22 && stat >> field; ++i) {}
    const double startTicks = std::stod(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    // Both times count from boot. With 100 ticks a second, an uptime of 5000.25 s and a start at
    // tick 500000 give 0.25 s, or 250 ms.
    return (uptime - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number follows the six characters of the label; stol skips the blanks before it and
    // stops at the unit. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    platform::setProgramFolder(folder.path());
    platform::setCommandLine(QString());
    QFile config(folder.filePath("config.ini"));
    if (config.open(QIODevice::WriteOnly))
        config.write("[inicio]\r\nejecuciones=1\r\n[general]\r\nnuevo=si\r\n");
    config.close();

    // The fade's sleeps are skipped: what is left is the program's own start-up work.
    QElapsedTimer sinceFade;
    platform::Clock::setSleepHook([](int) {});
    auto *splash = new Form0;
    QObject::connect(splash, &Form0::alphaApplied, [&](int a) {
        static int steps = 0;
        // The count and the alpha must match on the same signal. fadeToShown is meaningful only if
        // this start has happened.
        if (++steps == 502 && a == 0)
            sinceFade.start();
    });
    QObject::connect(splash, &Form0::finished, [&] {
        // The zero timer defers the measuring until control is back in the event loop, after the
        // code that emitted finished. The locals of main captured by reference are still alive
        // then, because main is waiting in exec.
        QTimer::singleShot(0, [&] {
            // Read first, so that neither the /proc reads nor the printing count.
            const double fadeToShown = sinceFade.nsecsElapsed() / 1e6;
            std::printf("process start to main window shown (fade skipped, 10 ms resolution): %.0f ms\n",
                        msSinceProcessStart());
            std::printf("end of fade to main window shown: %.2f ms\n", fadeToShown);
            // Taken before the big script is built, so its 20 MB are not in this figure.
            std::printf("resident memory with one empty document: %ld KiB\n", residentKiB());

            QByteArray big;
            const QByteArray line = "screen:print(10, 20, \"linea de prueba\", Color.new(255, 255, 255)) -- comentario\r\n";
            while (big.size() < 20 * 1024 * 1024)
                big += line;
            QFile f(folder.filePath("big.lua"));
            if (f.open(QIODevice::WriteOnly))
                f.write(big);
            f.close();
            QElapsedTimer t;
            t.start();
            frmDocumento *doc = MDIForm1::instance()->openDocumentFile(folder.filePath("big.lua"), "big.lua");
            QApplication::processEvents();
            // repaint paints at once, which puts the drawing inside the measured time.
            doc->repaint();
            std::printf("open and show a 20 MB Lua file: %lld ms\n", t.elapsed());
            t.restart();
            doc->txtFile->insertAt("x", 1000, 0);
            QApplication::processEvents();
            std::printf("one edit in it: %lld ms\n", t.elapsed());
            std::printf("resident memory with it open: %ld KiB\n", residentKiB());
            // Ends the exec call at the bottom of main.
            QApplication::exit(0);
        });
    });
    // Comes after both connections, so no signal from the splash is missed.
    splash->Form_Load();
    splash->show();
    return QApplication::exec();
}
