// Drawing the bitmap module's current bitmap into a picture box, and the picture-box side of
// the PNG reader (blending background and drawing target).
#pragma once

#include "png/bitmap.h"
#include "png/picture_surface.h"

#include <QImage>

#include <memory>
#include <string>

namespace controls {
class PictureBox;
}

namespace png {

// The bitmap as an image: 1-bit and 8-bit with their colour tables, 4-bit widened to 8-bit
// indices, 24-bit shared with the bitmap's rows, 32-bit with the fourth byte ignored.
QImage ToQImage(const Bitmap &bitmap);
// A 24-bit or 32-bit bitmap as an opaque image on the bitmap's own buffer (BGR888 or RGB32).
QImage TakeImage(std::unique_ptr<Bitmap> bitmap);

namespace CBitmap {
// Draws the current bitmap into box at (x, y), deletes it and keeps the drawn surface as the
// box's picture; with resize and not setToBG the box's inside becomes the image size.
void DrawBitmap(int width, int height, controls::PictureBox *box, bool resize, int x, int y, bool setToBG);
} // namespace CBitmap

// A picture box as the reader's drawing target or blending background.
class BoxSurface final : public PictureSurface {
public:
    explicit BoxSurface(controls::PictureBox *box);
    void ensureBackgroundSize(int width, int height) override;
    void readRow(int x, int y, int count, std::uint8_t *bgr) override;
    void drawCurrentBitmap(int width, int height, int x, int y, bool setToBG) override;

private:
    controls::PictureBox *m_box;
    std::vector<QRgb> m_row;
};

// Shows the decoder's messages in message boxes; the program installs this once at start-up.
void useMessageBoxes();

class LoadPNG;
// The PNG browser's way of reading a file: drawn into surface, with alpha and transparency
// blended over surface itself at the top left.
void useBrowserOptions(LoadPNG &loader, PictureSurface &surface);

// A file read as the PNG browser reads it, into a picture box of the caller's.
class BrowserRead {
public:
    explicit BrowserRead(controls::PictureBox *box);
    ~BrowserRead();
    // OpenPNG's result.
    int open(const std::string &path);
    LoadPNG &loader() { return *m_loader; }

private:
    BoxSurface m_surface;
    std::unique_ptr<LoadPNG> m_loader;
};

} // namespace png
