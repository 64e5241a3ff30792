// Drawing into picture boxes: sizing by the border rule, drawing at a position without
// resizing, blending over what the box shows, and the decoder's message box.
#include "oracle.h"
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

struct Pixel {
    std::uint8_t r, g, b, a;
};

// The same pixels as RGBA (colour type 6) or as an 8-bit palette with tRNS alphas (type 3).
Bytes pixelFile(int w, int h, const std::vector<Pixel> &px, int ct)
{
    Bytes raw, plte, trns;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const Pixel &p = px[std::size_t(y * w + x)];
            if (ct == 6) {
                raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
            } else {
                raw.push_back(std::uint8_t(y * w + x));
                plte.insert(plte.end(), {p.r, p.g, p.b});
                trns.push_back(p.a);
            }
        }
    }
    std::vector<std::pair<std::string, Bytes>> extra;
    if (ct == 3)
        extra = {{"PLTE", plte}, {"tRNS", trns}};
    return pngtest::file(pngtest::ihdr(w, h, 8, ct), pngtest::zlibCompress(raw), extra);
}

// A picture in which every pixel differs from its neighbours.
QImage gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 9 % 256, y * 13 % 256, (x * 5 + y * 11) % 256));
    return img;
}

// Sizes a box through its own twip properties, which fit its surface at once (a plain resize
// of a hidden widget reaches it only when the widget is shown).
void setSize(controls::PictureBox &box, int w, int h)
{
    box.setWidth(platform::pixelsToTwips(w));
    box.setHeight(platform::pixelsToTwips(h));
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

TEST(PictureBox, ThePictureShowsBeneathDrawingAndCls)
{
    controls::PictureBox box;
    setSize(box, 20, 12);
    box.setBackColor(0x0000FF);  // red
    const QImage picture = gradient(8, 6);
    box.setPicture(picture);
    EXPECT_EQ(box.Image().pixel(3, 4), picture.pixel(3, 4));  // shown at once
    EXPECT_EQ(box.Image().pixel(12, 4), qRgb(255, 0, 0));
    box.Image().fill(Qt::blue);
    box.Cls();
    EXPECT_EQ(box.Image().pixel(7, 5), picture.pixel(7, 5));
    EXPECT_EQ(box.Image().pixel(8, 5), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(19, 11), qRgb(255, 0, 0));
    box.setPicture(QImage());  // what the browser does before each file
    EXPECT_EQ(box.Image().pixel(3, 4), qRgb(255, 0, 0));
    // A picture as large as the surface is the whole surface after Cls.
    box.setPicture(gradient(20, 12));
    box.Image().fill(Qt::blue);
    box.Cls();
    EXPECT_EQ(box.Image(), gradient(20, 12));
}

TEST(AlphaBlend, OverAPictureAtAPlace)
{
    const int w = 5, h = 3, X = 6, Y = 4;
    std::vector<Pixel> px;
    const std::uint8_t alphas[] = {0, 255, 1, 128, 254};
    for (int i = 0; i < w * h; ++i)
        px.push_back({std::uint8_t(40 * i), std::uint8_t(255 - 17 * i), std::uint8_t(90 + 11 * i), alphas[i % 5]});
    const QImage picture = gradient(30, 20);
    for (int ct : {6, 3})
        for (bool sameBox : {false, true}) {
            SCOPED_TRACE(std::to_string(ct) + (sameBox ? " drawn over its own picture" : " other box"));
            Fixture f;
            setSize(f.box, 30, 20);
            controls::PictureBox other;
            setSize(other, 30, 20);
            controls::PictureBox &bgBox = sameBox ? f.box : other;
            png::BoxSurface bgSurface(&bgBox);
            bgBox.setPicture(picture);
            f.loader.BackgroundPicture(&bgSurface);
            f.loader.SetToBkgrnd(true, X, Y);
            f.loader.OpenPNGBytes(pixelFile(w, h, px, ct));
            const QImage &got = f.box.Picture();
            ASSERT_EQ(got.size(), QSize(30, 20));
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c) {
                    const Pixel &s = px[std::size_t(r * w + c)];
                    const QRgb under = picture.pixel(X + c, Y + r);
                    const QRgb want = qRgb(oracle::Blend(s.r, qRed(under), s.a), oracle::Blend(s.g, qGreen(under), s.a),
                                           oracle::Blend(s.b, qBlue(under), s.a));
                    EXPECT_EQ(got.pixel(X + c, Y + r), want) << c << "," << r;
                }
            // Around the image the box shows its picture, or its back colour.
            EXPECT_EQ(got.pixel(X - 1, Y), sameBox ? picture.pixel(X - 1, Y) : qRgb(255, 255, 255));
            EXPECT_EQ(got.pixel(X + w, Y + h), sameBox ? picture.pixel(X + w, Y + h) : qRgb(255, 255, 255));
        }
}

TEST(TreeFailure, ShowsTheMessageBox)
{
    testing_support::MessageBoxes boxes;
    png::useMessageBoxes();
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
    const QImage written = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(written.size(), QSize(32, 32));

    // What the browser draws: Qt's own reading of the file, blended over the back colour.
    const QImage source = QImage(png).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(source.size(), QSize(32, 32));
    const QRgb back = qRgb(0x40, 0xFF, 0x40);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb s = source.pixel(x, y);
            const int a = qAlpha(s);
            const QRgb want = qRgb(oracle::Blend(qRed(s), qRed(back), a), oracle::Blend(qGreen(s), qGreen(back), a),
                                   oracle::Blend(qBlue(s), qBlue(back), a));
            differing += written.pixel(x, y) != want;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(written.pixel(0, 0), written.pixel(31, 31));
}
