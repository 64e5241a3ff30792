// The picture box's surface: what Cls, pictures and resizing leave on it, read row by row as
// the PNG reader reads its background and whole as drawing sees it.
#include "controls/picture_box.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using controls::PictureBox;

QImage filled(QSize size, QColor color, QImage::Format format = QImage::Format_RGB32)
{
    QImage img(size, format);
    img.fill(color);
    return img;
}

void setInside(PictureBox &box, int w, int h)
{
    box.setWidth(platform::pixelsToTwips(w + 2 * box.borderWidth()));
    box.setHeight(platform::pixelsToTwips(h + 2 * box.borderWidth()));
}

// The rows the reader would get, one pixel beyond the inside on each side.
QImage readRows(const PictureBox &box)
{
    const int w = box.innerWidth() + 2, h = box.innerHeight() + 2;
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        box.readSurfaceRow(-1, y - 1, w, reinterpret_cast<QRgb *>(out.scanLine(y)));
    return out;
}

// The surface as drawing sees it, with the black that reads outside it.
QImage surfaceWithRim(PictureBox &box)
{
    QImage out = filled(QSize(box.innerWidth() + 2, box.innerHeight() + 2), Qt::black);
    QPainter(&out).drawImage(1, 1, box.Image());
    return out;
}

struct Step {
    const char *name;
    void (*run)(PictureBox &);
    QPoint probe;
    QColor expected;
};

const Step kSteps[] = {
    {"ClsShowsTheBackColour", [](PictureBox &b) { b.Cls(); }, {5, 5}, Qt::blue},
    {"PictureAtTopLeft", [](PictureBox &b) { b.setPicture(filled({10, 10}, Qt::green)); }, {9, 9}, Qt::green},
    {"BeyondThePicture", [](PictureBox &b) { b.setPicture(filled({10, 10}, Qt::green)); }, {10, 9}, Qt::blue},
    {"TwentyFourBitPicture",
     [](PictureBox &b) { b.setPicture(filled({30, 20}, Qt::yellow, QImage::Format_BGR888)); }, {29, 19}, Qt::yellow},
    {"GrownRoomAfterDrawing",
     [](PictureBox &b) {
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 50, 40);
     },
     {45, 35}, Qt::blue},
    {"DrawingStaysWhenGrown",
     [](PictureBox &b) {
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 50, 40);
     },
     {29, 19}, Qt::red},
    {"ShrinkCutsOffForGood",
     [](PictureBox &b) {
         QPainter(&b.Image()).fillRect(0, 0, 30, 20, Qt::red);
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {20, 15}, Qt::blue},
    {"ClsThenShrinkAndGrowCutsThePicture",
     [](PictureBox &b) {
         b.setPicture(filled({30, 20}, Qt::green));
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {20, 15}, Qt::blue},
    {"PictureKeptBelowTheCut",
     [](PictureBox &b) {
         b.setPicture(filled({30, 20}, Qt::green));
         setInside(b, 10, 10);
         setInside(b, 30, 20);
     },
     {5, 5}, Qt::green},
    {"PictureCoversAfterGrowing",
     [](PictureBox &b) {
         setInside(b, 60, 50);
         b.setPicture(filled({60, 50}, Qt::green));
     },
     {59, 49}, Qt::green},
};

class Surface : public ::testing::TestWithParam<Step> {};

TEST_P(Surface, RowsAndImageAgree)
{
    const Step &step = GetParam();
    for (int border : {0, 2}) {
        SCOPED_TRACE(border);
        PictureBox box;
        box.setBorderWidth(border);
        setInside(box, 40, 30);
        box.setBackColor(0xFF0000); // blue
        box.Cls();
        step.run(box);
        const QImage rows = readRows(box); // before anything makes the surface
        EXPECT_EQ(rows.pixel(step.probe + QPoint(1, 1)), step.expected.rgb());
        EXPECT_EQ(rows, surfaceWithRim(box));
        EXPECT_EQ(box.Image().pixel(step.probe), step.expected.rgb());
    }
}

INSTANTIATE_TEST_SUITE_P(PictureBox, Surface, ::testing::ValuesIn(kSteps), testing_support::CaseName());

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

TEST(PictureBox, ABoxWithoutRoomHasNoSurface)
{
    PictureBox box;
    box.setPicture(filled({20, 10}, Qt::green));
    for (const QSize inside : {QSize(0, 0), QSize(0, 30), QSize(40, 0)}) {
        setInside(box, inside.width(), inside.height());
        EXPECT_TRUE(box.Image().isNull()) << inside.width() << "x" << inside.height();
    }
}

} // namespace
