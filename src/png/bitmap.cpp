/*
 * Builds the current bitmap from raw pixel rows, and keeps the headers and palettes that describe
 * it in globals. A palette must be loaded before the matching CreateDIB call, because makeCurrent
 * copies the colours into the bitmap at that moment. Every creating function fills the header for
 * its depth and then goes through makeCurrent, which stores rows top-down whatever order they came
 * in. The unit conversions at the end round halves to even.
 */
#include "png/bitmap.h"

#include "png/geometry.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>

namespace png {

double RoundHalfEven(double v)
{
    const double r = std::round(v); // halves away from zero
    // Halving first makes ties land on even numbers: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives
    // 2 * round(1.75) = 4.
    return std::fabs(v - std::trunc(v)) == 0.5 ? 2.0 * std::round(v / 2.0) : r;
}

namespace CBitmap {

BitmapInfo<2> BitmapInfo1;
BitmapInfo<16> BitmapInfo4;
BitmapInfo<256> BitmapInfo8;
BitmapInfoHeader Header24;
BitmapInfoHeader Header32;
std::unique_ptr<Bitmap> CurrentBitmap;

namespace {

// Takes red first, but the record is stored blue first.
RGBQuad rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {b, g, r, 0}; }

template <std::size_t N>
void setFromPlte(std::array<RGBQuad, N> &table, std::span<const std::uint8_t> plte)
{
    // Starts as zeros, so entries beyond a short palette turn black and do not keep earlier
    // colours. Bytes beyond 3 * N are dropped.
    std::uint8_t triples[3 * N] = {};
    if (!plte.empty()) // a palette image may come without a palette
        std::memcpy(triples, plte.data(), std::min(plte.size(), sizeof triples));
    for (std::size_t i = 0; i < N; ++i)
        table[i] = rgb(triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]);
}

void fillHeader(BitmapInfoHeader &h, int width, int height, bool topDown, int bits, int colorsUsed)
{
    h = {};
    h.biSize = 40;
    h.biWidth = width;
    // A negative height is how a DIB header says that the first row is the top one.
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biBitCount = std::uint16_t(bits);
    h.biClrUsed = bits <= 8 ? std::uint32_t(colorsUsed) : 0;
}

template <std::size_t N>
std::vector<RGBQuad> tableOf(const std::array<RGBQuad, N> &t, int colorsUsed)
{
    // 0 or less means the full table, and a count above N is held at N: 300 colours at 8 bits give
    // 256.
    const std::size_t n = colorsUsed > 0 ? std::min<std::size_t>(N, std::size_t(colorsUsed)) : N;
    return {t.begin(), t.begin() + std::ptrdiff_t(n)};
}

void makeCurrent(int bits, PixelBuffer &&pixels, int width, int height, bool rowsTopDown,
                 int colorsUsed)
{
    // The old bitmap goes first, so a rejected call leaves none. For the same reason pixels must
    // not be the current bitmap's own buffer.
    CurrentBitmap.reset();
    if (width <= 0 || height <= 0)
        return;
    const auto stride = std::size_t(DIBStride(width, bits));
    // Dividing the size avoids a stride times height product that could overflow. Surplus bytes
    // are accepted.
    if (pixels.size() / stride < std::size_t(height))
        return; // the rows the header describes are not all there
    auto bm = std::make_unique<Bitmap>();
    bm->width = width;
    bm->height = height;
    bm->bits = bits;
    bm->stride = stride;
    if (rowsTopDown) {
        bm->pixels = std::move(pixels);
    } else {
        bm->pixels.resize(stride * std::size_t(height));
        // Turns bottom-up rows over: with height 3, row 0 is taken from source row 2.
        for (int y = 0; y < height; ++y)
            std::memcpy(bm->pixels.data() + std::size_t(y) * stride,
                        pixels.data() + std::size_t(height - 1 - y) * stride, stride);
    }
    // The bitmap gets its own copy, so later palette changes do not recolour it. 24 and 32 bits
    // have no table.
    if (bits == 1)
        bm->colors = tableOf(BitmapInfo1.bmiColors, colorsUsed);
    else if (bits == 4)
        bm->colors = tableOf(BitmapInfo4.bmiColors, colorsUsed);
    else if (bits == 8)
        bm->colors = tableOf(BitmapInfo8.bmiColors, colorsUsed);
    CurrentBitmap = std::move(bm);
}

BitmapInfoHeader &headerFor(int bits)
{
    switch (bits) {
    case 1:
        return BitmapInfo1.bmiHeader;
    case 4:
        return BitmapInfo4.bmiHeader;
    case 8:
        return BitmapInfo8.bmiHeader;
    case 24:
        return Header24;
    default:
        return Header32;
    }
}

} // namespace

void SetMonochromePalette(int mode)
{
    const RGBQuad black = rgb(0, 0, 0), white = rgb(255, 255, 255);
    // Mode 0 makes index 0 white and index 1 black, mode 1 the reverse; any other mode makes both
    // black.
    BitmapInfo1.bmiColors[0] = mode == 0 ? white : black;
    BitmapInfo1.bmiColors[1] = mode == 1 ? white : black;
}

void SetPalette1Bit(std::span<const std::uint8_t> plte)
{
    // Only a palette of exactly two colours is taken; otherwise 0 is black and 1 is white.
    if (plte.size() != 6) {
        SetMonochromePalette(1);
        return;
    }
    BitmapInfo1.bmiColors[0] = rgb(plte[0], plte[1], plte[2]);
    BitmapInfo1.bmiColors[1] = rgb(plte[3], plte[4], plte[5]);
}

void SetPalette4Bit(std::span<const std::uint8_t> plte) { setFromPlte(BitmapInfo4.bmiColors, plte); }
void SetPalette8Bit(std::span<const std::uint8_t> plte) { setFromPlte(BitmapInfo8.bmiColors, plte); }

std::vector<std::uint8_t> MakeGrayPalette(int bitDepth, bool toEightBit)
{
    if (bitDepth < 1 || bitDepth > 16)
        return {}; // no ramp: 2^0 - 1 has no step, and deeper ramps do not exist
    const int n = bitDepth == 16 ? 256 : 1 << bitDepth;
    // Spreads the grays from 0 to 255: the step is 255 at 1 bit, 85 at 2, 17 at 4 and 1 at 8.
    // Depth 16 uses the 256 grays of 8 bits.
    const int step = int(RoundHalfEven(255.0 / (n - 1)));
    std::vector<std::uint8_t> ramp(3 * std::size_t(n));
    for (int i = 0; i < n; ++i)
        std::memset(&ramp[3 * std::size_t(i)], std::uint8_t(i * step), 3);
    // Overwrites only the first count entries; the rest of the table keeps its colours.
    auto load = [&](auto &table, int count) {
        for (std::size_t i = 0; i < std::size_t(count) && i < table.size() && 3 * i < ramp.size(); ++i)
            table[i] = rgb(ramp[3 * i], ramp[3 * i], ramp[3 * i]);
    };
    switch (bitDepth) {
    case 1:
        if (toEightBit)
            load(BitmapInfo8.bmiColors, 2);
        break;
    case 2:
        // There is no 2-bit table, so these four grays go to the 8-bit one whatever toEightBit
        // says.
        load(BitmapInfo8.bmiColors, 4);
        break;
    case 4:
        if (toEightBit)
            load(BitmapInfo8.bmiColors, 16);
        else
            load(BitmapInfo4.bmiColors, 16);
        break;
    case 8:
        load(BitmapInfo8.bmiColors, 256);
        break;
    default:
        // The remaining depths, 16 among them, return their ramp without touching a table.
        break;
    }
    return ramp;
}

void CreateDIB1(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed)
{
    fillHeader(BitmapInfo1.bmiHeader, width, height, topDown, 1, colorsUsed);
    makeCurrent(1, PixelBuffer(pixels.begin(), pixels.end()), width, height, topDown, colorsUsed);
}
void CreateDIB4(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed)
{
    fillHeader(BitmapInfo4.bmiHeader, width, height, topDown, 4, colorsUsed);
    makeCurrent(4, PixelBuffer(pixels.begin(), pixels.end()), width, height, topDown, colorsUsed);
}
void CreateDIB8(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int colorsUsed)
{
    fillHeader(BitmapInfo8.bmiHeader, width, height, topDown, 8, colorsUsed);
    makeCurrent(8, PixelBuffer(pixels.begin(), pixels.end()), width, height, topDown, colorsUsed);
}
void CreateTrueColorDIB(std::vector<std::uint8_t> pixels, int width, int height, bool topDown, int mode)
{
    if (mode != 0 && mode != 1)
        return;
    const int bits = mode == 0 ? 32 : 24;
    fillHeader(headerFor(bits), width, height, topDown, bits, 0);
    makeCurrent(bits, PixelBuffer(pixels.begin(), pixels.end()), width, height, topDown, 0);
}

void AdoptTopDownRows(int bits, PixelBuffer &&pixels, int width, int height, bool topDownHeader,
                      int colorsUsed)
{
    fillHeader(headerFor(bits), width, height, topDownHeader, bits, colorsUsed);
    // The rows are taken as top-down even when the header is told otherwise: topDownHeader affects
    // only the sign of biHeight. The buffer is moved, not copied.
    makeCurrent(bits, std::move(pixels), width, height, true, colorsUsed);
}

std::pair<std::int32_t, std::int32_t> PixelsToTwips(std::int32_t x, std::int32_t y, double tpp)
{
    const auto t = std::int64_t(std::max(1.0, RoundHalfEven(tpp)));
    const auto twips = [t](std::int32_t v) {
        // Multiplied in 64 bits and held at the 32-bit limits, so large values do not wrap. With
        // tpp 14.4 the factor is 14, and 100 pixels give 1400.
        return std::int32_t(std::clamp<std::int64_t>(v * t, INT32_MIN, INT32_MAX));
    };
    return {twips(x), twips(y)};
}

std::pair<std::int32_t, std::int32_t> TwipsToPixels(std::int32_t x, std::int32_t y, double tpp)
{
    const double t = std::max(1.0, RoundHalfEven(tpp)); // as the screen's own, never below 1
    // With a factor of 14, 7 twips are half a pixel and give 0, while 21 are one and a half and
    // give 2.
    return {std::int32_t(RoundHalfEven(x / t)), std::int32_t(RoundHalfEven(y / t))};
}

} // namespace CBitmap

std::int32_t BackgroundTwips(std::int32_t current, std::int64_t pixels, double tpp)
{
    const double needed = double(pixels) * tpp;
    // The extent never shrinks. 100 pixels at 15 need 1500: a current 1500 stays, while 1499 grows
    // to 1600, the extra 100 leaving some slack before the next growth.
    if (current >= needed)
        return current;
    return std::int32_t(std::min(needed + 100, double(INT32_MAX)));
}

} // namespace png
