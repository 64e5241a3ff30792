// Printing a 200-page RTF document to PDF through Class2 against QTextDocument::print of the
// same document in the same run, and loading a 5 MB RTF file into the rich-text box.
#include "controls/rich_text_box.h"
#include "printing/rich_text_printer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// Paragraphs of ordinary prose with bold, italic, coloured and accented words, in two fonts.
QByteArray document(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}"
                     "{\\f1\\fswiss Liberation Sans;}}{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}"
                     "\\viewkind4\\uc1\n";
    for (int i = 0; i < paragraphs; ++i) {
        // \pard drops the previous paragraph's alignment and indent, so the layout depends on i
        // alone. The test for 7 comes first: paragraph 35 is centred, 10 is justified with an
        // indent, 11 has neither. \fs counts half-points, so i % 3 gives 10, 11 or 12 pt.
        rtf += "\\pard\\sa120" + QByteArray(i % 7 == 0 ? "\\qc" : i % 5 == 0 ? "\\qj\\li360" : "") +
               "\\f" + QByteArray::number(i % 2) + "\\fs" + QByteArray::number(20 + 2 * (i % 3)) +
               " P\\'e1rrafo " + QByteArray::number(i) +
               ": el {\\b script} de Lua se {\\i transfiere} a la {\\cf1 memoria} de la PSP con su "
               "cargador, y la canci\\u243?n del a\\'f1o suena {\\ul mientras} el {\\cf2\\b programa} "
               "escribe cada archivo en la carpeta del juego sin perder ning\\'fan car\\'e1cter.\\par\n";
    }
    return rtf + "}";
}

std::unique_ptr<QPrinter> pdf(const QString &path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

template <class F>
double bestOf(int runs, F &&f)
{
    // Larger than a real time, so the first run replaces it.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Class2 printer;
    for (auto set : {&Class2::setMarginTop, &Class2::setMarginLeft, &Class2::setMarginRight, &Class2::setMarginBottom})
        (printer.*set)(500);
    printer.setHeader("Text1");
    printer.setFooter("Text1");

    // Grow the document until Class2 prints 200 pages.
    controls::RichTextBox box;
    int paragraphs = 1000, pages = 0;
    for (int round = 0; round < 4 && pages != 200; ++round) {
        box.loadBytes(document(paragraphs));
        // The temporary printer lives until the end of this statement, so it outlasts the call
        // that draws on it.
        pages = printer.Imprimir(box, *pdf(dir.filePath("probe.pdf")));
        // Scales by the shortfall: 1000 paragraphs on 40 pages give 1000 * 200 / 40 = 5000 for the
        // next round. The box keeps the last text loaded, which is the one that pages describes.
        paragraphs = std::max(1, int(paragraphs * 200.0 / pages));
    }
    // Both lambdas create and destroy their own printer, so that cost is on both sides of the
    // ratio.
    const double ours = bestOf(3, [&] { printer.Imprimir(box, *pdf(dir.filePath("class2.pdf"))); });
    const double qt = bestOf(3, [&] { box.document()->print(pdf(dir.filePath("qt.pdf")).get()); });
    std::printf("print %d pages (%d paragraphs): Class2 %.0f ms, QTextDocument::print %.0f ms, ratio %.2f "
                "(limit 2)\n",
                pages, box.document()->blockCount(), ours, qt, ours / qt);

    const double perParagraph = document(1000).size() / 1000.0;
    // With an average of 400 bytes, 5242880 / 400 = 13107.2 becomes 13108 paragraphs.
    const QByteArray big = document(int(5 * 1024 * 1024 / perParagraph) + 1);
    QFile file(dir.filePath("big.rtf"));
    file.open(QIODevice::WriteOnly);
    file.write(big);
    file.close();
    controls::RichTextBox loader;
    const double load = bestOf(3, [&] { loader.LoadFile(file.fileName()); });
    std::printf("load %.1f MB RTF (%d paragraphs): %.0f ms (limit 1000)\n", big.size() / 1048576.0,
                loader.document()->blockCount(), load);
    // The exit status lets a script check both limits.
    return (ours / qt <= 2.0 && load <= 1000.0) ? 0 : 1;
}
