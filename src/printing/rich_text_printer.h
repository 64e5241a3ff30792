#pragma once
// Class2: prints a rich-text box page by page inside four margins given in twips from the
// paper's edges, with a header centred in the top band, a footer centred in the bottom band and
// "Página N" flush right on the footer line, those three in Courier New 11. The box's own
// formatting is kept.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;
namespace controls { class RichTextBox; }

class Class2 {
public:
    Class2();
    ~Class2();
    Class2(const Class2 &) = delete;
    Class2 &operator=(const Class2 &) = delete;

    // Prints on the default printer; without any printer says so and prints nothing.
    void Imprimir(controls::RichTextBox &box);
    // Prints on the given printer (a PDF file, for instance); returns the pages printed, 0
    // when the printer could not start the job.
    int Imprimir(controls::RichTextBox &box, QPrinter &printer);

    std::int32_t MarginTop() const { return m_marginTop; }
    void setMarginTop(std::int32_t twips) { m_marginTop = twips; }
    std::int32_t MarginLeft() const { return m_marginLeft; }
    void setMarginLeft(std::int32_t twips) { m_marginLeft = twips; }
    std::int32_t MarginRight() const { return m_marginRight; }
    void setMarginRight(std::int32_t twips) { m_marginRight = twips; }
    std::int32_t MarginBottom() const { return m_marginBottom; }
    void setMarginBottom(std::int32_t twips) { m_marginBottom = twips; }
    QString Header() const { return m_header; }
    void setHeader(const QString &text) { m_header = text; }
    QString Footer() const { return m_footer; }
    void setFooter(const QString &text) { m_footer = text; }

    // The page in twips. Offsets and sizes describe the printer's printable area within the
    // paper; the text rectangle (L, T, R, B) is relative to that area.
    struct Page {
        int leftOffset = 0, topOffset = 0;
        int width = 0, height = 0;  // W and H
        int left = 0, top = 0, right = 0, bottom = 0;
        int lineWidth = 0;
    };
    // The page for these margins on a paper paperWidth wide whose printable area starts at
    // (areaLeft, areaTop) and is areaWidth by areaHeight, all in twips; roundings take halves
    // to the even neighbour.
    Page layoutPage(double paperWidth, double areaLeft, double areaTop, double areaWidth,
                    double areaHeight) const;
    Page layoutPage(const QPrinter &printer) const;

    // Whether the object holds the box's text laid out for a printer (only during a print).
    bool holdsTargetContext() const { return m_target != nullptr; }

    // Where Imprimir(box) prints: the system's default printer unless a test gives its own
    // source; a source that returns no printer stands for a system without printers.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;
    static void setPrinterSource(PrinterSource source);

private:
    void SetTargetDevice(const controls::RichTextBox &box, QPrinter &printer);
    void printBands(QPainter &painter, const QPrinter &printer, const Page &page, int number) const;

    std::unique_ptr<QTextDocument> m_target;  // the box's text laid out for the printer
    std::int32_t m_marginTop = 0;
    std::int32_t m_marginLeft = 0;
    std::int32_t m_marginRight = 0;
    std::int32_t m_marginBottom = 0;
    QString m_header;
    QString m_footer;
    std::int32_t m_lineWidth = 0;
};
