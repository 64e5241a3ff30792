#pragma once
// cProg: a horizontal bar filled to Value percent, with the percentage written near its right
// end, in a green (PaletteColor 1) or a blue (PaletteColor 2) colour scheme. Its font is the
// Font property; the stored properties come from the holding window's property bag.
#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>

namespace controls { class PropertyBag; }

class cProg : public QWidget {
    Q_OBJECT
public:
    explicit cProg(QWidget *parent = nullptr);

    std::int16_t Value() const { return m_value; }
    void setValue(std::int16_t value);
    std::int32_t PaletteColor() const { return m_paletteColor; }
    void setPaletteColor(std::int32_t palette);
    // The font of the percentage text (set it with setFont).
    QFont Font() const { return font(); }

    // The font the two windows holding a bar store with it.
    static QFont designFont();

    void UserControl_ReadProperties(const controls::PropertyBag &bag);
    void UserControl_WriteProperties(controls::PropertyBag &bag) const;

    // What is drawn, for callers that check the look.
    struct Colors {
        QColor trackBack, trackBorder, fillBack, fillBorder, text;
    };
    const Colors &colors() const { return m_colors; }
    // Width of the fill in twips: Value percent of the control's width, halves to even.
    int fillWidth() const;
    QString text() const { return m_text; }

signals:
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void UserControl_Resize();
    void DrawValue();
    void ApplyPalette();

    std::int16_t m_value = 0;
    std::int32_t m_paletteColor = 0;
    Colors m_colors;
    QString m_text = QStringLiteral("0%");
};
