/*
 * Turns a decoded bitmap into a QImage and puts it on a picture box, which can also supply the
 * background that transparent pixels are blended over. A decode first reads background rows
 * through the surface class, then has it draw the current bitmap. Drawing sizes the box, then
 * either hands the bitmap's buffer over as the picture or paints a converted image onto the box's
 * surface. Both ways leave no current bitmap behind.
 */
#include "png/bitmap_draw.h"

#include "controls/picture_box.h"
#include "platform/message_box.h"
#include "platform/twips.h"
#include "png/inflate.h"
#include "png/png_reader.h"

#include <QPainter>
#include <cstring>

namespace png {

namespace {
QList<QRgb> colorTable(const Bitmap &b)
{
    QList<QRgb> t;
    for (const RGBQuad &q : b.colors)
        t.push_back(qRgb(q.red, q.green, q.blue));
    return t;
}
} // namespace

// The 1-, 8- and 24-bit images are built on the bitmap's own pixels, so the bitmap must outlive
// them; the 4- and 32-bit ones are copies.
QImage ToQImage(const Bitmap &b)
{
    const int w = b.width, h = b.height;
    switch (b.bits) {
    case 1: {
        QImage img(b.pixels.data(), w, h, qsizetype(b.stride), QImage::Format_Mono);
        img.setColorTable(colorTable(b));
        return img;
    }
    case 4: {
        QImage img(w, h, QImage::Format_Indexed8);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t *src = b.row(y);
            uchar *dst = img.scanLine(y);
            // Even columns take the high nibble: byte 0xA3 gives index 10, then 3.
            for (int x = 0; x < w; ++x)
                dst[x] = (src[x / 2] >> (x % 2 ? 0 : 4)) & 15;
        }
        QList<QRgb> t = colorTable(b);
        img.setColorTable(t);
        return img;
    }
    case 8: {
        QImage img(b.pixels.data(), w, h, qsizetype(b.stride), QImage::Format_Indexed8);
        QList<QRgb> t = colorTable(b);
        img.setColorTable(t);
        return img;
    }
    case 24:
        return QImage(b.pixels.data(), w, h, qsizetype(b.stride), QImage::Format_BGR888);
    case 32: {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t *src = b.row(y);
            auto *dst = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
        }
        return img;
    }
    default:
        return {};
    }
}

// Takes 24 or 32 bits only: anything but 32 is read as BGR888, without a colour table.
QImage TakeImage(std::unique_ptr<Bitmap> bitmap)
{
    const int w = bitmap->width, h = bitmap->height;
    QImage::Format format = QImage::Format_BGR888;
    if (bitmap->bits == 32) {
        // Blue, green, red, reserved is an RGB32 pixel once the fourth byte is made opaque.
        format = QImage::Format_RGB32;
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<std::uint32_t *>(bitmap->pixels.data() + std::size_t(y) * bitmap->stride);
            for (int x = 0; x < w; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    // The image keeps the bitmap's buffer and frees it with itself.
    Bitmap *owned = bitmap.release();
    return QImage(owned->pixels.data(), w, h, qsizetype(owned->stride), format,
                  [](void *b) { delete static_cast<Bitmap *>(b); }, owned);
}

namespace CBitmap {

void DrawBitmap(int width, int height, controls::PictureBox *box, bool resize, int x, int y, bool setToBG)
{
    if (!box) {
        CurrentBitmap.reset();
        return;
    }
    const double tpp = platform::twipsPerPixelExact();
    box->Cls();
    const int oldMode = box->ScaleMode();
    box->setScaleMode(controls::PictureBox::vbTwips);
    // Twips mode is set by now, so the inside sizes read below compare directly with the outer
    // ones.
    if (resize && !setToBG) {
        const auto [tw, th] = PixelsToTwips(width, height, tpp);
        box->setHeight(th);
        box->setWidth(tw);
    }
    int destW = width, destH = height;
    if (!setToBG) {
        // Equal heights mean no border, so the inside in pixels is the target. Otherwise the outer
        // size is the target and the box grows by its border: height 1500 with 1440 inside becomes
        // 1560, leaving 1500 inside.
        if (box->Height() == box->ScaleHeight()) {
            box->setScaleMode(controls::PictureBox::vbPixels);
            destW = int(box->ScaleWidth());
            destH = int(box->ScaleHeight());
        } else {
            std::tie(destW, destH) = TwipsToPixels(box->Width(), box->Height(), tpp);
            box->setHeight(box->Height() + (box->Height() - int(box->ScaleHeight())));
            box->setWidth(box->Width() + (box->Width() - int(box->ScaleWidth())));
        }
    }
    // Restored before the returns below, so every path gives the caller's scale mode back.
    box->setScaleMode(oldMode);
    if (!CurrentBitmap) {
        box->setPicture(box->Image());
        return;
    }
    // An image that covers the whole inside at its own size becomes the picture as it is,
    // without painting it over the cleared surface first.
    const bool covers = x == 0 && y == 0 && destW == width && destH == height && box->innerWidth() == width &&
                        box->innerHeight() == height && CurrentBitmap->width == width && CurrentBitmap->height == height;
    // Palette bitmaps are painted instead, as TakeImage cannot carry their colours.
    if (covers && (CurrentBitmap->bits == 24 || CurrentBitmap->bits == 32)) {
        box->setPicture(TakeImage(std::move(CurrentBitmap)));
        return;
    }
    const QImage image = ToQImage(*CurrentBitmap);
    QPainter painter(&box->Image());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(x, y, destW, destH), image, QRect(0, 0, width, height));
    // Painting must end before the reset, because image may still point into the current bitmap's
    // pixels.
    painter.end();
    CurrentBitmap.reset();
    box->setPicture(box->Image());
}

} // namespace CBitmap

BoxSurface::BoxSurface(controls::PictureBox *box) : m_box(box) {}

void BoxSurface::ensureBackgroundSize(int width, int height)
{
    const double tx = platform::twipsPerPixelExact();
    if (const int w = BackgroundTwips(m_box->Width(), width, tx); w != m_box->Width())
        m_box->setWidth(w);
    if (const int h = BackgroundTwips(m_box->Height(), height, tx); h != m_box->Height())
        m_box->setHeight(h);
}

// Writes 3 * count bytes to bgr; m_row is kept between calls so that its storage is reused.
void BoxSurface::readRow(int x, int y, int count, std::uint8_t *bgr)
{
    m_row.resize(std::size_t(std::max(count, 0)));
    m_box->readSurfaceRow(x, y, count, m_row.data());
    for (int i = 0; i < count; ++i) {
        const QRgb p = m_row[std::size_t(i)];
        bgr[3 * i] = std::uint8_t(qBlue(p));
        bgr[3 * i + 1] = std::uint8_t(qGreen(p));
        bgr[3 * i + 2] = std::uint8_t(qRed(p));
    }
}

void BoxSurface::drawCurrentBitmap(int width, int height, int x, int y, bool setToBG)
{
    // Resize is always on here, so setToBG alone decides whether the box takes the image's size.
    CBitmap::DrawBitmap(width, height, m_box, true, x, y, setToBG);
}

void useMessageBoxes()
{
    setMessageHandler([](const char *text) { platform::msgBox(QString::fromLatin1(text), platform::vbOKOnly); });
}

// One surface can be both background and target because decoding reads its background rows before
// drawing clears the box.
void useBrowserOptions(LoadPNG &loader, PictureSurface &surface)
{
    loader.PicBox(&surface);
    loader.SetToBkgrnd(false, 0, 0);
    loader.BackgroundPicture(&surface);
    loader.SetAlpha(true);
    loader.SetTrans(true);
}

// m_surface is declared before m_loader, so it is built first and destroyed last, and outlives the
// loader that is given its address.
BrowserRead::BrowserRead(controls::PictureBox *box) : m_surface(box), m_loader(std::make_unique<LoadPNG>())
{
    useBrowserOptions(*m_loader, m_surface);
}

// Defined here because unique_ptr needs the complete LoadPNG to delete it, and the header only
// declares that class.
BrowserRead::~BrowserRead() = default;

int BrowserRead::open(const std::string &path) { return m_loader->OpenPNG(path); }

} // namespace png
