// The bitmap module of the PNG reader: five bitmap descriptions, the palette setters and gray
// ramps, and the builders that make the one current bitmap from rows in bitmap layout.
// Plain C++, no Qt; drawing the bitmap into a picture box lives in bitmap_draw.h.
#pragma once

#include "png/pixel_buffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace png {

struct RGBQuad {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    bool operator==(const RGBQuad &) const = default;
};

struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // negative: first row in the buffer is the top row
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

template <int N>
struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    std::array<RGBQuad, N> bmiColors{};
};

// The device bitmap made by a builder: rows always top row first (a device bitmap has no row
// order of its own), each `stride` bytes, in the bitmap's pixel layout. pixels may be longer
// than stride * height (a decode may reuse a larger buffer).
struct Bitmap {
    int width = 0, height = 0, bits = 0;
    std::size_t stride = 0;
    PixelBuffer pixels;
    std::vector<RGBQuad> colors; // the colour table for 1, 4 and 8 bits
    const std::uint8_t *row(int y) const { return pixels.data() + std::size_t(y) * stride; }
};

namespace CBitmap {

extern BitmapInfo<2> BitmapInfo1;
extern BitmapInfo<16> BitmapInfo4;
extern BitmapInfo<256> BitmapInfo8;
extern BitmapInfoHeader Header24;
extern BitmapInfoHeader Header32;
// The one current bitmap; empty when there is none.
extern std::unique_ptr<Bitmap> CurrentBitmap;

// Mode 0: white, black; Mode 1: black, white; other: both black.
void SetMonochromePalette(int mode);
void SetPalette1Bit(std::span<const std::uint8_t> plte);
void SetPalette4Bit(std::span<const std::uint8_t> plte);
void SetPalette8Bit(std::span<const std::uint8_t> plte);
// Returns the ramp as red, green, blue triples and loads it into a colour table by depth.
std::vector<std::uint8_t> MakeGrayPalette(int bitDepth, bool toEightBit);

// Builders: the header is filled, and the current bitmap is replaced by one made from pixels
// (rows of DIBStride(width, bits) bytes, first row the top one when topDown). A buffer too
// short for its rows, or a size of 0, makes no bitmap.
void CreateDIB1(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed);
void CreateDIB4(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed);
void CreateDIB8(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed);
// Mode 0: 32 bits, Mode 1: 24 bits, any other: nothing.
void CreateTrueColorDIB(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int mode);

// Builder for pixels whose rows already lie top row first, whatever the header says: the
// decoder writes its rows in their final place, so the flip of a bottom-up bitmap costs nothing.
void AdoptTopDownRows(int bits, PixelBuffer &&pixels, int width, int height, bool topDownHeader,
                      int colorsUsed);

// Twip conversions at tpp twips a pixel (rounded to whole, halves to even); twips beyond the
// 32-bit range are cut to it.
std::pair<std::int32_t, std::int32_t> PixelsToTwips(std::int32_t x, std::int32_t y, double tpp);
std::pair<std::int32_t, std::int32_t> TwipsToPixels(std::int32_t x, std::int32_t y, double tpp);

} // namespace CBitmap

// Nearest whole number, halves to the even neighbour.
double RoundHalfEven(double v);

// Outer size in twips a blending background needs so that pixels image pixels fit in it at
// tpp twips a pixel (taken as it is): the current size when that is enough, else the image in
// twips + 100, cut to the 32-bit range.
std::int32_t BackgroundTwips(std::int32_t current, std::int64_t pixels, double tpp);

} // namespace png
