/*
 * Prints an editor's text through QsciPrinter and counts pages as they are drawn: printEditor
 * resets the count, then formatPage raises it while printRange runs. The print targets come from
 * the system unless a source function replaces them.
 */
#include "controls/document_printer.h"

#include "controls/code_editor.h"

#include <QPrinterInfo>

namespace controls {

DocumentPrinter::DocumentPrinter() : QsciPrinter(QPrinter::HighResolution)
{
    setWrapMode(QsciScintilla::WrapWord);
    setColorMode(QPrinter::Color);
}

int DocumentPrinter::printEditor(CodeEditor &editor)
{
    m_pages = 0;
    if (!printRange(&editor))
        return 0;
    return m_pages;
}

bool DocumentPrinter::printerInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

namespace {
std::function<DocumentPrinter::Targets()> &targetsSource()
{
    static std::function<DocumentPrinter::Targets()> source;
    return source;
}
} // namespace

DocumentPrinter::Targets DocumentPrinter::targets()
{
    if (targetsSource())
        return targetsSource()();
    // With the PDF format set first, isValid answers for file output, not for a printer.
    QPrinter pdf;
    pdf.setOutputFormat(QPrinter::PdfFormat);
    return {printerInstalled(), pdf.isValid()};
}

void DocumentPrinter::setTargetsSource(std::function<Targets()> source) { targetsSource() = std::move(source); }

void DocumentPrinter::formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr)
{
    QsciPrinter::formatPage(painter, drawing, area, pagenr);
    // Pages passed with drawing false do not count, and the maximum keeps a page drawn twice from
    // counting twice.
    if (drawing)
        m_pages = std::max(m_pages, pagenr);
}

} // namespace controls
