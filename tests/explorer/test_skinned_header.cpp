// The skinned column header: frame widths, caption fitting, item layout, and the pixels of a
// report-mode list view's header in the normal, hot and pressed looks.
#include "explorer/skinned_header.h"
#include "explorer/subclass_list_view.h"
#include "support/test_support.h"

#include <QCursor>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace platform;
using testing_support::MessageBoxes;

namespace {

TEST(FrameWidth, IsTheNinthOfTheSkinRounded)
{
    // The width is divided by nine and rounded to the nearest whole: 95 / 9 is 10.56 and gives 11,
    // 94 / 9 is 10.44 and gives 10. Ninths never fall on an exact half. A strip of 4 pixels rounds
    // down to 0.
    const std::pair<int, int> rows[] = {{90, 10}, {95, 11}, {94, 10}, {85, 9}, {8, 1}, {4, 0}};
    for (auto [width, frame] : rows)
        EXPECT_EQ(header_skin::frameWidth(width), frame) << width;
}

TEST(FitText, CutsFromTheEndWithDots)
{
    struct Row {
        const char *text;
        int room;
        const char *fitted;
    };
    // Characters are dropped from the end until the rest and three dots fit. For a room of 35 even
    // "a..." needs 40, so the result is empty and not dots alone. An empty text stays empty in a
    // negative room.
    const Row rows[] = {
        {"abc", 30, "abc"},     // fits exactly: unchanged
        {"abcdef", 50, "ab..."}, // 20 + 30 for the dots
        {"abcdef", 40, "a..."},
        {"abcdef", 35, ""},      // not even one character with the dots
        {"", -5, ""},
        {"abcdef", 60, "abcdef"},
    };
    // Ten pixels per character, so the results do not depend on a real font.
    auto width = [](const QString &t) { return int(t.size()) * 10; };
    for (const Row &r : rows)
        EXPECT_EQ(header_skin::fitText(r.text, r.room, width), QString(r.fitted)) << r.text << " in " << r.room;
}

TEST(Layout, PlacesTextAndPictureByFormat)
{
    struct Row {
        int format;
        bool iconRight;
        int cx;
        int textX, pictureX;
        bool picture;
    };
    // Item 100..200 across, bottom 20; pictures 16 x 16.
    const Row rows[] = {
        {0, false, 30, 109, 0, false},      {0x4000, false, 30, 109, 0, false},
        {0x4001, false, 30, 161, 0, false}, {0x4002, false, 30, 135, 0, false},
        {0x4002, false, 31, 134, 0, false}, // 134.5 to the even neighbour
        {0x4800, true, 30, 109, 139, true}, {0x4800, false, 30, 134, 109, true},
        {0x4801, true, 30, 145, 175, true}, {0x4801, false, 30, 161, 136, true},
        {0x4802, true, 30, 126, 156, true}, {0x4802, false, 30, 142, 117, true},
        {0x4801, false, 70, 121, 96, false}, // the picture would start left of the item
    };
    // Texts keep 9 pixels from the item's edges. With a width of 30 they start at 100 + 9 = 109,
    // at 200 - 9 - 30 = 161, or centred at 100 + 70 / 2 = 135. A left picture pushes a
    // left-aligned text on by 16 + 9 to 134, while a right picture follows the text directly at
    // 109 + 30 = 139.
    for (const Row &r : rows) {
        const auto layout = header_skin::layoutFor(r.format);
        // Asserted, since the optional is dereferenced in the next statement.
        ASSERT_TRUE(layout) << r.format;
        const auto p = header_skin::place(*layout, {100, 0, 200, 20}, r.cx, 10, 16, 16, r.iconRight);
        EXPECT_EQ(p.textX, r.textX) << std::hex << r.format << " right " << r.iconRight;
        EXPECT_EQ(p.picture, r.picture) << std::hex << r.format;
        // The picture's position is only compared where a picture is drawn. In the last row the
        // text starts at 200 - 9 - 70 = 121 and the picture would start at 121 - 25 = 96, left of
        // the item at 100.
        if (r.picture) {
            EXPECT_EQ(p.pictureX, r.pictureX) << std::hex << r.format << " right " << r.iconRight;
        }
        // Centred in the height of 20: (20 - 10) / 2 for the text and (20 - 16) / 2 for the
        // picture.
        EXPECT_EQ(p.textY, 5);
        EXPECT_EQ(p.pictureY, 2);
    }
    EXPECT_EQ(header_skin::place({0, false}, {0, 0, 50, 23}, 5, 10, 0, 0, false).textY, 6); // 6.5 to even
    EXPECT_FALSE(header_skin::place({1, true}, {100, 0, 120, 20}, 0, 10, 16, 16, false).picture); // 16 > 20 - 5
    // Formats outside the table give no layout at all; the caller has to handle the empty result.
    EXPECT_FALSE(header_skin::layoutFor(0x0800));
    EXPECT_FALSE(header_skin::layoutFor(0x4003));
    // The room is the item's width less 9 pixels on both sides, 100 - 18 = 82. A layout with a
    // picture also gives up the picture's 16, which leaves 66.
    EXPECT_EQ(header_skin::captionRoom({1, true}, {100, 0, 200, 20}, 16), 66);
    EXPECT_EQ(header_skin::captionRoom({4, false}, {100, 0, 200, 20}, 16), 82);
}

// A skin whose nine frames are each one solid colour.
constexpr int kFrame = 10;
constexpr int kSkinHeight = 24;
// Hues 40 degrees apart keep the nine frames distinct. The trip through rgb() matters: a QColor
// kept as HSV does not compare equal to the RGB colour that pixelColor returns.
QColor frameColor(int k) { return QColor(QColor::fromHsv(k * 40, 200, 230).rgb()); }

// A strip of 90 x 24 pixels, so frameWidth gives 10 and the frames match kFrame exactly.
QImage testSkin()
{
    QImage skin(9 * kFrame, kSkinHeight, QImage::Format_RGB32);
    QPainter p(&skin);
    for (int k = 0; k < 9; ++k)
        p.fillRect(k * kFrame, 0, kFrame, kSkinHeight, frameColor(k));
    return skin;
}

// Shows a three-column tree view whose header is drawn from the test skin. The tests move the
// pointer or change the settings, grab the header and compare pixels with the frame colours: 0 to
// 2 for the normal look, 3 to 5 for hot, 6 to 8 for pressed.
class SkinnedHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setHorizontalHeaderLabels({"Uno", "Dos", "Tres"});
        view.setModel(&model);
        // A stretched last section would not keep its 80 pixels, and the tests count on items that
        // start at 0, 80 and 160.
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        for (int i = 0; i < 3; ++i)
            header()->resizeSection(i, 80);
        view.setGeometry(40, 40, 300, 150);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        skin = std::make_unique<cSubclassListView>();
        // The subclassing works on window handles, so it is set up once the view is shown.
        skin->SubClassListView(windowHandle(&view));
        skin->setSkinPicture(testSkin());
        skin->setTextNormalColor(0x000000);
        // The red part sits in the lowest byte of the colour value.
        skin->setTextResalteColor(0x0000FF); // red
    }
    // Ends the subclassing while the view and its header still exist.
    void TearDown() override { skin.reset(); }

    QHeaderView *header() const { return view.header(); }
    // Each grab renders the header anew, so a shot shows the state at the time of the call.
    QImage shot() const { return header()->viewport()->grab().toImage(); }
    // The middle of an 80-pixel item, close to its top edge.
    QPoint onItem(int i) const { return QPoint(header()->sectionViewportPosition(i) + 40, 2); }
    void pointAt(QPoint at)
    {
        // A move to where the pointer already is (an earlier test left it there) would not
        // arrive: step beside it first.
        for (const QPoint p : {at + QPoint(1, 0), at}) {
            // The real cursor is moved as well as the event sent: the header reacts to the event,
            // while the timer that ends the hot look asks where the cursor is.
            QCursor::setPos(header()->viewport()->mapToGlobal(p));
            QTest::mouseMove(header()->viewport(), p);
        }
    }

    // The frames of an item along its top row: left edge, middle (-1: the background, which
    // comes from frames 0 and 1), right edge.
    ::testing::AssertionResult looks(const QImage &img, int item, int left, int middle, int right) const
    {
        const int L = header()->sectionViewportPosition(item);
        const int R = L + header()->sectionSize(item);
        for (int x = L; x < R; ++x) {
            // Row 1 is close enough to the top to miss the caption, so only skin colours are
            // expected there.
            const QColor c = img.pixelColor(x, 1);
            bool ok;
            if (x < L + kFrame)
                ok = c == frameColor(left);
            else if (x >= R - kFrame)
                ok = c == frameColor(right);
            else
                ok = middle >= 0 ? c == frameColor(middle) : (c == frameColor(0) || c == frameColor(1));
            // The first pixel that does not match ends the check and is reported with its place
            // and colour.
            if (!ok)
                return ::testing::AssertionFailure() << "item " << item << " x " << x << ": " << c.name().toStdString();
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult allNormal(const QImage &img) const
    {
        // The left and right edges come from frames 0 and 2, with the background showing between
        // them.
        for (int i = 0; i < 3; ++i)
            if (auto r = looks(img, i, 0, -1, 2); !r)
                return r;
        return ::testing::AssertionSuccess();
    }

    MessageBoxes boxes;
    QStandardItemModel model;
    QTreeView view;
    std::unique_ptr<cSubclassListView> skin;
};

TEST_F(SkinnedHeader, PaintsEveryItemFromTheSkinAndNothingOfItsOwn)
{
    const QImage img = shot();
    EXPECT_TRUE(allNormal(img));
    // The bottom row too: the header's own painting left nothing over the skin.
    const int B = header()->viewport()->height();
    for (int x = 0; x < img.width(); ++x) {
        // All three frames of the normal look are accepted, because this row runs across edges and
        // middles alike.
        const QColor c = img.pixelColor(x, B - 1);
        bool fromSkin = false;
        for (int k = 0; k < 3; ++k)
            fromSkin = fromSkin || c == frameColor(k);
        ASSERT_TRUE(fromSkin) << x;
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SkinnedHeader, TheHeaderFontFollowsTheSkinHeight)
{
    const QFontMetrics metrics(header()->font());
    // With a skin of 24 pixels the font's height has to lie between 16 and 20.
    EXPECT_LE(metrics.height(), kSkinHeight - 4);
    EXPECT_GE(metrics.height(), kSkinHeight - 8);
}

TEST_F(SkinnedHeader, HotPressedAndDraggedLooks)
{
    pointAt(onItem(1));
    QImage img = shot();
    // Only the item under the pointer turns hot; its neighbours keep the normal look.
    EXPECT_TRUE(looks(img, 0, 0, -1, 2));
    EXPECT_TRUE(looks(img, 1, 3, 4, 5));
    EXPECT_TRUE(looks(img, 2, 0, -1, 2));

    QTest::mousePress(header()->viewport(), Qt::LeftButton, Qt::NoModifier, onItem(1));
    EXPECT_TRUE(looks(shot(), 1, 6, 7, 8));
    QTest::mouseMove(header()->viewport(), onItem(1) + QPoint(3, 0)); // a move with the button down: a drag
    // During a drag neither the pressed nor the hot look is drawn on any item.
    EXPECT_TRUE(allNormal(shot()));
    // The button has to come up before the next move, which would otherwise still count as a drag.
    QTest::mouseRelease(header()->viewport(), Qt::LeftButton, Qt::NoModifier, onItem(1) + QPoint(3, 0));
    pointAt(onItem(2));
    EXPECT_TRUE(looks(shot(), 2, 3, 4, 5));
    EXPECT_TRUE(looks(shot(), 1, 0, -1, 2));
}

TEST_F(SkinnedHeader, TheHotItemGoesSoonAfterThePointerLeaves)
{
    pointAt(onItem(0));
    // Without a hot item at the start, the wait below would pass at once and prove nothing.
    ASSERT_TRUE(looks(shot(), 0, 3, 4, 5));
    ASSERT_EQ(windowFromPoint(cursorPos()), windowHandle(header())); // what the timer asks
    // Only the cursor is moved and no mouse event is sent to the header, so the change has to come
    // from the timer.
    QCursor::setPos(view.mapToGlobal(QPoint(150, 120))); // over the list, off the header
    QTRY_VERIFY_WITH_TIMEOUT(allNormal(shot()), 250);
}

TEST_F(SkinnedHeader, HotCaptionsTakeTheHighlightColour)
{
    // Searches between the edge frames for one pixel of exactly this colour. Smoothed glyph edges
    // have mixed colours, so a hit means a fully inked pixel.
    auto inkIn = [&](const QImage &img, int item, QColor colour) {
        const int L = header()->sectionViewportPosition(item);
        for (int y = 0; y < img.height(); ++y)
            for (int x = L + kFrame; x < L + 80 - kFrame; ++x)
                if (img.pixelColor(x, y) == colour)
                    return true;
        return false;
    };
    pointAt(onItem(1));
    const QImage img = shot();
    EXPECT_TRUE(inkIn(img, 1, Qt::red));
    EXPECT_FALSE(inkIn(img, 1, Qt::black));
    // The item next to the hot one keeps the normal text colour, so the highlight applies to one
    // caption only.
    EXPECT_TRUE(inkIn(img, 0, Qt::black));
    EXPECT_FALSE(inkIn(img, 0, Qt::red));
}

// The caption's ink between an item's edges: what is not the middle's colour (for the normal
// look, the background from frames 0 and 1).
QRect inkOf(const QImage &img, int left, int right, const QList<QColor> &middle = {frameColor(0), frameColor(1)})
{
    // Starts as a null rectangle, which united() replaces with the first pixel found. Without ink
    // it stays empty.
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = left + kFrame; x < right - kFrame; ++x) {
            if (!middle.contains(img.pixelColor(x, y)))
                ink = ink.united(QRect(x, y, 1, 1));
        }
    return ink;
}

TEST_F(SkinnedHeader, APressedCaptionSitsOnePixelDownAndRightOfTheHotOne)
{
    // Sent straight to the header: QTest would turn a press soon after another test's click
    // into a double-click.
    const auto button = [&](QEvent::Type type, Qt::MouseButtons down) {
        const QPoint at = onItem(1);
        // The event carries both the local and the global position, as one from the window system
        // would.
        QMouseEvent e(type, at, header()->viewport()->mapToGlobal(at), Qt::LeftButton, down, Qt::NoModifier);
        // sendEvent returns once the header has handled the event, so the next shot already shows
        // the new state.
        QCoreApplication::sendEvent(header()->viewport(), &e);
    };
    pointAt(onItem(1));
    // Item 1 spans 80 to 160. Each look has its own middle colour to be left out, frame 4 when hot
    // and frame 7 when pressed.
    const QRect hot = inkOf(shot(), 80, 160, {frameColor(4)});
    button(QEvent::MouseButtonPress, Qt::LeftButton);
    const QRect pressed = inkOf(shot(), 80, 160, {frameColor(7)});
    button(QEvent::MouseButtonRelease, Qt::NoButton);
    // Two empty rectangles would have equal sizes, so ink must be present before the comparison
    // means anything.
    ASSERT_FALSE(hot.isEmpty());
    EXPECT_EQ(pressed.topLeft(), hot.topLeft() + QPoint(1, 1));
    EXPECT_EQ(pressed.size(), hot.size());
}

TEST_F(SkinnedHeader, TheBoldFlagPicksTheSurfacesDefaultFont)
{
    for (bool bold : {false, true}) {
        skin->setHedersFontBlod(bold);
        // The flag does not make a font bold: set, it selects the default device font, and
        // cleared, the created one of height 14 and weight 400.
        const QFont font = bold ? defaultDeviceFont() : createFont(14, 400);
        // The tight rectangle is relative to the text's origin, so its left side is added to the 9
        // pixels at which the caption starts. One pixel of tolerance covers smoothing at the glyph
        // edges.
        const QRect expected = QFontMetrics(font).tightBoundingRect("Uno");
        const QRect ink = inkOf(shot(), 0, 80);
        EXPECT_NEAR(ink.width(), expected.width(), 1) << bold;
        EXPECT_NEAR(ink.left(), 9 + expected.left(), 1) << bold;
    }
    // If both fonts gave the same width, the loop above could not tell them apart.
    EXPECT_NE(QFontMetrics(defaultDeviceFont()).horizontalAdvance("Uno"),
              QFontMetrics(createFont(14, 400)).horizontalAdvance("Uno"));
}

TEST_F(SkinnedHeader, PicturesFollowTheLayoutAndAnUnlistedFormatTakesThePreviousOne)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    model.setHeaderData(0, Qt::Horizontal, red, Qt::DecorationRole);
    auto *pictureOnly = new QStandardItem;
    pictureOnly->setData(red, Qt::DecorationRole);
    model.setHorizontalHeaderItem(1, pictureOnly); // no text: format 0x0800, not in the table
    int side = 0, unused = 0;
    // The size is read from the header's own image list, because it need not be the 16 pixels of
    // the pixmap.
    ASSERT_TRUE(imageListIconSize(sendMessage(windowHandle(header()), HDM_GETIMAGELIST), &side, &unused));
    const int B = header()->viewport()->height();
    // The picture's top is centred with halves to even, then half its side is added: a height of
    // 24 and a side of 16 give 12 - 8 = 4 and a centre at 12.
    const int centreY = int(std::nearbyint(B / 2.0 - side / 2.0)) + side / 2;
    QImage img = shot();
    EXPECT_EQ(img.pixelColor(9 + side / 2, centreY), QColor(Qt::red));      // code 1: picture at L + 9
    EXPECT_EQ(img.pixelColor(80 + 9 + side / 2, centreY), QColor(Qt::red)); // item 1 laid out as item 0

    skin->setIconAlingmentRight(true);
    img = shot();
    // Measured with the font used while the bold flag is off, because the picture now starts where
    // the caption ends, at 9 + cx.
    const int cx = QFontMetrics(createFont(14, 400)).horizontalAdvance("Uno");
    EXPECT_EQ(img.pixelColor(9 + cx + side / 2, centreY), QColor(Qt::red));
    // A point inside the picture's former place, which the caption has taken over.
    EXPECT_NE(img.pixelColor(9 + side / 2 - 4, centreY), QColor(Qt::red));

    // Without its picture item 0 gets a text-only layout. Item 1 takes that layout over in turn
    // and loses its picture, although its own data has not changed.
    model.setHeaderData(0, Qt::Horizontal, QVariant(), Qt::DecorationRole); // item 0 now code 4
    img = shot();
    EXPECT_NE(img.pixelColor(80 + 9 + side / 2, centreY), QColor(Qt::red));
}

TEST_F(SkinnedHeader, ColumnCaptionsComeThroughAThirtyTwoCharacterBuffer)
{
    model.setHeaderData(2, Qt::Horizontal, QString(40, 'x'));
    const WindowHandle h = windowHandle(header());
    // One of the 32 places goes to the terminating null, so 31 of the 40 characters come back.
    EXPECT_EQ(skin->GetListviewColumn(h, 2), QString(31, 'x'));
    EXPECT_EQ(skin->GetListviewColumn(h, 0), "Uno");
    // An index without a column gives an empty text.
    EXPECT_EQ(skin->GetListviewColumn(h, 9), "");
}

TEST_F(SkinnedHeader, ReleaseRemovesBothSubclassesAndTheHeaderPaintsItselfAgain)
{
    pointAt(onItem(0)); // the hot-tracking timer runs
    // Both handles are fetched while the skin is active, so the same windows can be asked again
    // after the release.
    const WindowHandle lv = windowHandle(&view), hd = windowHandle(header());
    EXPECT_TRUE(isSubclassed(lv));
    EXPECT_TRUE(isSubclassed(hd));
    // Destroying the object is the release; no other call is needed to undo the subclassing.
    skin.reset();
    EXPECT_FALSE(isSubclassed(lv));
    EXPECT_FALSE(isSubclassed(hd));
    EXPECT_FALSE(looks(shot(), 1, 0, -1, 2));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST(SkinnedHeaderWithoutSkin, LeavesTheHeaderToPaintItself)
{
    QStandardItemModel model(0, 2);
    // Two views set up alike, of which only the first is subclassed; the second shows what the
    // header paints by itself.
    QTreeView view, plain;
    for (QTreeView *v : {&view, &plain}) {
        v->setModel(&model);
        v->resize(200, 100);
    }
    cSubclassListView skin;
    skin.SubClassListView(windowHandle(&view));
    EXPECT_LE(QFontMetrics(view.header()->font()).ascent(), 6); // no skin yet: a font of 4-pixel characters
    // Subclassing has changed the font, so font and size are copied over. Any difference left
    // between the two images would then come from the painting.
    plain.header()->setFont(view.header()->font());
    plain.header()->resize(view.header()->size());
    EXPECT_EQ(view.header()->viewport()->grab().toImage(), plain.header()->viewport()->grab().toImage());
}

} // namespace

namespace {

TEST(ShippedSkin, IsAStripOfNineWholeFrames)
{
    // The path is relative, so the test has to run from the folder that holds resources.
    const QImage skin("resources/program/Skin.bmp");
    ASSERT_FALSE(skin.isNull());
    // A remainder would mean that the frames do not divide the strip evenly, and the rounded frame
    // width would drift from the picture towards the right.
    EXPECT_EQ(skin.width() % header_skin::kFrames, 0);
    EXPECT_EQ(header_skin::frameWidth(skin.width()) * header_skin::kFrames, skin.width());
    EXPECT_GE(skin.height(), 18); // room for the header font of skin height - 4
}

} // namespace
