// rtf_to_pdf [--header H] [--footer F] [--margins T,L,R,B] in.rtf out.pdf
// Loads a file into a rich-text box as the print sample form's " Abrir archivo " does and prints
// it through Class2 to a PDF file. Defaults are the form's: "Text1" above and below, 500-twip
// margins. Prints the number of pages.
#include "controls/rich_text_box.h"
#include "printing/print_sample_form.h"
#include "printing/rich_text_printer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "rtf_to_pdf: %s\n", qPrintable(message));
    return 2;
}

bool setMargins(Class2 &printer, const QString &list)
{
    const QStringList parts = list.split(',');
    if (parts.size() != 4)
        return false;
    std::int32_t m[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = marginTwips(parts[i]);
        if (!value)
            return false;
        m[i] = *value;
    }
    printer.setMarginTop(m[0]);
    printer.setMarginLeft(m[1]);
    printer.setMarginRight(m[2]);
    printer.setMarginBottom(m[3]);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"header", "Header text.", "H", "Text1"},
                       {"footer", "Footer text.", "F", "Text1"},
                       {"margins", "Top, left, right and bottom margins in twips.", "T,L,R,B",
                        "500,500,500,500"}});
    parser.addPositionalArgument("in", "RTF or text file.");
    parser.addPositionalArgument("out", "PDF file to write.");
    parser.process(app);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return fail("usage: rtf_to_pdf [--header H] [--footer F] [--margins T,L,R,B] in.rtf out.pdf");

    Class2 printer;
    printer.setHeader(parser.value("header"));
    printer.setFooter(parser.value("footer"));
    if (!setMargins(printer, parser.value("margins")))
        return fail("margins must be four numbers of twips: T,L,R,B");

    controls::RichTextBox box;
    if (!box.LoadFile(files[0]))
        return fail("cannot read " + files[0]);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(files[1]);
    const int pages = printer.Imprimir(box, pdf);
    if (pages == 0)
        return fail("cannot write " + files[1]);
    std::printf("%d\n", pages);
    return 0;
}
