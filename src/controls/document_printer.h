#pragma once
// Prints an editor's text page by page with its font and colours.
#include <Qsci/qsciprinter.h>

#include <functional>

namespace controls {

class CodeEditor;

class DocumentPrinter : public QsciPrinter {
public:
    DocumentPrinter();
    // Prints the whole text; returns the number of pages printed (0 on failure).
    int printEditor(CodeEditor &editor);
    // Whether the system has any printer to print on.
    static bool printerInstalled();

    // Where the print commands can send a document: the system's printers, a PDF file.
    struct Targets {
        bool printers = false;
        bool file = false;
    };
    static Targets targets();
    // Tests put targets of their own in place; an empty source restores the system's.
    static void setTargetsSource(std::function<Targets()> source);

protected:
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override;

private:
    int m_pages = 0;
};

} // namespace controls
