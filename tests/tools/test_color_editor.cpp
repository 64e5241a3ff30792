// The RGB colour editor: the bar, box and grey-mode cascade, its refusals, and its state.
#include "main_window_fixture.h"

#include "platform/twips.h"
#include "tools/color_editor.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

using tools::ChannelText;

// ColorCascade compares this with the whole text of the message box, so a refused row fails on any
// change of wording.
const QString kRefusal = "Valor no valido. El valor debe estar entre 0 y 255";

// One text and the reading expected for it. The value counts only when the kind is Value; the 0 in
// the Empty and Invalid rows fills the field and is not compared.
struct TextRow {
    const char *name;
    const char *text;
    ChannelText::Kind kind;
    int value;
};

const TextRow kTexts[] = {
    {"Digits", "128", ChannelText::Value, 128},
    {"Zero", "0", ChannelText::Value, 0},
    {"Top", "255", ChannelText::Value, 255},
    {"LeadingZeros", "007", ChannelText::Value, 7},
    {"HalfDownToEven", "12.5", ChannelText::Value, 12},
    {"HalfUpToEven", "3.5", ChannelText::Value, 4},
    {"HalfBelowTop", "254.5", ChannelText::Value, 254},
    {"Fraction", "2.7", ChannelText::Value, 3},
    {"Sign", "+9", ChannelText::Value, 9},
    {"Empty", "", ChannelText::Empty, 0},
    {"Above", "300", ChannelText::Invalid, 0},
    {"FarAbove", "999", ChannelText::Invalid, 0},
    {"JustAbove", "255.1", ChannelText::Invalid, 0},
    {"Negative", "-1", ChannelText::Invalid, 0},
    {"Letters", "abc", ChannelText::Invalid, 0},
    {"SignAlone", "-", ChannelText::Invalid, 0},
    {"NotANumber", "nan", ChannelText::Invalid, 0},
    {"Blank", " ", ChannelText::Invalid, 0},
};

class ChannelTexts : public ::testing::TestWithParam<TextRow> {};

TEST_P(ChannelTexts, ReadAsTheBoxReadsThem)
{
    const TextRow &row = GetParam();
    const ChannelText read = tools::readChannelText(row.text);
    EXPECT_EQ(read.kind, row.kind);
    if (row.kind == ChannelText::Value) {
        EXPECT_EQ(read.value, row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(ColorEditor, ChannelTexts, ::testing::ValuesIn(kTexts), testing_support::CaseName());

class ColorEditor : public MainWindowTest {
protected:
    // Goes through the menu action as a user would. A second call while the window is open gives
    // the same window, and EachOpeningStartsAgain relies on that.
    Form1 *open()
    {
        trigger("mnuherramientascolores");
        return singleWindow<Form1>(false);
    }
    // The index runs from 0 to 2 and is not checked. bar() and box() share the order red, green,
    // blue, so one index means the same channel in both.
    static QScrollBar *bar(Form1 *w, int i) { return (QScrollBar *[]){w->red, w->green, w->blue}[i]; }
    static QLineEdit *box(Form1 *w, int i) { return (QLineEdit *[]){w->Text1, w->Text2, w->Text3}[i]; }
    // Replaces the box's text at once, as a paste would.
    static void enter(QLineEdit *b, const QString &text)
    {
        // Selecting first makes the insert replace the old text in a single change. Clearing the
        // box beforehand would pass through the empty text, which the editor takes as 0 and, in
        // grey mode, carries to the other channels. Inserting "" just deletes the selection.
        b->selectAll();
        b->insert(text);
    }
    // Checks each place where a channel shows: bar, box, code text, mixed colour and the channel's
    // own spot. A change that reaches only some of them fails here, whichever control started it.
    static void expectChannels(Form1 *w, int r, int g, int b)
    {
        const int v[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar(w, i)->value(), v[i]) << "bar " << i;
            EXPECT_EQ(box(w, i)->text(), QString::number(v[i])) << "box " << i;
        }
        EXPECT_EQ(w->rgbcode->text(), QString("Color.new(%1,%2,%3)").arg(r).arg(g).arg(b));
        EXPECT_EQ(w->colour->color(), QColor(r, g, b));
        // A spot shows its own channel with the other two at 0, so for 12, 200, 7 the red one is
        // (12, 0, 0).
        EXPECT_EQ(w->Redspot->color(), QColor(r, 0, 0));
        EXPECT_EQ(w->greenSpot->color(), QColor(0, g, 0));
        EXPECT_EQ(w->BlueSpot->color(), QColor(0, 0, b));
    }
};

TEST_F(ColorEditor, OpensInItsInitialStateAtItsPlace)
{
    Form1 *w = open();
    EXPECT_EQ(w->windowTitle(), "Editor de color RGB");
    // 8000 twips at 15 to the pixel is 533.33, not a whole number, so the expected place goes
    // through the same conversion instead of a written pixel count.
    EXPECT_EQ(w->pos(), QPoint(platform::twipsToPixels(8000), platform::twipsToPixels(5010)));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), w);
    EXPECT_EQ(w->client()->size(), QSize(platform::twipsToPixels(7155), platform::twipsToPixels(3090)));
    EXPECT_EQ(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), 0);
    expectChannels(w, 255, 255, 255);
    EXPECT_TRUE(w->chkColor->isChecked());
    EXPECT_FALSE(w->chkGrey->isChecked());
    EXPECT_EQ(w->chkGrey->text(), "Escala de grises");
    EXPECT_EQ(w->rgbcode->font().family(), "Arial");
    EXPECT_TRUE(w->rgbcode->font().bold());
    EXPECT_EQ(w->rgbcode->font().pointSize(), 12);
    EXPECT_TRUE(w->rgbcode->alignment() & Qt::AlignHCenter);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar(w, i)->minimum(), 0);
        EXPECT_EQ(bar(w, i)->maximum(), 255);
        // This limit is why typing "1234" ends as 123 without a refusal, and why the cascade rows
        // enter at most three characters.
        EXPECT_EQ(box(w, i)->maxLength(), 3);
    }
}

// One row: the mode, the values the bars start from, what the user does, what follows.
struct CascadeRow {
    std::string name;
    bool grey;
    int start; // all three bars, set in colour mode before the row's mode is chosen
    int channel;
    enum { Bar, Enter, Type } action;
    QString input; // the bar's value for Bar
    int r, g, b;
    // True expects exactly one message box, false expects none.
    bool refused;
};

std::vector<CascadeRow> cascadeRows()
{
    // In the Type rows the box is cleared first, so "1234" takes red through 0, 1, 12 and 123, and
    // the fourth key finds the box full. Entering "2.5" must also leave "2" in the box, because
    // the boxes are compared with the rounded number.
    std::vector<CascadeRow> rows = {
        {"ColourRedBarToZero", false, 255, 0, CascadeRow::Bar, "0", 0, 255, 255, false},
        {"GreyGreenBarTo128", true, 255, 1, CascadeRow::Bar, "128", 128, 128, 128, false},
        {"GreyBlueBarToZero", true, 40, 2, CascadeRow::Bar, "0", 0, 0, 0, false},
        {"ColourBoxDigits", false, 255, 2, CascadeRow::Enter, "17", 255, 255, 17, false},
        {"GreyBoxCarriesToAll", true, 255, 0, CascadeRow::Enter, "64", 64, 64, 64, false},
        {"ColourEmptyBox", false, 40, 1, CascadeRow::Enter, "", 40, 0, 40, false},
        {"GreyEmptyBox", true, 40, 1, CascadeRow::Enter, "", 0, 0, 0, false},
        {"FourthCharacterRefused", false, 255, 0, CascadeRow::Type, "1234", 123, 255, 255, false},
        {"TypedDigitByDigit", false, 255, 1, CascadeRow::Type, "99", 255, 99, 255, false},
        {"HalfToEven", false, 255, 0, CascadeRow::Enter, "2.5", 2, 255, 255, false},
        {"OtherHalfToEven", false, 255, 0, CascadeRow::Enter, "3.5", 4, 255, 255, false},
        {"ColourLetters", false, 40, 1, CascadeRow::Enter, "abc", 40, 255, 40, true},
    };
    // Every refused number in every box, in both modes, from bars that stand elsewhere.
    for (const char *bad : {"300", "999", "-1"}) {
        // Three texts, three boxes and two modes make 18 rows.
        for (int c = 0; c < 3; ++c) {
            for (bool grey : {false, true}) {
                // GoogleTest accepts only letters, digits and underscores in a case name, so "-1"
                // is spelled Minus1. Entering "300" in the first box in grey mode gives
                // GreyBox1300.
                const std::string name = std::string(grey ? "Grey" : "Colour") + "Box" + std::to_string(c + 1) +
                                         (bad[0] == '-' ? std::string("Minus1") : std::string(bad));
                // A refused number puts its channel at 255. From bars at 10, colour mode leaves
                // the other two at 10, so "300" in the second box ends as 10, 255, 10; grey mode
                // carries the 255 to all three.
                int v[3] = {10, 10, 10};
                if (grey)
                    v[0] = v[1] = v[2] = 255;
                v[c] = 255;
                rows.push_back({name, grey, 10, c, CascadeRow::Enter, bad, v[0], v[1], v[2], true});
            }
        }
    }
    return rows;
}

class ColorCascade : public ColorEditor, public ::testing::WithParamInterface<CascadeRow> {};

TEST_P(ColorCascade, EndsWithBarsBoxesAndDisplayAgreeing)
{
    const CascadeRow &row = GetParam();
    Form1 *w = open();
    // The window opens in colour mode, where a bar moves its own channel alone, so each bar has to
    // be set.
    for (int i = 0; i < 3; ++i)
        bar(w, i)->setValue(row.start);
    // Choosing the mode alone changes nothing.
    (row.grey ? w->chkGrey : w->chkColor)->click();
    expectChannels(w, row.start, row.start, row.start);

    switch (row.action) {
    case CascadeRow::Bar:
        bar(w, row.channel)->setValue(row.input.toInt());
        break;
    case CascadeRow::Enter:
        enter(box(w, row.channel), row.input);
        break;
    case CascadeRow::Type:
        // Emptying the box already sets the channel to 0; the digits then build the number up from
        // there, one change for each key.
        box(w, row.channel)->clear();
        box(w, row.channel)->setFocus();
        QTest::keyClicks(box(w, row.channel), row.input);
        break;
    }
    expectChannels(w, row.r, row.g, row.b);
    if (row.refused) {
        // The correction to 255 rewrites the box, and that second change must not raise another
        // message. ASSERT also guards the indexing below.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, kRefusal);
        EXPECT_EQ(boxes.calls()[0].title, "Informacion de Qmark");
        EXPECT_EQ(boxes.calls()[0].style, platform::vbOKOnly);
    } else {
        EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ColorEditor, ColorCascade, ::testing::ValuesIn(cascadeRows()),
                         testing_support::CaseName());

TEST_F(ColorEditor, GreyModeEqualisesAtTheNextChangeOnly)
{
    Form1 *w = open();
    w->red->setValue(0);
    w->chkGrey->click();
    expectChannels(w, 0, 255, 255);
    // The blue box drives all three channels, including red, which stood apart at 0 until now.
    enter(w->Text3, "7");
    expectChannels(w, 7, 7, 7);
    // Back in colour mode the channels part again.
    w->chkColor->click();
    w->green->setValue(200);
    expectChannels(w, 7, 200, 7);
}

TEST_F(ColorEditor, DraggingTheThumbUpdatesWhileItMoves)
{
    Form1 *w = open();
    QScrollBar *green = w->green;
    // With the slider held down, a scroll bar passes on new positions before the release only if
    // its tracking is on. Without tracking, the box would still show 255 at the first check.
    green->setSliderDown(true);
    green->setSliderPosition(100);
    ASSERT_TRUE(green->isSliderDown());
    EXPECT_EQ(w->Text2->text(), "100");
    EXPECT_EQ(w->rgbcode->text(), "Color.new(255,100,255)");
    green->setSliderPosition(30);
    EXPECT_EQ(w->colour->color(), QColor(255, 30, 255));
    green->setSliderDown(false);
    expectChannels(w, 255, 30, 255);
}

TEST_F(ColorEditor, EachOpeningStartsAgain)
{
    Form1 *w = open();
    w->chkGrey->click();
    w->red->setValue(12);
    expectChannels(w, 12, 12, 12);
    QTest::mouseClick(w->KewlButtons2, Qt::LeftButton); // "Cerrar"
    // Closing only schedules the deletion, so the posted event is delivered here to make the
    // window really go. From this point w points at a deleted object until it is assigned again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(singleWindow<Form1>(false), nullptr);

    w = open();
    expectChannels(w, 255, 255, 255);
    EXPECT_TRUE(w->chkColor->isChecked());
    // A second opening while open is the same window.
    EXPECT_EQ(open(), w);
    EXPECT_EQ(main->mdiArea()->subWindowList().count(w), 1);
}

} // namespace
