#include "controls/picture_box.h"

#include "controls/color.h"

#include "platform/twips.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace controls {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) { m_valid = innerSize(); }

int PictureBox::Width() const { return platform::pixelsToTwips(width()); }
int PictureBox::Height() const { return platform::pixelsToTwips(height()); }

void PictureBox::setWidth(int twips)
{
    resize(std::max(0, platform::twipsToPixels(twips)), height());
    resized();
}

void PictureBox::setHeight(int twips)
{
    resize(width(), std::max(0, platform::twipsToPixels(twips)));
    resized();
}

double PictureBox::ScaleWidth() const
{
    return m_scaleMode == vbPixels ? innerWidth() : double(platform::pixelsToTwips(innerWidth()));
}

double PictureBox::ScaleHeight() const
{
    return m_scaleMode == vbPixels ? innerHeight() : double(platform::pixelsToTwips(innerHeight()));
}

void PictureBox::setBorderWidth(int pixels)
{
    m_border = std::max(0, pixels);
    resized();
}

QColor PictureBox::backQColor() const { return fromRgb(std::uint32_t(m_backColor)); }

void PictureBox::setBackColor(int rgb)
{
    // The colour shown in grown room is the one of the time of growing.
    ensureSurface();
    m_backColor = rgb & 0xFFFFFF;
    update();
}

void PictureBox::Cls()
{
    m_clsPending = true;
    m_valid = innerSize();
    update();
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    Cls();
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resized();
}

// What was drawn stays where the inside keeps it (a shrink cuts it off for good); new room
// shows the back colour.
void PictureBox::resized()
{
    m_valid = m_valid.boundedTo(innerSize());
    update();
}

void PictureBox::makeCleared(QSize size) const
{
    if (m_picture.size() == size && m_picture.format() == QImage::Format_RGB32) {
        m_image = m_picture; // opaque and covering the whole surface: shared until drawn on
        return;
    }
    m_image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_image.fill(backQColor());
    if (!m_picture.isNull()) {
        QPainter painter(&m_image);
        painter.drawImage(0, 0, m_picture);
    }
}

void PictureBox::ensureSurface() const
{
    // A hidden widget is resized without a resize event.
    const QSize inner = innerSize();
    m_valid = m_valid.boundedTo(inner);
    if (m_clsPending) {
        m_clsPending = false;
        const bool fits = m_picture.width() <= m_valid.width() && m_picture.height() <= m_valid.height();
        makeCleared(fits ? inner : m_valid);
    }
    if (inner.isEmpty()) {
        // No room: no surface (a copy of an empty rectangle would copy the whole image).
        m_image = QImage();
        m_valid = inner;
        return;
    }
    if (m_image.size() == inner && m_valid == inner)
        return;
    QImage grown(inner, QImage::Format_RGB32);
    const QRect kept = QRect(QPoint(0, 0), m_valid).intersected(m_image.rect());
    const QRgb back = backQColor().rgb();
    for (int y = 0; y < grown.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grown.scanLine(y));
        int x = 0;
        if (y < kept.height()) {
            std::memcpy(line, m_image.constScanLine(y), std::size_t(kept.width()) * sizeof(QRgb));
            x = kept.width();
        }
        std::fill(line + x, line + grown.width(), back);
    }
    m_image = grown;
    m_valid = inner;
}

void PictureBox::readSurfaceRow(int x, int y, int count, QRgb *out) const
{
    // While a Cls is pending the valid pixels are the picture's; read as they are when they
    // are plain RGB, else made into the surface first.
    const bool direct = m_picture.format() == QImage::Format_RGB32 || m_picture.format() == QImage::Format_BGR888;
    if (m_clsPending && !m_picture.isNull() && !direct)
        ensureSurface();
    const QSize inner = innerSize();
    const QSize valid = m_valid.boundedTo(inner);
    const QRgb back = backQColor().rgb();
    const QImage &source = m_clsPending ? m_picture : m_image;
    const bool rowInside = y >= 0 && y < inner.height();
    const bool rowValid = rowInside && y < valid.height() && y < source.height();
    const int validWidth = rowValid ? std::min(valid.width(), source.width()) : 0;
    const uchar *line = rowValid ? source.constScanLine(y) : nullptr;
    const bool bgr = source.format() == QImage::Format_BGR888;
    for (int i = 0; i < count; ++i) {
        const int sx = x + i;
        if (!rowInside || sx < 0 || sx >= inner.width())
            out[i] = qRgb(0, 0, 0);
        else if (sx >= validWidth)
            out[i] = back;
        else if (bgr)
            out[i] = qRgb(line[3 * sx + 2], line[3 * sx + 1], line[3 * sx]);
        else
            out[i] = reinterpret_cast<const QRgb *>(line)[sx] | 0xFF000000u;
    }
}

// Draws the part of image that lies in area; image starts at the inside's top left.
void PictureBox::drawPart(QPainter &painter, const QRect &area, const QImage &image, QSize size) const
{
    const QRect shown = area.intersected(QRect(QPoint(m_border, m_border), size));
    // An empty source rectangle would stand for the whole image.
    if (!shown.isEmpty())
        painter.drawImage(shown.topLeft(), image, shown.translated(-m_border, -m_border));
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Mid));
    if (m_clsPending) {
        // The cleared surface is not made for showing it: only the shown part is drawn.
        painter.fillRect(area.intersected(QRect(QPoint(m_border, m_border), innerSize())), backQColor());
        drawPart(painter, area, m_picture, m_picture.size().boundedTo(m_valid));
        return;
    }
    ensureSurface();
    drawPart(painter, area, m_image, m_image.size().boundedTo(innerSize()));
}

} // namespace controls
