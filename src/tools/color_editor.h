#pragma once
// Form1: the RGB colour editor ("Editor de color RGB"). Three channels of 0 to 255, each with
// a scroll bar, a three-character box and a swatch, mix into a colour shown with its Lua
// Player expression ("Color.new(r,g,b)"); in grey mode the three channels move together.
#include "controls/tool_window.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace tools {

// What a channel box's text asks for: empty (becomes "0"), a channel value, or a refusal.
struct ChannelText {
    enum Kind { Empty, Value, Invalid } kind;
    int value = 0; // for Value: the number rounded to the nearest whole one, halves to even
};
// Numbers as the user's locale writes them (sign and decimal separator included) from 0 to 255.
ChannelText readChannelText(const QString &text);

// "Color.new(r,g,b)".
QString colorExpression(int red, int green, int blue);

// A filled rectangle with a thin border.
class Swatch : public QWidget {
    Q_OBJECT
public:
    Swatch(QColor color, QWidget *parent);
    QColor color() const { return m_color; }
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace tools

class Form1 : public ToolWindow {
    Q_OBJECT
public:
    Form1();

    QScrollBar *red, *green, *blue;
    QLineEdit *Text1, *Text2, *Text3;
    tools::Swatch *Redspot, *greenSpot, *BlueSpot, *colour;
    QLabel *rgbcode;
    QRadioButton *chkColor, *chkGrey;
    QPushButton *KewlButtons2; // "Cerrar"

    // Repaints the swatches and the expression from the three bars.
    void colorchange();

private:
    struct Channel {
        QScrollBar *bar;
        QLineEdit *box;
    };

    void Form_Initialize();
    void Form_Load();
    void buildChannel(int index, const char *caption, int top, QColor pure);
    void buildCode();
    // A bar's value changed (by the user, while its thumb moves, or by the window).
    void red_Change() { barChange(0); }
    void green_Change() { barChange(1); }
    void blue_Change() { barChange(2); }
    void barChange(int index);
    // A box's text changed (typed or set by the window).
    void Text1_Change() { textChange(0); }
    void Text2_Change() { textChange(1); }
    void Text3_Change() { textChange(2); }
    void textChange(int index);
    void KewlButtons2_Click();

    Channel m_channels[3];
};
