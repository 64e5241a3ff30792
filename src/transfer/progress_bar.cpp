#include "transfer/progress_bar.h"

#include "controls/color.h"
#include "controls/property_bag.h"
#include "platform/twips.h"

#include <QEvent>
#include <QPainter>
#include <cmath>
#include <limits>

namespace {

using controls::fromRgb;

cProg::Colors scheme(int palette)
{
    if (palette == 1)
        return {fromRgb(0xC0FFC0), fromRgb(0x008000), fromRgb(0x00C000),
                fromRgb(0x008000), fromRgb(0x008000)};
    return {fromRgb(0x996633), fromRgb(0xC88100), fromRgb(0xC88100),
            fromRgb(0xC88100), fromRgb(0xFFFFFF)};
}

// The percentage text ends this far inside the right edge, in twips.
constexpr int kTextMarginTwips = 120;

} // namespace

cProg::cProg(QWidget *parent) : QWidget(parent), m_colors(scheme(2))
{
    setFont(designFont());
}

QFont cProg::designFont()
{
    QFont f(QStringLiteral("System"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    return f;
}

void cProg::setValue(std::int16_t value)
{
    m_value = value;
    DrawValue();
    emit PropertyChanged(QStringLiteral("Value"));
}

void cProg::setPaletteColor(std::int32_t palette)
{
    m_paletteColor = palette;
    ApplyPalette();
    emit PropertyChanged(QStringLiteral("PaletteColor"));
}

void cProg::UserControl_Resize()
{
    // The track spans the whole control, the fill follows the width and the text is placed at
    // paint time, so a new size only needs a repaint.
    update();
}

int cProg::fillWidth() const
{
    const double fill = std::nearbyint(m_value * double(platform::pixelsToTwips(width())) / 100.0);
    return static_cast<int>(std::clamp<double>(fill, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}

void cProg::DrawValue()
{
    update();
    m_text = QString::number(m_value) + '%';
}

void cProg::ApplyPalette()
{
    if (m_paletteColor == 1 || m_paletteColor == 2) {
        m_colors = scheme(m_paletteColor);
        update();
    }
}

void cProg::UserControl_ReadProperties(const controls::PropertyBag &bag)
{
    // Without a stored font the bar keeps the ambient one, its holder's.
    const QVariant f = bag.ReadProperty(QStringLiteral("Font"));
    setFont(f.isValid() ? f.value<QFont>() : QFont());
    m_value = static_cast<std::int16_t>(bag.ReadProperty(QStringLiteral("Value"), 15).toInt());
    m_paletteColor = bag.ReadProperty(QStringLiteral("PaletteColor"), 1).toInt();
    DrawValue();
    ApplyPalette();
}

void cProg::UserControl_WriteProperties(controls::PropertyBag &bag) const
{
    bag.WriteProperty(QStringLiteral("PaletteColor"), m_paletteColor, 1);
    bag.WriteProperty(QStringLiteral("Value"), m_value, 15);
    bag.WriteProperty(QStringLiteral("Font"), font(), parentWidget() ? parentWidget()->font() : QFont());
}

void cProg::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void cProg::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        update();
        emit PropertyChanged(QStringLiteral("Font"));
    }
}

void cProg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    auto box = [&](int widthPx, const QColor &back, const QColor &border) {
        if (widthPx <= 0)
            return;
        p.fillRect(0, 0, widthPx, height(), back);
        p.setPen(border);
        p.drawRect(0, 0, widthPx - 1, height() - 1);
    };
    box(width(), m_colors.trackBack, m_colors.trackBorder);
    box(platform::twipsToPixels(fillWidth()), m_colors.fillBack, m_colors.fillBorder);
    // Right-aligned: the text's right edge stays 120 twips inside the control whatever the
    // number of digits, vertically centred.
    p.setPen(m_colors.text);
    p.setFont(font());
    const QRect area(0, 0, width() - platform::twipsToPixels(kTextMarginTwips), height());
    p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_text);
}
