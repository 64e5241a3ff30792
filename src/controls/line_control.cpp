#include "controls/line_control.h"

#include "platform/twips.h"

#include <QPainter>

#include <algorithm>

namespace controls {

Line::Line(QWidget *container, QColor color) : QWidget(container), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    place();
}

void Line::setX1(int twips) { setEnds(twips, m_y1, m_x2, m_y2); }
void Line::setY1(int twips) { setEnds(m_x1, twips, m_x2, m_y2); }
void Line::setX2(int twips) { setEnds(m_x1, m_y1, twips, m_y2); }
void Line::setY2(int twips) { setEnds(m_x1, m_y1, m_x2, twips); }

void Line::setEnds(int x1, int y1, int x2, int y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    place();
}

void Line::setOrigin(QPoint pixels)
{
    m_origin = pixels;
    place();
}

// The widget covers the line's pixels from end to end, both ends included.
void Line::place()
{
    const int px1 = platform::twipsToPixels(m_x1), py1 = platform::twipsToPixels(m_y1);
    const int px2 = platform::twipsToPixels(m_x2), py2 = platform::twipsToPixels(m_y2);
    const QRect strip(QPoint(std::min(px1, px2), std::min(py1, py2)), QPoint(std::max(px1, px2), std::max(py1, py2)));
    setGeometry(strip.translated(m_origin));
    // A straight line covers its whole strip: nothing beneath it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, strip.width() == 1 || strip.height() == 1);
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (width() == 1 || height() == 1) {
        painter.fillRect(rect(), m_color);
        return;
    }
    // A slanted line: drawn across the strip, the rest of it left to the container.
    const bool falling = (m_x1 < m_x2) == (m_y1 < m_y2);
    painter.setPen(m_color);
    if (falling)
        painter.drawLine(rect().topLeft(), rect().bottomRight());
    else
        painter.drawLine(rect().bottomLeft(), rect().topRight());
}

} // namespace controls
