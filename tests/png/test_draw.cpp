// Drawing into picture boxes: sizing by the border rule, drawing at a position without
// resizing, blending over what the box shows, and the decoder's message box.
#include "png_builder.h"

#include "controls/picture_box.h"
#include "platform/twips.h"
#include "png/bitmap_draw.h"
#include "png/png_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

using pngtest::Bytes;

namespace {

// A w x h RGBA image, every pixel (r, g, b, a).
Bytes rgbaFile(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x)
            raw.insert(raw.end(), {r, g, b, a});
    }
    return pngtest::file(pngtest::ihdr(w, h, 8, 6), pngtest::zlibCompress(raw));
}

struct Fixture {
    controls::PictureBox box;
    png::BoxSurface surface{&box};
    png::LoadPNG loader;
    Fixture()
    {
        box.setBackColor(0xFFFFFF);
        loader.PicBox(&surface);
        loader.SetAlpha(true);
        loader.SetTrans(true);
    }
};

}  // namespace

TEST(DrawBitmap, SizesTheBoxToTheImage)
{
    const int tpp = platform::twipsPerPixel();
    for (int border : {0, 2}) {
        Fixture f;
        f.box.setBorderWidth(border);
        f.box.resize(30, 30);
        f.loader.SetToBkgrnd(false, 0, 0);
        f.loader.OpenPNGBytes(rgbaFile(100, 50, 10, 20, 30, 255));
        EXPECT_EQ(f.box.Width(), 100 * tpp + 2 * border * tpp) << border;
        EXPECT_EQ(f.box.Height(), 50 * tpp + 2 * border * tpp) << border;
        EXPECT_EQ(f.box.innerWidth(), 100);
        EXPECT_EQ(f.box.innerHeight(), 50);
        EXPECT_EQ(f.box.Picture().size(), QSize(100, 50));
        EXPECT_EQ(f.box.Picture().pixel(99, 49), qRgb(10, 20, 30));
        EXPECT_FALSE(png::CBitmap::CurrentBitmap);
        EXPECT_EQ(f.box.ScaleMode(), controls::PictureBox::vbTwips);  // restored
    }
}

TEST(DrawBitmap, SetToBackgroundKeepsTheBoxAndDrawsAtThePlace)
{
    Fixture f;
    f.box.resize(40, 30);
    f.box.setBackColor(0x0000FF);  // red
    f.loader.SetToBkgrnd(true, 5, 7);
    f.loader.SetAlpha(false);
    f.loader.OpenPNGBytes(rgbaFile(3, 2, 0, 255, 0, 255));
    EXPECT_EQ(f.box.size(), QSize(40, 30));
    const QImage &p = f.box.Picture();
    EXPECT_EQ(p.pixel(5, 7), qRgb(0, 255, 0));
    EXPECT_EQ(p.pixel(7, 8), qRgb(0, 255, 0));
    EXPECT_EQ(p.pixel(8, 8), qRgb(255, 0, 0));  // cleared to the back colour
    EXPECT_EQ(p.pixel(4, 7), qRgb(255, 0, 0));
}

TEST(AlphaBlend, BlendsOverWhatTheBackgroundShows)
{
    Fixture f;
    controls::PictureBox background;
    background.resize(2, 2);  // narrower than the image: widened first
    background.setBackColor(0);
    background.Cls();
    {
        QPainter painter(&background.Image());
        painter.fillRect(0, 0, 1, 1, QColor(100, 100, 100));
    }
    png::BoxSurface bg(&background);
    f.loader.BackgroundPicture(&bg);
    f.loader.SetToBkgrnd(false, 0, 0);
    f.loader.OpenPNGBytes(rgbaFile(4, 3, 200, 200, 200, 128));
    const int tpp = platform::twipsPerPixel();
    // The outer width becomes 4 pixels in twips + 100, to the nearest pixel.
    EXPECT_EQ(background.Width(), platform::pixelsToTwips(platform::twipsToPixels(4 * tpp + 100)));
    EXPECT_GE(background.innerWidth(), 4);
    const QImage &p = f.box.Picture();
    EXPECT_EQ(p.pixel(0, 0), qRgb(150, 150, 150));  // 200 over 100 at 128
    EXPECT_EQ(p.pixel(1, 0), qRgb(100, 100, 100));  // 200 over black at 128
    EXPECT_EQ(p.pixel(3, 2), qRgb(100, 100, 100));
}

TEST(TreeFailure, ShowsTheMessageBox)
{
    testing_support::MessageBoxes boxes;
    Fixture f;
    // zlib header, then a final dynamic block whose code-length code has no codes at all.
    const Bytes stream = {0x78, 0x9C, 0x05, 0x00, 0x00, 0x00, 0x00};
    f.loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(2, 2, 8, 0), stream));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Error in tree creation (Static)");
    EXPECT_EQ(boxes.calls()[0].style, platform::vbOKOnly);
    EXPECT_EQ(f.loader.ErrorNumber(), 0);
}

TEST(Driver, WritesThePictureTheBrowserWouldDraw)
{
    QTemporaryDir dir;
    const QString bmp = dir.filePath("out.bmp");
    const QString png = "../shared/testdata/pngsuite/basn6a08.png";
    QProcess run;
    run.start(PNG_TO_BMP, {"--back", "40FF40", png, bmp});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0);
    const QImage written(bmp);

    Fixture f;
    f.box.setBackColor(0x40 + 0xFF * 256 + 0x40 * 65536);
    f.box.Cls();
    f.loader.BackgroundPicture(&f.surface);
    f.loader.OpenPNG(png.toStdString());
    ASSERT_EQ(written.size(), QSize(32, 32));
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), f.box.Picture().convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(written.pixel(0, 0), written.pixel(31, 31));
}
