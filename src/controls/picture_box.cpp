#include "controls/picture_box.h"

#include "controls/color.h"

#include "platform/twips.h"

#include <QPaintEvent>
#include <QPainter>

namespace controls {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    fitSurface();
}

int PictureBox::Width() const { return platform::pixelsToTwips(width()); }
int PictureBox::Height() const { return platform::pixelsToTwips(height()); }

void PictureBox::setWidth(int twips) { resize(std::max(0, platform::twipsToPixels(twips)), height()); fitSurface(); }
void PictureBox::setHeight(int twips) { resize(width(), std::max(0, platform::twipsToPixels(twips))); fitSurface(); }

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
    fitSurface();
}

QColor PictureBox::backQColor() const
{
    return fromRgb(std::uint32_t(m_backColor));
}

void PictureBox::setBackColor(int rgb)
{
    m_backColor = rgb & 0xFFFFFF;
    update();
}

void PictureBox::Cls()
{
    if (m_picture.size() == m_image.size() && m_picture.format() == m_image.format()) {
        m_image = m_picture;  // opaque and covering the whole surface: shared until drawn on
    } else {
        m_image.fill(backQColor());
        if (!m_picture.isNull()) {
            QPainter painter(&m_image);
            painter.drawImage(0, 0, m_picture);
        }
    }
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
    fitSurface();
}

// The surface follows the inside size; what was drawn stays, new room gets the back colour.
void PictureBox::fitSurface()
{
    const QSize inner(innerWidth(), innerHeight());
    if (m_image.size() == inner && !m_image.isNull())
        return;
    QImage grown(inner.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(backQColor());
    if (!m_image.isNull()) {
        QPainter painter(&grown);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_image);
    }
    m_image = inner.isEmpty() ? grown.copy(0, 0, inner.width(), inner.height()) : grown;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.drawImage(m_border, m_border, m_image);
}

} // namespace controls
