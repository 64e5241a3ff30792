// Time per keystroke when typing at the end of a large script in a document window, at three
// document sizes. The keys go through the application as a window system's keys do, and each
// keystroke includes painting what it changed.
// Run: build/bench/shell/bench_typing [keys-per-size]
#include "platform/program_folder.h"
#include "shell/document_window.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray scriptOfSize(qsizetype bytes)
{
    // Lines without blank lines between them, as generated or minified scripts have.
    const QByteArray line =
        "screen:print(10, 20, \"linea de prueba\", Color.new(255, 255, 255)) -- comentario\r\n";
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    return text;
}

// Median milliseconds per keystroke, the painting of what it changed included.
double msPerKey(MDIForm1 &main, const QString &path, int keys)
{
    frmDocumento *doc = main.openDocumentFile(path, QFileInfo(path).fileName());
    doc->showMaximized();
    doc->txtFile->setFocus();
    doc->txtFile->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QApplication::processEvents();
    const char typed[] = "local x = y + 1 ";
    std::vector<double> times;
    QElapsedTimer t;
    for (int i = 0; i < keys; ++i) {
        t.start();
        QTest::keyClick(main.windowHandle(), typed[i % (sizeof typed - 1)]);
        QApplication::processEvents(); // paints what the key changed
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    doc->Modified = false;
    doc->close();
    QApplication::processEvents();
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir folder;
    platform::setProgramFolder(folder.path());
    platform::setCommandLine(QString());
    MDIForm1 main;
    main.show();
    main.activateWindow();
    main.Form_Load();

    struct Size {
        const char *name;
        qsizetype bytes;
    };
    const Size sizes[] = {{"20 KB", 20 * 1024}, {"2 MB", 2 * 1024 * 1024}, {"20 MB", 20 * 1024 * 1024}};
    double first = 0;
    for (const Size &s : sizes) {
        const QString path = folder.filePath(QString("script_%1.lua").arg(s.bytes));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(scriptOfSize(s.bytes)) < 0)
            return 1;
        f.close();
        const double ms = msPerKey(main, path, keys);
        if (first == 0)
            first = ms;
        std::printf("%-6s  %8.3f ms per keystroke (median of %d)  %.2fx the 20 KB figure\n", s.name, ms, keys,
                    ms / first);
    }
    return 0;
}
