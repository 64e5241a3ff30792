#pragma once
// Prints an editor's text page by page with its font and colours.
#include <Qsci/qsciprinter.h>

namespace controls {

class CodeEditor;

class DocumentPrinter : public QsciPrinter {
public:
    DocumentPrinter();
    // Prints the whole text; returns the number of pages printed (0 on failure).
    int printEditor(CodeEditor &editor);
    // Whether the system has any printer to print on.
    static bool printerInstalled();

protected:
    void formatPage(QPainter &painter, bool drawing, QRect &area, int pagenr) override;

private:
    int m_pages = 0;
};

} // namespace controls
