/*
 * Lets the user mix a colour from three channels and shows it as a swatch and a Color.new(...)
 * expression. Each channel has a bar and a text box that update each other: barChange() writes the
 * box, textChange() moves the bar. The exchange ends because Qt sends no change signal when the
 * value or text is already the same. The bars hold the true values, and colorchange() redraws the
 * swatches and the expression from them.
 */
#include "tools/color_editor.h"

#include "platform/message_box.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>

namespace tools {

// Empty is kept apart from Invalid because textChange() answers them differently; spaces alone
// count as Invalid. With a point as the locale's decimal sign, 2.5 gives 2 and 3.5 gives 4, while
// 256 is refused.
ChannelText readChannelText(const QString &text)
{
    if (text.isEmpty())
        return {ChannelText::Empty};
    bool ok = false;
    const double x = QLocale().toDouble(text.trimmed(), &ok);
    // Written this way round so that a NaN is refused too.
    if (!ok || !(x >= 0 && x <= 255))
        return {ChannelText::Invalid};
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return {ChannelText::Value, int(std::nearbyint(x))};
}

QString colorExpression(int red, int green, int blue)
{
    return QStringLiteral("Color.new(%1,%2,%3)").arg(red).arg(green).arg(blue);
}

Swatch::Swatch(QColor color, QWidget *parent) : QWidget(parent), m_color(color) {}

void Swatch::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Swatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    painter.setPen(palette().color(QPalette::WindowText));
    // drawRect() paints one pixel beyond the given width and height, so the right and bottom edges
    // are pulled in to stay visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tools

namespace {
const char *const kInvalidValue = "Valor no valido. El valor debe estar entre 0 y 255";
} // namespace

Form1::Form1() : ToolWindow(QString(), 7155, 3090)
{
    setObjectName("Form1");
    client()->setFont(QFont("Arial", 8));
    // The controls get their starting 255 before any signal is connected, so no handler runs while
    // the window is half built.
    buildChannel(0, "Rojo", 120, Qt::red);
    buildChannel(1, "Verde", 960, Qt::green);
    buildChannel(2, "Azul (B)", 1800, Qt::blue);
    red = m_channels[0].bar;
    green = m_channels[1].bar;
    blue = m_channels[2].bar;
    Text1 = m_channels[0].box;
    Text2 = m_channels[1].box;
    Text3 = m_channels[2].box;
    // Found by the names listed in buildChannel(), which must stay in step; colorchange() uses the
    // pointers without a null test.
    Redspot = client()->findChild<tools::Swatch *>("Redspot");
    greenSpot = client()->findChild<tools::Swatch *>("greenSpot");
    BlueSpot = client()->findChild<tools::Swatch *>("BlueSpot");
    buildCode();

    KewlButtons2 = placed(new QPushButton("Cerrar", client()), "KewlButtons2", 5280, 2640, 1815, 375);
    connect(KewlButtons2, &QPushButton::clicked, this, &Form1::KewlButtons2_Click);

    // The bar's value follows its thumb while it moves, so one signal serves Change and Scroll.
    connect(red, &QScrollBar::valueChanged, this, &Form1::red_Change);
    connect(green, &QScrollBar::valueChanged, this, &Form1::green_Change);
    connect(blue, &QScrollBar::valueChanged, this, &Form1::blue_Change);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    connect(Text3, &QLineEdit::textChanged, this, &Form1::Text3_Change);
    Form_Initialize();
    Form_Load();
}

void Form1::Form_Initialize() { move(platform::twipsToPixels(8000), platform::twipsToPixels(5010)); }

void Form1::Form_Load() { setWindowTitle("Editor de color RGB"); }

void Form1::buildChannel(int index, const char *caption, int top, QColor pure)
{
    static const char *const kBars[] = {"red", "green", "blue"};
    static const char *const kBoxes[] = {"Text1", "Text2", "Text3"};
    static const char *const kSpots[] = {"Redspot", "greenSpot", "BlueSpot"};
    auto *frame = placed(new QGroupBox(caption, client()), QString("Frame%1").arg(index + 1), 120, top, 3735, 735);
    auto *bar = placed(new QScrollBar(Qt::Horizontal, frame), kBars[index], 120, 360, 2535, 255);
    // Must precede setValue(): the default range ends at 99 and would clamp 255.
    bar->setRange(0, 255);
    bar->setValue(255);
    placed(new tools::Swatch(pure, frame), kSpots[index], 2760, 360, 255, 255);
    auto *box = placed(new QLineEdit("255", frame), kBoxes[index], 3120, 360, 375, 315);
    box->setMaxLength(3);
    m_channels[index] = {bar, box};
}

void Form1::buildCode()
{
    auto *frame4 = placed(new QGroupBox("Codigo", client()), "Frame4", 3960, 120, 3135, 2415);
    rgbcode = placed(new QLabel(tools::colorExpression(255, 255, 255), frame4), "rgbcode", 120, 480, 2775, 375);
    rgbcode->setFont(QFont("Arial", 12, QFont::Bold));
    rgbcode->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The expression is for copying into a script by hand.
    rgbcode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colour = placed(new tools::Swatch(Qt::white, frame4), "colour", 120, 1320, 1095, 855);
    auto *frame5 = placed(new QGroupBox("Opciones", frame4), "Frame5", 1320, 1200, 1695, 975);
    // The options take the whole frame: "Escala de grises" needs its width.
    chkColor = placed(new QRadioButton("Color", frame5), "chkColor", 60, 300, 1620, 255);
    chkGrey = placed(new QRadioButton("Escala de grises", frame5), "chkGrey", 60, 600, 1620, 255);
    // The two buttons exclude each other because they share frame5 as parent.
    chkColor->setChecked(true);
}

void Form1::barChange(int index)
{
    const int v = m_channels[index].bar->value();
    m_channels[index].box->setText(QString::number(v));
    // Each bar that moves runs this once for itself; one that already holds v raises nothing.
    if (chkGrey->isChecked()) {
        // With all at 255 and red moved to 100, setting green runs its own barChange(), which
        // moves blue, so all three hold 100 before colorchange() below reads them.
        red->setValue(v);
        green->setValue(v);
        blue->setValue(v);
    }
    colorchange();
}

void Form1::textChange(int index)
{
    QLineEdit *box = m_channels[index].box;
    const tools::ChannelText read = tools::readChannelText(box->text());
    switch (read.kind) {
    case tools::ChannelText::Empty:
        // Setting the text re-enters this method as Value, which moves the bar to 0. Typing 5 next
        // gives "05", read as 5, and the bar then rewrites the box as "5".
        box->setText("0");
        return;
    case tools::ChannelText::Value:
        // A box whose text reads as the bar's present value is left alone: "007" stays as typed if
        // the bar is already at 7.
        m_channels[index].bar->setValue(read.value);
        return;
    case tools::ChannelText::Invalid:
        platform::msgBox(kInvalidValue, platform::vbOKOnly, "Informacion de Qmark", this);
        // Re-enters as Value, so a refused entry leaves the channel at 255, not at its earlier
        // value.
        box->setText("255");
        return;
    }
}

void Form1::colorchange()
{
    const int r = red->value(), g = green->value(), b = blue->value();
    BlueSpot->setColor(QColor(0, 0, b));
    greenSpot->setColor(QColor(0, g, 0));
    Redspot->setColor(QColor(r, 0, 0));
    colour->setColor(QColor(r, g, b));
    rgbcode->setText(tools::colorExpression(r, g, b));
}

void Form1::KewlButtons2_Click() { close(); }
