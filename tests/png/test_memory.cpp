// What decoding takes from the heap: images over the size cap are refused unread, a stream
// that ends early gets no buffer of the size its header predicts, and running out of memory
// refuses the file instead of ending the program. The heap is counted, and limited, by this
// binary's own operator new.
#include "png_builder.h"

#include "png/bitmap.h"
#include "png/geometry.h"
#include "png/inflate.h"
#include "png/png_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_live{0}, g_peak{0};
std::atomic<std::size_t> g_limit{~std::size_t{0}};
constexpr std::size_t kHeader = 16; // keeps the caller's block aligned as malloc's

void *allocate(std::size_t n)
{
    const std::size_t now = g_live += n;
    if (now > g_limit) {
        g_live -= n;
        return nullptr;
    }
    void *p = std::malloc(n + kHeader);
    if (!p) {
        g_live -= n;
        return nullptr;
    }
    std::size_t peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    *static_cast<std::size_t *>(p) = n;
    return static_cast<char *>(p) + kHeader;
}

void release(void *p)
{
    if (!p)
        return;
    char *base = static_cast<char *>(p) - kHeader;
    g_live -= *reinterpret_cast<std::size_t *>(base);
    std::free(base);
}

} // namespace

void *operator new(std::size_t n)
{
    if (void *p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return allocate(n); }
void operator delete(void *p) noexcept { release(p); }
void operator delete(void *p, std::size_t) noexcept { release(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { release(p); }

namespace {

using pngtest::Bytes;
using png::LoadPNG;

constexpr std::size_t kMB = 1 << 20;

// Heap taken by f beyond what was live before it, at its peak.
template <class F>
std::size_t peakOf(F &&f)
{
    const std::size_t base = g_live;
    g_peak = base;
    f();
    return g_peak - base;
}

// Runs f with at most limit bytes more on the heap than are live now.
template <class F>
void withHeapLimit(std::size_t limit, F &&f)
{
    g_limit = g_live + limit;
    f();
    g_limit = ~std::size_t{0};
}

// A few compressed zero bytes: all an image's header asks for is not in them.
Bytes fewZeroRows(std::int64_t rowBytes, int rows = 2)
{
    return pngtest::zlibCompress(Bytes(std::size_t(rowBytes * rows), 0), 9);
}

} // namespace

TEST(DecoderMemory, ImageOverTheSizeCapIsRefusedUnread)
{
    // 16384 x 16384 RGB from a file of under 200 bytes.
    const Bytes file = pngtest::file(pngtest::ihdr(16384, 16384, 8, 2), fewZeroRows(3 * 16384 + 1));
    ASSERT_LT(file.size(), 200u);
    LoadPNG loader;
    png::CBitmap::CurrentBitmap.reset();
    withHeapLimit(64 * kMB, [&] { EXPECT_LT(peakOf([&] { loader.OpenPNGBytes(file); }), kMB); });
    EXPECT_TRUE(loader.Refused());
    EXPECT_EQ(loader.ErrorNumber(), 0);
    EXPECT_FALSE(png::CBitmap::CurrentBitmap);

    // A 64-megapixel photo is still read.
    LoadPNG photo;
    photo.OpenPNGBytes(pngtest::file(pngtest::ihdr(8192, 8192, 8, 0), fewZeroRows(8193)));
    EXPECT_FALSE(photo.Refused());
    ASSERT_TRUE(png::CBitmap::CurrentBitmap);
    EXPECT_EQ(png::CBitmap::CurrentBitmap->height, 8192);
    png::CBitmap::CurrentBitmap.reset();
}

// A stream that stops after two rows of a 4096 x 4096 image: the bitmap is the only large
// buffer, and the rows the stream did not reach are zero bytes, as ever.
TEST(DecoderMemory, ShortStreamTakesNoBufferOfThePredictedSize)
{
    struct Row {
        int depth, ct, interlace;
        bool trans;
    } rows[] = {
        {8, 0, 0, true},  // gray with a transparent level: 24-bit bitmap from 8-bit rows
        {8, 2, 1, false}, // interlaced RGB
        {8, 2, 0, false}, // RGB, bitmap rows as long as the stored ones
    };
    constexpr int kSide = 4096;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.ct * 10 + r.interlace);
        const std::int64_t bits = png::BitsPerPixel(r.ct, r.depth);
        const std::int64_t rowBytes = png::RowBytes(kSide, bits);
        Bytes raw(std::size_t(2 * rowBytes), 0x40); // filter type 64: copied as it is
        const Bytes file = pngtest::file(pngtest::ihdr(kSide, kSide, r.depth, r.ct, r.interlace),
                                         pngtest::zlibCompress(raw, 9), {{"tRNS", {0, 7}}});
        LoadPNG loader;
        loader.SetTrans(r.trans);
        png::CBitmap::CurrentBitmap.reset();
        const std::size_t bitmap = std::size_t(png::DIBStride(kSide, r.trans ? 24 : bits)) * kSide;
        EXPECT_LT(peakOf([&] { loader.OpenPNGBytes(file); }), bitmap + kMB);
        ASSERT_TRUE(png::CBitmap::CurrentBitmap);
        const png::Bitmap &b = *png::CBitmap::CurrentBitmap;
        const std::size_t used = std::size_t(kSide * (r.trans ? 24 : bits) / 8);
        // Gray level 0x40 reaches the bitmap through the ramp, RGB samples as they are; of an
        // interlaced image only the first pass is reached, every eighth pixel of row 0.
        EXPECT_EQ(b.row(0)[0], 0x40);
        EXPECT_EQ(b.row(0)[r.interlace ? 8 * 3 : used - 1], 0x40);
        for (int y : {2, 100, kSide - 1})
            for (std::size_t i : {std::size_t(0), used / 2, used - 1})
                ASSERT_EQ(b.row(y)[i], 0) << y << " " << i;
        png::CBitmap::CurrentBitmap.reset();
    }
}

TEST(DecoderMemory, InflateBufferIsNoLargerThanTheStreamCanFill)
{
    png::Inflater inflater;
    const Bytes stream = fewZeroRows(1000);
    Bytes out;
    const std::size_t peak =
        peakOf([&] { inflater.Inflate(std::span(stream).subspan(2), std::size_t{1} << 30, false, out); });
    EXPECT_LT(peak, 1032 * stream.size() + 16 * 1024); // the output and the decoding tables
    EXPECT_EQ(out, Bytes(2000, 0));
}

TEST(DecoderMemory, RunningOutOfMemoryRefusesTheFile)
{
    const Bytes big = pngtest::file(pngtest::ihdr(4096, 4096, 8, 2), fewZeroRows(3 * 4096 + 1));
    LoadPNG loader;
    png::CBitmap::CurrentBitmap.reset();
    withHeapLimit(16 * kMB, [&] { loader.OpenPNGBytes(big); });
    EXPECT_TRUE(loader.Refused());
    EXPECT_EQ(loader.ErrorNumber(), 0);
    EXPECT_FALSE(png::CBitmap::CurrentBitmap);

    // The same reader goes on with the next file.
    loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(1, 1, 8, 0), pngtest::zlibCompress({0, 0x80})));
    EXPECT_FALSE(loader.Refused());
    ASSERT_TRUE(png::CBitmap::CurrentBitmap);
    EXPECT_EQ(png::CBitmap::CurrentBitmap->row(0)[0], 0x80);
    png::CBitmap::CurrentBitmap.reset();
}

// The image data is inflated from the IDAT chunks where they lie in the file's bytes: no copy
// of it is joined first, so a file of noise (which deflate cannot shrink) takes the inflated
// rows and little else.
TEST(DecoderMemory, ImageDataIsInflatedStraightFromTheChunks)
{
    constexpr int kSide = 1024;
    const std::int64_t rowBytes = png::RowBytes(kSide, 24);
    Bytes raw(std::size_t(rowBytes * kSide));
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        raw[i] = i % std::size_t(rowBytes) == 0 ? 0 : std::uint8_t(x >> 24);
    }
    const Bytes compressed = pngtest::zlibCompress(raw);
    ASSERT_GT(compressed.size(), raw.size());
    const Bytes file = pngtest::file(pngtest::ihdr(kSide, kSide, 8, 2), compressed, {}, 8192);
    LoadPNG loader;
    png::CBitmap::CurrentBitmap.reset();
    EXPECT_LT(peakOf([&] { loader.OpenPNGBytes(file); }), raw.size() + raw.size() / 8);
    ASSERT_TRUE(png::CBitmap::CurrentBitmap);
    const png::Bitmap &b = *png::CBitmap::CurrentBitmap;
    for (int y : {0, kSide / 2, kSide - 1}) // BGR from RGB, top row first
        for (int px : {0, kSide - 1}) {
            const std::uint8_t *rgb = &raw[std::size_t(y * rowBytes + 1 + 3 * px)];
            const std::uint8_t *bgr = b.row(y) + 3 * px;
            ASSERT_EQ(bgr[0], rgb[2]);
            ASSERT_EQ(bgr[2], rgb[0]);
        }
    png::CBitmap::CurrentBitmap.reset();
}
