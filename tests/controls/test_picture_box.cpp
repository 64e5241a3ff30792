// The picture box's surface: what Cls, pictures and resizing leave on it, read row by row as
// the PNG reader reads its background and whole as drawing sees it.
#include "controls/picture_box.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <random>

namespace {

using controls::PictureBox;

QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    img.fill(color);
    return img;
}

// The box's width and height include its border, so both edges are added: an inside of 40 pixels
// with a border of 2 needs 44 outside.
void setInside(PictureBox &box, int w, int h)
{
    box.setWidth(platform::pixelsToTwips(w + 2 * box.borderWidth()));
    box.setHeight(platform::pixelsToTwips(h + 2 * box.borderWidth()));
}

// The rows the reader would get, one pixel beyond the inside on each side.
QImage readRows(const PictureBox &box)
{
    const int w = box.innerWidth() + 2, h = box.innerHeight() + 2;
    // A new QImage is not cleared, so the box has to write every pixel of each row, those outside
    // its surface included, for the comparison to hold.
    QImage out(w, h, QImage::Format_RGB32);
    // Reading starts at (-1, -1), which puts inside pixel (x, y) at (x + 1, y + 1). An inside of
    // 40 x 30 gives an image of 42 x 32.
    for (int y = 0; y < h; ++y)
        box.readSurfaceRow(-1, y - 1, w, reinterpret_cast<QRgb *>(out.scanLine(y)));
    return out;
}

// The surface as drawing sees it, with the black that reads outside it.
QImage surfaceWithRim(PictureBox &box)
{
    // Calls Image(), which makes the surface, so a test that wants the rows of a box still without
    // one must read them first.
    QImage out = filled(QSize(box.innerWidth() + 2, box.innerHeight() + 2), Qt::black);
    QPainter(&out).drawImage(1, 1, box.Image());
    return out;
}

// One change to a prepared box, with one inside pixel to look at afterwards and the colour it must
// have. The change is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct Step {
    const char *name;
    void (*run)(PictureBox &);
    QPoint probe;
    QColor expected;
};

// Each entry starts from an inside of 40 x 30 cleared to blue. Probes sit on the edges: a 10 x 10
// picture covers 0 to 9, so (9, 9) is green and (10, 9) is still blue.
const Step kSteps[] = {
    {"ClsShowsTheBackColour", [](PictureBox &b) { b.Cls(); }, {5, 5}, Qt::blue},
    {"PictureAtTopLeft", [](PictureBox &b) { b.setPicture(filled({10, 10}, Qt::green)); }, {9, 9}, Qt::green},
    {"BeyondThePicture", [](PictureBox &b) { b.setPicture(filled({10, 10}, Qt::green)); }, {10, 9}, Qt::blue},
    {"TwentyFourBitPicture",
     [](PictureBox &b) { b.setPicture(filled({30, 20}, Qt::yellow, QImage::Format_BGR888)); }, {29, 19}, Qt::yellow},
    {"GrownRoomAfterDrawing",
     [](PictureBox &b) {
         // The room grows from 40 x 30 to 50 x 40, so (45, 35) lies in the new part and must show
         // the back colour.
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 50, 40);
     },
     {45, 35}, Qt::blue},
    {"DrawingStaysWhenGrown",
     [](PictureBox &b) {
         // (29, 19) is the last pixel of the red area; growing must not move or clear it.
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 50, 40);
     },
     {29, 19}, Qt::red},
    {"ShrinkCutsOffForGood",
     [](PictureBox &b) {
         // Shrinking to 10 x 10 drops the red at (20, 15). Growing back gives the room again but
         // not the drawing.
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {20, 15}, Qt::blue},
    {"ClsThenShrinkAndGrowCutsThePicture",
     [](PictureBox &b) {
         // The same holds for a picture: resizing alone does not draw it again, so the part beyond
         // 10 x 10 comes back blue.
         b.setPicture(filled({30, 20}, Qt::green));
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {20, 15}, Qt::blue},
    {"PictureKeptBelowTheCut",
     [](PictureBox &b) {
         // The counterpart of the entry above: (5, 5) was inside the 10 x 10 that remained, so it
         // keeps the picture.
         b.setPicture(filled({30, 20}, Qt::green));
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {5, 5}, Qt::green},
    {"PictureCoversAfterGrowing",
     [](PictureBox &b) {
         // The picture is set after the growth, so it must reach the last pixel of the new room,
         // (59, 49).
         setInside(b, 60, 50);
         b.setPicture(filled({60, 50}, Qt::green));
     },
     {59, 49}, Qt::green},
};

class Surface : public ::testing::TestWithParam<Step> {};

TEST_P(Surface, RowsAndImageAgree)
{
    const Step &step = GetParam();
    // A border changes the outer size but must not shift inside coordinates, so the same probe is
    // used with and without one.
    for (int border : {0, 2}) {
        SCOPED_TRACE(border);
        PictureBox box;
        box.setBorderWidth(border);
        setInside(box, 40, 30);
        box.setBackColor(0xFF0000); // blue
        box.Cls();
        step.run(box);
        const QImage rows = readRows(box); // before anything makes the surface
        // The added point skips the rim that readRows puts around the inside.
        EXPECT_EQ(rows.pixel(step.probe + QPoint(1, 1)), step.expected.rgb());
        EXPECT_EQ(rows, surfaceWithRim(box));
        EXPECT_EQ(box.Image().pixel(step.probe), step.expected.rgb());
    }
}

INSTANTIATE_TEST_SUITE_P(PictureBox, Surface, ::testing::ValuesIn(kSteps), testing_support::CaseName());

// A grab paints the box while its picture is still pending, then a drawing through Image() forces
// the surface into being; both ways must show the same pixels. The 20 x 10 picture ends at (19,
// 9), so (20, 9) is the first pixel of the back colour.
TEST(PictureBox, ShowsAClearedSurfaceWithoutMakingIt)
{
    QWidget frame;
    frame.resize(60, 50);
    PictureBox box(&frame);
    box.setBackColor(0x0000FF); // red
    setInside(box, 40, 30);
    box.setPicture(filled({20, 10}, Qt::green, QImage::Format_BGR888));
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(shown.pixel(19, 9), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(20, 9), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(39, 29), qRgb(255, 0, 0));
    // Drawing makes the surface; what it shows is the same.
    QPainter(&box.Image()).fillRect(0, 0, 1, 1, Qt::white);
    EXPECT_EQ(box.grab().toImage().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(box.grab().toImage().pixel(19, 9), qRgb(0, 255, 0));
}

// One side of 0 is enough for a null image. The picture is set beforehand to check that a pending
// one does not bring a surface about.
TEST(PictureBox, ABoxWithoutRoomHasNoSurface)
{
    PictureBox box;
    box.setPicture(filled({20, 10}, Qt::green));
    for (const QSize inside : {QSize(0, 0), QSize(0, 30), QSize(40, 0)}) {
        setInside(box, inside.width(), inside.height());
        EXPECT_TRUE(box.Image().isNull()) << inside.width() << "x" << inside.height();
    }
}

TEST(PictureBox, APictureCutToNothingStaysGoneOnScreen)
{
    QWidget frame;
    PictureBox box(&frame);
    box.setBackColor(0x0000FF); // red
    setInside(box, 40, 30);
    box.setPicture(filled({20, 10}, Qt::green));
    // A height of 0 cuts away every row of the picture. When the room returns, only the back
    // colour may appear.
    setInside(box, 40, 0);
    setInside(box, 40, 30);
    // The grab comes first because Image() makes the surface, which would hide a mistake in
    // painting the box without one.
    EXPECT_EQ(box.grab().toImage().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(5, 5), qRgb(255, 0, 0));
}

// The box as it would be if every step were carried out at once on a surface of the inside
// size: the reference for the box that defers its work.
struct EagerBox {
    QImage surface;
    QImage picture;
    QColor back = Qt::white;
    int border = 0;
    QSize outer;

    // An outer size of 3 x 10 with a border of 2 would leave -1 x 6; the lower limit turns that
    // into 0 x 6.
    QSize inner() const { return (outer - QSize(2 * border, 2 * border)).expandedTo(QSize(0, 0)); }
    void cls()
    {
        // If either side is 0 the image is null, and a painter cannot work on it, hence the check
        // before drawing. The stored picture is drawn anew in full, so parts lost to an earlier
        // shrink come back here, unlike in fit.
        surface = QImage(inner(), QImage::Format_RGB32);
        surface.fill(back);
        if (!picture.isNull() && !surface.isNull())
            QPainter(&surface).drawImage(0, 0, picture);
    }
    // Keeps the overlap of the old and new sizes at the top left and fills new room with the
    // current back colour. The picture is not drawn again.
    void fit()
    {
        QImage grown(inner(), QImage::Format_RGB32);
        grown.fill(back);
        if (!surface.isNull() && !grown.isNull()) {
            QPainter painter(&grown);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, surface);
        }
        surface = grown;
    }
};

// A picture whose every pixel differs from its neighbours, so that a shift or a cut shows.
QImage pattern(std::mt19937 &random, QSize size, QImage::Format format)
{
    QImage img(size, QImage::Format_ARGB32);
    // The base stays below 200 and x % 50 below 50, so red reaches at most 249 and never wraps.
    const int base = int(random() % 200);
    // Only this format keeps its alpha; the others get 255, so converting them loses no
    // transparency. Along a row the alpha steps by 40, so clear, faint and dense pixels are all
    // blended.
    const bool translucent = format == QImage::Format_ARGB32;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgba(base + x % 50, 7 * y % 256, (x * y) % 256, translucent ? (x * 40 + y) % 256 : 255));
    return img.convertToFormat(format);
}

// Pixels of the inside as the box shows them, reads them for the reader and holds them for
// drawing, against the reference; what readers see changes no pixel of the box.
void expectSame(PictureBox &box, const EagerBox &want, int reader, const std::string &where)
{
    SCOPED_TRACE(where);
    // The pixel checks below use the reference's size, so a difference in size ends the comparison
    // here. The assertion leaves only this function; the caller has to look for the failure
    // itself.
    ASSERT_EQ(QSize(box.innerWidth(), box.innerHeight()), want.inner());
    const int w = want.inner().width(), h = want.inner().height();
    QImage wantRim(w + 2, h + 2, QImage::Format_RGB32);
    wantRim.fill(Qt::black);
    QPainter(&wantRim).drawImage(1, 1, want.surface);
    // Only one reader runs per call, because reading through Image() makes the surface and would
    // change what the others are tested on.
    switch (reader) {
    case 0:
        EXPECT_EQ(readRows(box), wantRim);
        break;
    case 1:
        EXPECT_EQ(box.Image().convertToFormat(QImage::Format_RGB32), want.surface);
        break;
    default: {
        if (w == 0 || h == 0)
            return;
        const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Cuts the border off, so both images count from the first inside pixel.
        const QImage inside = shown.copy(want.border, want.border, w, h);
        // Differing pixels are counted, so a mismatch gives one failure instead of one per pixel.
        int off = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb a = inside.pixel(x, y), b = want.surface.pixel(x, y);
                // Blending on screen may round a step apart from blending on the surface.
                off += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                       std::abs(qBlue(a) - qBlue(b)) > 1;
            }
        EXPECT_EQ(off, 0);
    }
    }
}

// Runs random sequences of 14 steps on the box and the reference side by side. The seed and the
// steps so far go into the trace, which names the sequence behind a failure.
TEST(PictureBox, EveryReaderSeesWhatEagerStepsWouldLeave)
{
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_BGR888, QImage::Format_ARGB32,
                                      QImage::Format_RGB888};
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        PictureBox box;
        EagerBox want;
        // The reference takes the size of a fresh box and assumes its other defaults: a white back
        // colour, no border and no picture.
        want.outer = QSize(box.width(), box.height());
        want.cls();
        std::string steps;
        for (int step = 0; step < 14; ++step) {
            switch (pick(7)) {
            case 0: { // resize, now and then to nothing
                const QSize outer(pick(5) == 0 ? 0 : pick(40), pick(5) == 0 ? 0 : pick(30));
                box.setWidth(platform::pixelsToTwips(outer.width()));
                box.setHeight(platform::pixelsToTwips(outer.height()));
                // The box is resized in two calls and the reference in one. The result must agree,
                // since each side is cut on its own: 30 x 20 becomes 10 x 20 and then 10 x 10,
                // with the same pixels left.
                want.outer = outer;
                want.fit();
                steps += " size";
                break;
            }
            case 1:
                box.Cls();
                want.cls();
                steps += " cls";
                break;
            case 2: {
                const QImage::Format format = formats[pick(4)];
                // One picture in six is null, which takes the old one away. The others reach 45 x
                // 35, more than the largest inside of 39 x 29 that the resize step gives, so some
                // are clipped.
                const QImage picture = pick(6) == 0 ? QImage()
                                                    : pattern(random, QSize(1 + pick(45), 1 + pick(35)), format);
                box.setPicture(picture);
                want.picture = picture;
                want.cls();
                steps += " picture" + std::to_string(int(format));
                break;
            }
            case 3: {
                // The rectangle may reach beyond the inside; the painter clips it on both sides
                // alike.
                const QRect rect(pick(30), pick(20), 1 + pick(20), 1 + pick(15));
                const QColor color(pick(256), pick(256), pick(256));
                QPainter(&box.Image()).fillRect(rect, color);
                if (!want.surface.isNull())
                    QPainter(&want.surface).fillRect(rect, color);
                steps += " draw";
                break;
            }
            case 4: {
                const int rgb = pick(0x1000000);
                box.setBackColor(rgb);
                // The lowest byte is red and the highest blue: 0xFF0000 gives QColor(0, 0, 255).
                // Neither cls nor fit follows, as a new back colour must leave existing pixels
                // alone until the next clear or growth.
                want.back = QColor(rgb & 255, (rgb >> 8) & 255, rgb >> 16);
                steps += " back";
                break;
            }
            case 5: {
                const int border = pick(3);
                box.setBorderWidth(border);
                want.border = border;
                // The outer size stays, so a wider border takes from the inside: 30 pixels with a
                // border going from 0 to 2 leave 26. That cuts or adds room just as a resize does.
                want.fit();
                steps += " border";
                break;
            }
            default: {
                // Reading in the middle of a sequence matters because it may leave the box with
                // its surface made; later steps must then give the same result. The reader is
                // therefore noted among the steps.
                const int reader = pick(3);
                expectSame(box, want, reader, "seed " + std::to_string(seed) + ":" + steps);
                steps += " read" + std::to_string(reader);
                break;
            }
            }
        }
        expectSame(box, want, pick(3), "seed " + std::to_string(seed) + ":" + steps + " end");
        // Stops at the first failing seed, so the output shows one sequence rather than repeats of
        // the same mistake.
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace
