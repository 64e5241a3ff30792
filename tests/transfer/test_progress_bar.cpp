// The progress bar cProg: fill geometry, text, colour schemes and stored properties.
#include "controls/property_bag.h"
#include "platform/twips.h"
#include "support/test_support.h"
#include "transfer/progress_bar.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Checks a progress bar's fill width, text, painted colours and stored properties, with a new bar
// for each test. Fill widths are compared in twips, while the widget is sized in pixels and its
// colours are read from a rendered image.
QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

// A bar of the transfer window's size, 6255 x 255 twips.
class ProgressBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // At 15 twips per pixel the bar is exactly 417 by 17 pixels, so no width is lost in
        // conversion. A failure here keeps the test body from running.
        ASSERT_EQ(platform::twipsPerPixel(), 15);
        bar.resize(platform::twipsToPixels(6255), platform::twipsToPixels(255));
    }
    // Renders the widget into an image, which works without showing it, and reads a pixel at half
    // its height.
    QColor pixelAt(int x) { return bar.grab().toImage().pixelColor(x, bar.height() / 2); }

    cProg bar;
};

TEST_F(ProgressBar, FillIsValuePercentOfTheWidthWithHalvesToEven)
{
    struct Row {
        int value, fillTwips;
        const char *text;
    };
    // Of 6255 twips, 15 percent is 938.25 and gives 938; 50 percent is 3127.5, a half, and goes to
    // the even 3128.
    const Row rows[] = {{0, 0, "0%"}, {15, 938, "15%"}, {50, 3128, "50%"}, {100, 6255, "100%"}};
    for (const Row &r : rows) {
        bar.setValue(static_cast<std::int16_t>(r.value));
        EXPECT_EQ(bar.fillWidth(), r.fillTwips) << r.value;
        EXPECT_EQ(bar.text(), r.text);
    }
}

TEST_F(ProgressBar, ResizeKeepsThePercentOfTheNewWidth)
{
    bar.setValue(40);
    // The value is set before the resize, so the fill must follow the new width: 40 percent of
    // 3000 is 1200.
    bar.resize(platform::twipsToPixels(3000), bar.height());
    EXPECT_EQ(bar.fillWidth(), 1200);
    EXPECT_EQ(bar.text(), "40%");
}

TEST_F(ProgressBar, PaintsTrackFillAndTextInTheChosenScheme)
{
    struct Scheme {
        int palette;
        QColor trackBack, trackBorder, fillBack, text;
    };
    const Scheme blue{2, rgb(51, 102, 153), rgb(0, 129, 200), rgb(0, 129, 200), rgb(255, 255, 255)};
    const Scheme green{1, rgb(192, 255, 192), rgb(0, 128, 0), rgb(0, 192, 0), rgb(0, 128, 0)};
    // Relies on a value of 50. The fill then ends near pixel 208 of 417, so pixel 20 lies in the
    // fill, 228 in the track and 416 on the border.
    auto expectScheme = [&](const Scheme &s) {
        EXPECT_EQ(bar.colors().text, s.text);
        EXPECT_EQ(pixelAt(20), s.fillBack);
        EXPECT_EQ(pixelAt(bar.width() / 2 + 20), s.trackBack);
        EXPECT_EQ(pixelAt(bar.width() - 1), s.trackBorder);
    };
    bar.setValue(50);
    // A bar that never stored its properties shows the blue design colours.
    expectScheme(blue);
    // Four palette numbers share two schemes: 0 and 2 are blue, 1 and 3 green. The order switches
    // from blue to green and back.
    const std::pair<int, const Scheme *> steps[] = {{0, &blue}, {1, &green}, {3, &green}, {2, &blue}};
    for (const auto &[palette, scheme] : steps) {
        SCOPED_TRACE(palette);
        bar.setPaletteColor(palette);
        expectScheme(*scheme);
    }
}

TEST_F(ProgressBar, StoredPropertiesAndTheirDefaults)
{
    // Nothing stored: 15 percent in green, the holder's font.
    bar.UserControl_ReadProperties(controls::PropertyBag());
    EXPECT_EQ(bar.Value(), 15);
    EXPECT_EQ(bar.PaletteColor(), 1);
    EXPECT_EQ(bar.fillWidth(), 938);
    EXPECT_EQ(bar.colors().fillBack, rgb(0, 192, 0));

    // Each setter tells the host which property changed, once.
    QSignalSpy changed(&bar, &cProg::PropertyChanged);
    QFont big = cProg::designFont();
    big.setPointSize(20);
    bar.setFont(big);
    bar.setValue(70);
    bar.setPaletteColor(2);
    QStringList names;
    for (const QList<QVariant> &call : changed)
        names << call.at(0).toString();
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(names, (QStringList{"Font", "Value", "PaletteColor"}));
    controls::PropertyBag bag;
    bar.UserControl_WriteProperties(bag);
    cProg copy;
    // A second bar shows that the bag alone carries the values.
    copy.UserControl_ReadProperties(bag);
    EXPECT_EQ(copy.Value(), 70);
    EXPECT_EQ(copy.PaletteColor(), 2);
    EXPECT_EQ(copy.Font().pointSize(), 20);

    // Values equal to their defaults are not stored.
    bar.UserControl_ReadProperties(controls::PropertyBag());
    // The bar is back at 15 and palette 1 after reading an empty bag, so neither may be written.
    controls::PropertyBag defaults;
    bar.UserControl_WriteProperties(defaults);
    EXPECT_FALSE(defaults.contains("Value"));
    EXPECT_FALSE(defaults.contains("PaletteColor"));
}

} // namespace
