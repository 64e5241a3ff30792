#include "printing/rich_text_printer.h"

#include "controls/rich_text_box.h"
#include "platform/message_box.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The default rounding mode takes halves to the even neighbour.
int roundEven(double twips)
{
    return int(std::clamp(std::nearbyint(twips), double(INT_MIN), double(INT_MAX)));
}

int clampInt(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

QFont bandFont()
{
    QFont font("Courier New", 11);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// Device pixels per twip.
double scaleOf(const QPrinter &printer) { return printer.resolution() / 1440.0; }

std::unique_ptr<QPrinter> systemPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty())
            return nullptr;
        info = all.first();
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

Class2::PrinterSource &printerSource()
{
    static Class2::PrinterSource source;
    return source;
}

// The text is laid out at 96 dots an inch, the unit of the box's own lengths (indents, spacing),
// and drawn scaled to the printer; design metrics keep the line breaks those of the print.
constexpr double kLayoutDpi = 96.0;

QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        image.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return image;
    }();
    return &device;
}

// Paints page `index` of a document paginated into pages `pageHeight` layout pixels high, into
// `area` (device pixels of the printer, relative to the printable area).
void paintTextPage(QPainter &painter, QTextDocument &doc, const QRectF &area, double scale, int index)
{
    const double pageHeight = doc.pageSize().height();
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.topLeft());
    painter.scale(scale, scale);
    painter.translate(0, -index * pageHeight);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    // A line belongs to the page it starts on. The layout moves a line that would cross a page
    // boundary onto the next page, but a line may end exactly on it: the clip stops half a
    // pixel short of both edges, so such a line is not drawn a second time on the next page.
    context.clip = QRectF(0, index * pageHeight + 0.5, doc.pageSize().width(), pageHeight - 1.0);
    doc.documentLayout()->draw(&painter, context);
    painter.restore();
}

// Qt's text layout keeps positions in 26.6 fixed point: past 2^25 pixels they wrap, and the
// pagination of a longer text never ends. Text beyond this point, or beyond the last page the
// 16-bit counter reaches, is dropped from the print before it is paginated.
constexpr double kLayoutLimit = 30'000'000.0;

void dropTextOutOfReach(QTextDocument &doc)
{
    const double limit = std::min(kLayoutLimit, INT16_MAX * doc.pageSize().height());
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // The layout runs lazily up to each block asked for, so this never lays out past the limit.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const double bottom = layout->blockBoundingRect(block).bottom();
        if (bottom >= 0 && bottom <= limit)
            continue;
        // Inside an edit block the cursor asks the layout for nothing while it moves.
        QTextCursor cut(&doc);
        cut.beginEditBlock();
        cut.setPosition(std::max(0, block.position() - 1));
        cut.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        cut.endEditBlock();
        return;
    }
}

} // namespace

Class2::Class2() = default;
Class2::~Class2() = default;  // releases a target context still held

void Class2::setPrinterSource(PrinterSource source) { printerSource() = std::move(source); }

Class2::Page Class2::layoutPage(double paperWidth, double areaLeft, double areaTop, double areaWidth,
                                double areaHeight) const
{
    Page p;
    p.leftOffset = roundEven(areaLeft);
    p.topOffset = roundEven(areaTop);
    p.width = roundEven(areaWidth);
    p.height = roundEven(areaHeight);
    p.left = clampInt((long long)m_marginLeft - p.leftOffset);
    p.top = clampInt((long long)m_marginTop - p.topOffset);
    p.right = roundEven(areaWidth - m_marginRight + p.leftOffset);
    p.bottom = roundEven(areaHeight - m_marginBottom + p.topOffset);
    p.lineWidth = clampInt((long long)roundEven(paperWidth) - m_marginRight - m_marginLeft);
    return p;
}

Class2::Page Class2::layoutPage(const QPrinter &printer) const
{
    const QRectF paper = printer.paperRect(QPrinter::Point);
    const QRectF area = printer.pageRect(QPrinter::Point);
    constexpr double kTwipsPerPoint = 20.0;
    return layoutPage(paper.width() * kTwipsPerPoint, (area.left() - paper.left()) * kTwipsPerPoint,
                      (area.top() - paper.top()) * kTwipsPerPoint, area.width() * kTwipsPerPoint,
                      area.height() * kTwipsPerPoint);
}

void Class2::SetTargetDevice(const controls::RichTextBox &box, QPrinter &printer)
{
    m_lineWidth = layoutPage(printer).lineWidth;
    m_target.reset(box.document()->clone());
    m_target->setDocumentMargin(0);
    m_target->setUseDesignMetrics(true);
    m_target->documentLayout()->setPaintDevice(layoutDevice());
}

void Class2::Imprimir(controls::RichTextBox &box)
{
    std::unique_ptr<QPrinter> printer = printerSource() ? printerSource()() : systemPrinter();
    if (!printer) {
        platform::msgBox("No hay ninguna impresora instalada.", platform::vbExclamation, "Qmark", box.window());
        return;
    }
    if (Imprimir(box, *printer) == 0)
        platform::msgBox("No se pudo imprimir el documento.", platform::vbExclamation, "Qmark", box.window());
}

int Class2::Imprimir(controls::RichTextBox &box, QPrinter &printer)
{
    SetTargetDevice(box, printer);
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_target.reset();
        return 0;
    }
    const Page page = layoutPage(printer);
    const double k = scaleOf(printer);
    const QRectF area(page.left * k, page.top * k, (page.right - page.left) * k, (page.bottom - page.top) * k);
    // Margins that leave no room print the bands of one page and no text.
    const double scale = printer.resolution() / kLayoutDpi;
    const bool fits = m_lineWidth > 0 && area.height() > scale;
    int pages = 1;
    if (fits) {
        m_target->setPageSize(QSizeF(m_lineWidth * k / scale, area.height() / scale));
        dropTextOutOfReach(*m_target);
        pages = m_target->pageCount();
    }
    std::int16_t number = 1;
    for (int index = 0;; ++index) {
        if (fits)
            paintTextPage(painter, *m_target, area, scale, index);
        printBands(painter, printer, page, number);
        if (index + 1 >= pages || number == INT16_MAX)
            break;
        printer.newPage();
        ++number;
    }
    painter.end();
    m_target.reset();
    return number;
}

void Class2::printBands(QPainter &painter, const QPrinter &printer, const Page &page, int number) const
{
    const double k = scaleOf(printer);
    const QFont font = bandFont();
    const QFontMetricsF metrics(font, &printer);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double lineHeight = metrics.height() / k;
    // x and y in twips: the left end of the text and the top of its line.
    auto print = [&](const QString &text, double x, double y) {
        if (!text.isEmpty())
            painter.drawText(QPointF(x * k, y * k + metrics.ascent()), text);
    };
    auto width = [&](const QString &text) { return metrics.horizontalAdvance(text) / k; };
    print(m_header, (page.width - width(m_header)) / 2, (page.top - lineHeight) / 2);
    const double footerY = (page.height - page.bottom - lineHeight) / 2 + page.bottom;
    print(m_footer, (page.width - width(m_footer)) / 2, footerY);
    const QString pageText = QStringLiteral("Página ") + QString::number(number);
    print(pageText, page.width - width(pageText), footerY);
}
