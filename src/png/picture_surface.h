// What the PNG reader needs of a picture box: its pixels as a blending background, and a place
// to draw the finished bitmap. The window layer implements it over the picture-box control.
#pragma once

#include <cstdint>

namespace png {

class PictureSurface {
public:
    virtual ~PictureSurface() = default;
    // Makes the surface at least width x height pixels (its outer size in twips grows to the
    // image size in twips + 100 where it is smaller).
    virtual void ensureBackgroundSize(int width, int height) = 0;
    // Copies count pixels of surface row y from column x on into bgr as blue, green, red;
    // pixels outside the surface read as black.
    virtual void readRow(int x, int y, int count, std::uint8_t *bgr) = 0;
    // Draws the bitmap module's current bitmap (and deletes it), as the bitmap module's
    // DrawBitmap does with Resize true.
    virtual void drawCurrentBitmap(int width, int height, int x, int y, bool setToBG) = 0;
};

} // namespace png
