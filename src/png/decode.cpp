// The decode pipeline of LoadPNG: inflate, then one pass over the rows that unfilters each row
// into a small row buffer and converts it straight into its place in the finished bitmap
// (channel swap, 16-to-8 reduction, sample unpacking, transparency, blending, row padding and
// row order all at once). Where the bitmap's rows are no longer than the stored rows, the
// bitmap is written over the inflated data in the same buffer.
#include "png/bitmap.h"
#include "png/cpu_paths.h"
#include "png/geometry.h"
#include "png/png_reader.h"
#include "png/unfilter.h"
#include "png/unfilter_steps.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QM_PNG_SSSE3 1
#endif

namespace png {
namespace {

using u8 = std::uint8_t;
using i64 = std::int64_t;

enum class Mode { PackedCopy, Index8, IndexTrans, Rgb, RgbTrans, GrayAlpha, Rgba };

struct Plan {
    Mode mode = Mode::PackedCopy;
    int depth = 8;      // sample depth in the file
    int outBits = 8;    // bits per pixel of the bitmap
    bool blend = false; // 24-bit blend over the background
    bool topDownHeader = true;
    std::array<u8, 4 * 256> lut{}; // IndexTrans: blue, green, red, alpha per sample value
    u8 key[3] = {};                // RgbTrans: red, green, blue that are transparent
    bool hasKey = false;
};

bool validDepth(int colorType, int d)
{
    switch (colorType) {
    case 0:
        return d == 1 || d == 2 || d == 4 || d == 8 || d == 16;
    case 3:
        return d == 1 || d == 2 || d == 4 || d == 8;
    case 2:
    case 4:
    case 6:
        return d == 8 || d == 16;
    default:
        return false;
    }
}

inline u8 blend(int s, int b, int a) { return u8((s * a + b * (255 - a) + 255) >> 8); }

inline int sampleAt(const u8 *src, i64 i, int depth)
{
    switch (depth) {
    case 1:
        return (src[i >> 3] >> (7 - (i & 7))) & 1;
    case 2:
        return (src[i >> 2] >> (6 - 2 * (i & 3))) & 3;
    case 4:
        return (src[i >> 1] >> (4 - 4 * (i & 1))) & 15;
    case 8:
        return src[i];
    default:
        return src[2 * i]; // 16 bits: the high byte
    }
}

#ifdef QM_PNG_SSSE3
// (source * alpha + background * (255 - alpha) + 255) \ 256 on the lanes the masks pick.
__attribute__((target("ssse3"))) inline __m128i mix(__m128i s, __m128i b, __m128i sm, __m128i am, __m128i bm)
{
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i sv = _mm_shuffle_epi8(s, sm), av = _mm_shuffle_epi8(s, am), bv = _mm_shuffle_epi8(b, bm);
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(sv, av), _mm_mullo_epi16(bv, _mm_sub_epi16(c255, av))), c255);
    return _mm_srli_epi16(sum, 8);
}

// Four 8-bit RGBA pixels s blended over the background pixels at bg into BGR at o (12 bytes).
// bg must allow a 16-byte load.
__attribute__((target("ssse3"))) inline void blend4(__m128i s, const u8 *bg, u8 *o)
{
    // From 4 RGBA pixels: blue, green, red of pixels 0..2 and 2..3 as 16-bit lanes; 0x80 gives 0.
    const __m128i srcLo =
        _mm_setr_epi8(2, -128, 1, -128, 0, -128, 6, -128, 5, -128, 4, -128, 10, -128, 9, -128);
    const __m128i srcHi =
        _mm_setr_epi8(8, -128, 14, -128, 13, -128, 12, -128, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i aLo =
        _mm_setr_epi8(3, -128, 3, -128, 3, -128, 7, -128, 7, -128, 7, -128, 11, -128, 11, -128);
    const __m128i aHi =
        _mm_setr_epi8(11, -128, 15, -128, 15, -128, 15, -128, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i bgLo =
        _mm_setr_epi8(0, -128, 1, -128, 2, -128, 3, -128, 4, -128, 5, -128, 6, -128, 7, -128);
    const __m128i bgHi =
        _mm_setr_epi8(8, -128, 9, -128, 10, -128, 11, -128, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bg));
    const __m128i out = _mm_packus_epi16(mix(s, b, srcLo, aLo, bgLo), mix(s, b, srcHi, aHi, bgHi));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(o), out);
    const std::uint32_t tail = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(out, 8)));
    std::memcpy(o + 8, &tail, 4);
}

// 8-bit RGBA blended over bg into BGR, four pixels a step; returns the pixels done. bg must
// allow 16-byte loads from every pixel it holds.
__attribute__((target("ssse3"))) i64 blendRgba8(const u8 *src, i64 n, u8 *o, const u8 *bg)
{
    i64 i = 0;
    for (; i + 4 <= n; i += 4, src += 16, o += 12, bg += 12)
        blend4(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), bg, o);
    return i;
}

// An 8-bit RGBA row filtered with Average (type 3) or Paeth (4) unfiltered into cur against
// prior, each four pixels blended over bg into o as soon as they are done: the blending runs
// beside the unfiltering, whose steps wait on one another. Unfilters all n pixels and returns
// the pixels blended. o may lie over src as far as the pixels blended so far reach.
__attribute__((target("sse4.1"))) i64 unfilterBlendRgba8(int type, const u8 *src, const u8 *prior, u8 *cur,
                                                         i64 n, u8 *o, const u8 *bg)
{
    using namespace simd;
    i64 i = 0;
    if (type == 3) {
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i na = ones; // the complement of the left pixel
        for (; i + 4 <= n; i += 4) {
            __m128i px[4];
            for (int k = 0; k < 4; ++k) {
                na = averageStep(na, _mm_xor_si128(load4(prior + 4 * (i + k)), ones),
                                 load4(src + 4 * (i + k)));
                px[k] = _mm_xor_si128(na, ones);
            }
            const __m128i v =
                _mm_unpacklo_epi64(_mm_unpacklo_epi32(px[0], px[1]), _mm_unpacklo_epi32(px[2], px[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(cur + 4 * i), v);
            blend4(v, bg + 3 * i, o + 3 * i);
        }
    } else {
        const __m128i z = _mm_setzero_si128();
        __m128i a = z, c = z; // left and upper left, 16-bit lanes
        for (; i + 4 <= n; i += 4) {
            __m128i px[4];
            for (int k = 0; k < 4; ++k) {
                const __m128i b = _mm_unpacklo_epi8(load4(prior + 4 * (i + k)), z);
                a = paethStepSse41(a, b, c, _mm_unpacklo_epi8(load4(src + 4 * (i + k)), z));
                c = b;
                px[k] = a;
            }
            const __m128i v =
                _mm_packus_epi16(_mm_unpacklo_epi64(px[0], px[1]), _mm_unpacklo_epi64(px[2], px[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(cur + 4 * i), v);
            blend4(v, bg + 3 * i, o + 3 * i);
        }
    }
    UnfilterRowTail(type, src, prior, cur, std::size_t(4 * i), std::size_t(4 * n), 4);
    return i;
}

// 8-bit RGB into BGR, four pixels a step; returns the pixels done. Each step loads and stores
// 16 bytes for its 12, so the steps stop where fewer than 16 bytes of src or o are left.
__attribute__((target("ssse3"))) i64 swapRgb8(const u8 *src, i64 n, u8 *o)
{
    const __m128i m = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, -128, -128, -128, -128);
    i64 i = 0;
    for (; i + 6 <= n; i += 4, src += 12, o += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)), m));
    return i;
}

// 16-bit RGB into 8-bit BGR (the high bytes), four pixels a step from bytes 0..15 and 8..23 of
// their 24; returns the pixels done. The 16-byte stores stop as in swapRgb8.
__attribute__((target("ssse3"))) i64 reduceRgb16(const u8 *src, i64 n, u8 *o)
{
    const __m128i lo =
        _mm_setr_epi8(4, 2, 0, 10, 8, 6, -128, 14, 12, -128, -128, -128, -128, -128, -128, -128);
    const __m128i hi =
        _mm_setr_epi8(-128, -128, -128, -128, -128, -128, 8, -128, -128, 14, 12, 10, -128, -128, -128, -128);
    i64 i = 0;
    for (; i + 6 <= n; i += 4, src += 24, o += 12) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o),
                         _mm_or_si128(_mm_shuffle_epi8(a, lo), _mm_shuffle_epi8(b, hi)));
    }
    return i;
}
#endif

// Gray-alpha (GA) or RGBA pixels of S bytes a sample: 32-bit BGRA, or blended over bg into
// 24-bit BGR.
template <bool GA, int S>
void alphaRow(bool blendOver, const u8 *src, i64 n, u8 *dst, i64 x0, i64 dx, const u8 *bg)
{
    constexpr int px = (GA ? 2 : 4) * S;
    if (!blendOver) {
        u8 *o = dst + 4 * x0;
        const i64 step = 4 * dx;
        for (i64 i = 0; i < n; ++i, src += px, o += step) {
            const u8 r = src[0], g = GA ? src[0] : src[S], b = GA ? src[0] : src[2 * S];
            const u8 a = GA ? src[S] : src[3 * S];
            o[0] = b;
            o[1] = g;
            o[2] = r;
            o[3] = a;
        }
        return;
    }
    u8 *o = dst + 3 * x0;
    const u8 *b = bg + 3 * x0;
    const i64 step = 3 * dx;
    i64 i = 0;
#ifdef QM_PNG_SSSE3
    if (!GA && S == 1 && dx == 1 && UseSsse3()) {
        i = blendRgba8(src, n, o, b);
        src += px * i;
        o += step * i;
        b += step * i;
    }
#endif
    for (; i < n; ++i, src += px, o += step, b += step) {
        const int r = src[0], g = GA ? src[0] : src[S], bl = GA ? src[0] : src[2 * S];
        const int a = GA ? src[S] : src[3 * S];
        const int na = 255 - a;
        o[0] = u8((bl * a + b[0] * na + 255) >> 8);
        o[1] = u8((g * a + b[1] * na + 255) >> 8);
        o[2] = u8((r * a + b[2] * na + 255) >> 8);
    }
}

// Converts n pixels of one unfiltered stored row (or pass row) to bitmap pixels at columns
// x0, x0 + dx, ... of dst. bg holds the background row (blue, green, red per column) when the
// plan blends.
void convertRow(const Plan &p, const u8 *src, i64 n, u8 *dst, i64 x0, i64 dx, const u8 *bg)
{
    const int d = p.depth;
    switch (p.mode) {
    case Mode::PackedCopy:
        std::memcpy(dst, src, std::size_t((n * d + 7) / 8));
        return;
    case Mode::Index8:
        if (d == 8 && dx == 1) {
            std::memcpy(dst + x0, src, std::size_t(n));
            return;
        }
        for (i64 i = 0; i < n; ++i)
            dst[x0 + i * dx] = u8(sampleAt(src, i, d));
        return;
    case Mode::IndexTrans:
        for (i64 i = 0; i < n; ++i) {
            const i64 x = x0 + i * dx;
            const u8 *c = &p.lut[4 * std::size_t(sampleAt(src, i, d))];
            for (int k = 0; k < 3; ++k)
                dst[3 * x + k] = blend(c[k], bg[3 * x + k], c[3]);
        }
        return;
    case Mode::Rgb: {
        const int s = d == 8 ? 1 : 2;
        u8 *o = dst + 3 * x0;
        const i64 step = 3 * dx;
        i64 i = 0;
#ifdef QM_PNG_SSSE3
        if (dx == 1 && UseSsse3()) {
            i = s == 1 ? swapRgb8(src, n, o) : reduceRgb16(src, n, o);
            src += 3 * s * i;
            o += 3 * i;
        }
#endif
        for (; i < n; ++i, src += 3 * s, o += step) {
            const u8 r = src[0], g = src[s], b = src[2 * s];
            o[0] = b;
            o[1] = g;
            o[2] = r;
        }
        return;
    }
    case Mode::RgbTrans: {
        const int s = d == 8 ? 1 : 2;
        for (i64 i = 0; i < n; ++i, src += 3 * s) {
            const i64 x = x0 + i * dx;
            const u8 r = src[0], g = src[s], b = src[2 * s];
            const bool clear = p.hasKey && r == p.key[0] && g == p.key[1] && b == p.key[2];
            u8 *o = dst + 3 * x;
            if (clear) {
                std::memcpy(o, bg + 3 * x, 3);
            } else {
                o[0] = b;
                o[1] = g;
                o[2] = r;
            }
        }
        return;
    }
    case Mode::GrayAlpha:
    case Mode::Rgba: {
        const bool ga = p.mode == Mode::GrayAlpha;
        if (d == 8)
            ga ? alphaRow<true, 1>(p.blend, src, n, dst, x0, dx, bg)
               : alphaRow<false, 1>(p.blend, src, n, dst, x0, dx, bg);
        else
            ga ? alphaRow<true, 2>(p.blend, src, n, dst, x0, dx, bg)
               : alphaRow<false, 2>(p.blend, src, n, dst, x0, dx, bg);
        return;
    }
    }
}

// Unfilters the stored row src (filter byte first, len bytes after it) into cur against prior
// and converts its n pixels into columns x0, x0 + dx, ... of dst. dst may lie over src as far
// as the stored row is read.
void unfilterAndConvert(const Plan &p, const u8 *src, const u8 *prior, u8 *cur, i64 len, int bpp, i64 n,
                        u8 *dst, i64 x0, i64 dx, const u8 *bg)
{
    const int type = src[0];
#ifdef QM_PNG_SSSE3
    if (p.mode == Mode::Rgba && p.depth == 8 && p.blend && dx == 1 && (type == 3 || type == 4) &&
        UseSsse3() && UseSse41()) {
        const i64 done = unfilterBlendRgba8(type, src + 1, prior, cur, n, dst + 3 * x0, bg + 3 * x0);
        convertRow(p, cur + 4 * done, n - done, dst, x0 + done, 1, bg);
        return;
    }
#endif
    UnfilterRow(type, src + 1, prior, cur, std::size_t(len), bpp);
    convertRow(p, cur, n, dst, x0, dx, bg);
}

// Bytes of one bitmap row that convertRow writes for a full-width stored row.
i64 rowPixelBytes(const Plan &p, i64 width, i64 storedRowBytes)
{
    return p.mode == Mode::PackedCopy ? storedRowBytes - 1 : width * (p.outBits / 8);
}

// Background rows for blending: read from the picture row by row, or one row of a solid colour
// (the own colour, else the bKGD colour).
class Background {
public:
    Background(PictureSurface *picture, int solidColor, i64 width, i64 height, int x, int y)
        : m_picture(picture), m_row(std::size_t(3 * width) + 16), m_width(width), m_x(x), m_y(y)
    {
        // The extra 16 bytes leave room for whole-vector loads at the row's end.
        if (m_picture) {
            m_picture->ensureBackgroundSize(int(width), int(height));
            return;
        }
        const u8 bgr[3] = {u8(solidColor >> 16), u8(solidColor >> 8), u8(solidColor)};
        for (i64 i = 0; i < width; ++i)
            std::memcpy(&m_row[std::size_t(3 * i)], bgr, 3);
    }
    // Blue, green, red of image row y's background.
    const u8 *row(i64 y)
    {
        if (m_picture)
            m_picture->readRow(m_x, int(m_y + y), int(m_width), m_row.data());
        return m_row.data();
    }

private:
    PictureSurface *m_picture;
    std::vector<u8> m_row;
    i64 m_width;
    int m_x, m_y;
};

// The inflated rows, read in order. A stream that ends early is not padded out to the image:
// the rows, or the part of a row, that it did not reach read as zero bytes.
class StoredRows {
public:
    StoredRows(const u8 *data, i64 size, i64 longestRow)
        : m_data(data), m_size(size), m_pad(std::size_t(longestRow))
    {}
    const u8 *at(i64 offset, i64 length)
    {
        if (offset + length <= m_size)
            return m_data + offset;
        std::fill(m_pad.begin(), m_pad.begin() + length, u8(0));
        if (offset < m_size)
            std::memcpy(m_pad.data(), m_data + offset, std::size_t(m_size - offset));
        return m_pad.data();
    }

private:
    const u8 *m_data;
    i64 m_size;
    std::vector<u8> m_pad;
};

// The geometry of one decode.
struct Geometry {
    i64 width, height;
    i64 bits;   // bits per pixel as stored
    i64 stored; // stored row length including the filter byte
    i64 stride; // bitmap row length
    int bpp;    // filter distance
};

} // namespace

#ifdef QM_PNG_SSSE3
#define QM_PNG_CPU_HAS(feature) __builtin_cpu_supports(feature)
#else
#define QM_PNG_CPU_HAS(feature) false
#endif

bool &UseSsse3()
{
    static bool on = QM_PNG_CPU_HAS("ssse3");
    return on;
}

bool &UseSse41()
{
    static bool on = QM_PNG_CPU_HAS("sse4.1");
    return on;
}

struct DecodeAccess {
    static void decode(LoadPNG &s);
    static Plan makePlan(LoadPNG &s);
    static void loadTransparency(LoadPNG &s, Plan &p);
    static PixelBuffer inflate(LoadPNG &s, i64 expected);
    static PixelBuffer decodeRows(LoadPNG &s, const Plan &p, const Geometry &g, PixelBuffer buf,
                                  Background *bg);
    static PixelBuffer decodeAdam7(const Plan &p, const Geometry &g, PixelBuffer buf, Background *bg);
    static void setPalette(LoadPNG &s, const Plan &p);
};

void LoadPNG::DecodeImage() { DecodeAccess::decode(*this); }

void DecodeAccess::decode(LoadPNG &s)
{
    // Told by the colour type alone, so that refused images report it too.
    s.m_haveAlpha = s.m_colorType == 4 || s.m_colorType == 6;
    const i64 W = s.m_width, H = s.m_height;
    // Header values outside the PNG tables describe no image that could be drawn.
    if (W <= 0 || H <= 0 || s.m_interlacing > 1 || !validDepth(s.m_colorType, s.m_bitDepth))
        return;
    // Sizes in 64 bits, checked before any buffer: W and H are below 2^31, so W * H cannot
    // overflow, and below 2^28 pixels neither can the row sizes.
    if (W * H > kMaxBitmapPixels) {
        s.m_refused = true;
        return;
    }
    const i64 bits = BitsPerPixel(s.m_colorType, s.m_bitDepth);
    const i64 L = RowBytes(W, bits);
    const i64 expected = L * H + (s.m_interlacing == 1 ? H : 0);
    if (expected > kMaxInflateSize) {
        s.m_refused = true;
        return;
    }

    Plan p = makePlan(s);
    loadTransparency(s, p);
    PixelBuffer buf = inflate(s, expected);
    const Geometry g{W, H, bits, L, DIBStride(W, p.outBits), BytesPerPixel(bits)};
    std::optional<Background> bg;
    if (p.blend)
        bg.emplace(s.m_background, s.m_ownBkgndColor != 0 ? s.m_ownBkgndColor : s.m_bkgdColor, W, H, s.x_,
                   s.y_);
    Background *bgp = bg ? &*bg : nullptr;
    PixelBuffer out = s.m_interlacing == 1 ? decodeAdam7(p, g, std::move(buf), bgp)
                                           : decodeRows(s, p, g, std::move(buf), bgp);

    s.m_depthOverride = p.mode == Mode::PackedCopy ? 0 : p.outBits;
    setPalette(s, p);
    CBitmap::AdoptTopDownRows(p.outBits, std::move(out), int(W), int(H), p.topDownHeader, 0);
    if (s.m_picBox)
        s.m_picBox->drawCurrentBitmap(int(W), int(H), s.x_, s.y_, s.m_setToBG);
}

// The bitmap an image becomes, by colour type, depth, interlacing and the options; gray images
// load their ramp here, in the order the bitmap module's tables see it.
Plan DecodeAccess::makePlan(LoadPNG &s)
{
    const int ct = s.m_colorType, d = s.m_bitDepth;
    const bool interlaced = s.m_interlacing == 1;
    const bool trans = s.m_haveTransparence && s.m_setTrans;
    Plan p;
    p.depth = d;
    if (ct == 0 || ct == 3) {
        if (trans) {
            p.mode = Mode::IndexTrans;
            p.outBits = 24;
            p.blend = true;
            p.topDownHeader = false;
        } else if (!interlaced && (d == 1 || d == 4 || d == 8)) {
            p.mode = Mode::PackedCopy;
            p.outBits = d;
        } else {
            p.mode = Mode::Index8;
            p.outBits = 8;
        }
    } else if (ct == 2) {
        p.mode = trans ? Mode::RgbTrans : Mode::Rgb;
        p.outBits = 24;
        p.blend = trans;
        p.topDownHeader = !trans;
    } else {
        p.mode = ct == 4 ? Mode::GrayAlpha : Mode::Rgba;
        p.blend = s.m_setAlpha;
        p.outBits = p.blend ? 24 : 32;
        p.topDownHeader = false;
    }
    if (ct == 0)
        CBitmap::MakeGrayPalette(d == 16 ? 8 : d, interlaced && d != 2 && d != 16);
    return p;
}

// Colours and alphas of the sample values for indexed transparency; the key colour for RGB.
void DecodeAccess::loadTransparency(LoadPNG &s, Plan &p)
{
    const int d = s.m_bitDepth;
    if (p.mode == Mode::IndexTrans) {
        if (s.m_colorType == 0) {
            // A gray image gets a palette of its ramp and an opaque table with one clear level:
            // byte 1 of the stored level for depths up to 8, the high byte for 16 bits (the
            // level its reduced samples have).
            s.m_palette = CBitmap::MakeGrayPalette(d, false);
            const std::size_t levels = s.m_palette.size() / 3;
            const auto &t = s.m_transparency;
            const std::size_t keyByte = d == 16 ? 0 : 1;
            std::vector<u8> table(levels, 255);
            if (t.size() > keyByte && t[keyByte] < levels)
                table[t[keyByte]] = 0;
            s.m_transparency = std::move(table);
        }
        for (std::size_t v = 0; v < 256; ++v) {
            u8 *e = &p.lut[4 * v];
            if (3 * v + 2 < s.m_palette.size()) { // no entry: black
                e[0] = s.m_palette[3 * v + 2];
                e[1] = s.m_palette[3 * v + 1];
                e[2] = s.m_palette[3 * v];
            }
            e[3] = v < s.m_transparency.size() ? s.m_transparency[v] : 255;
        }
    }
    if (p.mode == Mode::RgbTrans && s.m_transparency.size() >= 6) {
        // 8 bits: the low bytes of the stored samples; 16 bits: the high bytes, which is what
        // the reduced samples are compared with.
        const std::size_t o = d == 16 ? 0 : 1;
        for (std::size_t k = 0; k < 3; ++k)
            p.key[k] = s.m_transparency[2 * k + o];
        p.hasKey = true;
    }
}

// The image data after its 2-byte zlib header, inflated straight from the chunks when the
// compression method is 0 (the status is not consulted); the file's bytes are released once
// they are read.
PixelBuffer DecodeAccess::inflate(LoadPNG &s, i64 expected)
{
    std::vector<std::span<const u8>> pieces;
    std::size_t skip = 2;
    for (std::span<const u8> chunk : s.m_imageData) {
        const std::size_t drop = std::min(skip, chunk.size());
        skip -= drop;
        if (chunk.size() > drop)
            pieces.push_back(chunk.subspan(drop));
    }
    PixelBuffer buf;
    if (s.m_compression == 0) {
        s.m_inflater.Inflate(std::span<const std::span<const u8>>(pieces), std::size_t(expected), false, buf);
    } else {
        for (std::span<const u8> piece : pieces)
            buf.insert(buf.end(), piece.begin(), piece.end());
    }
    s.m_imageData.clear();
    PixelBuffer().swap(s.m_file);
    return buf;
}

// Stored rows one after another: each is unfiltered into a row buffer and converted into its
// bitmap row, over the inflated data itself when bitmap rows are no longer than stored rows.
PixelBuffer DecodeAccess::decodeRows(LoadPNG &s, const Plan &p, const Geometry &g, PixelBuffer buf,
                                     Background *bg)
{
    const i64 W = g.width, H = g.height, L = g.stored, S = g.stride;
    const i64 extra = std::max<i64>(i64(buf.size()) - H * L, 0);
    const bool inPlace = S <= L && i64(buf.size()) >= H * L;
    PixelBuffer out;
    if (inPlace)
        out = std::move(buf);
    else
        out.assign(std::size_t(S * H), 0);
    StoredRows in(inPlace ? out.data() : buf.data(), inPlace ? H * L : i64(buf.size()), L);
    // Alpha images are turned over as whole buffers, so bytes that the stream held beyond the
    // image become whole zero rows at the bottom when they fill a row of 32-bit pixels; the
    // image then starts that many rows lower in the buffer and loses its top rows.
    i64 shift = 0;
    if (s.m_colorType == 4 || s.m_colorType == 6) {
        const bool eight = s.m_bitDepth == 8;
        const i64 grown =
            s.m_colorType == 6 ? (eight ? extra : extra / 2) : (eight ? 2 * extra : 2 * (extra / 2));
        shift = std::min(grown / (4 * W), H);
    }
    std::vector<u8> rows(std::size_t(2 * L)); // current and prior row, zero to start
    u8 *cur = rows.data(), *prior = rows.data() + L;
    const i64 written = rowPixelBytes(p, W, L);
    for (i64 r = 0; r < H; ++r) {
        const u8 *src = in.at(r * L, L);
        if (const i64 y = r - shift; y >= 0) {
            u8 *dst = out.data() + y * S;
            unfilterAndConvert(p, src, prior, cur, L - 1, g.bpp, W, dst, 0, 1, bg ? bg->row(y) : nullptr);
            if (inPlace)
                std::memset(dst + written, 0, std::size_t(S - written));
        } else {
            UnfilterRow(src[0], src + 1, prior, cur, std::size_t(L - 1), g.bpp);
        }
        std::swap(cur, prior);
    }
    for (i64 y = H - shift; y < H; ++y) {
        u8 *dst = out.data() + y * S;
        std::memset(dst, 0, std::size_t(S));
        if (bg)
            std::memcpy(dst, bg->row(y), std::size_t(3 * W));
    }
    out.resize(std::size_t(S * H));
    return out;
}

// The seven passes in order, each row unfiltered against the previous row of its pass and its
// pixels converted straight into their columns of the bitmap.
PixelBuffer DecodeAccess::decodeAdam7(const Plan &p, const Geometry &g, PixelBuffer buf, Background *bg)
{
    const i64 W = g.width, H = g.height, S = g.stride;
    StoredRows in(buf.data(), i64(buf.size()), g.stored);
    // Every pixel lies in one pass and is written there (rows past a short stream's end
    // decode as zero bytes), so only the row padding needs clearing.
    PixelBuffer out(std::size_t(S * H));
    const i64 written = rowPixelBytes(p, W, g.stored);
    for (i64 y = 0; y < H; ++y)
        std::memset(out.data() + y * S + written, 0, std::size_t(S - written));
    std::vector<u8> rows(std::size_t(2 * g.stored));
    u8 *cur = rows.data(), *prior = rows.data() + g.stored;
    i64 at = 0;
    for (const Adam7Pass &pass : kAdam7) {
        const i64 len = PassRowBytes(W, g.bits, pass);
        if (len <= 0)
            continue;
        std::memset(prior, 0, std::size_t(len));
        const i64 n = PassWidth(W, pass), passRows = PassRows(H, pass);
        for (i64 j = 0; j < passRows; ++j, at += len + 1) {
            const u8 *src = in.at(at, len + 1);
            const i64 y = pass.y0 + j * pass.dy;
            unfilterAndConvert(p, src, prior, cur, len, g.bpp, n, out.data() + y * S, pass.x0, pass.dx,
                               bg ? bg->row(y) : nullptr);
            std::swap(cur, prior);
        }
    }
    return out;
}

// The colour table of a 1-, 4- or 8-bit palette bitmap; gray ones have their ramp already.
void DecodeAccess::setPalette(LoadPNG &s, const Plan &p)
{
    if (p.outBits == 1) {
        if (s.m_colorType == 3)
            CBitmap::SetPalette1Bit(s.m_palette);
        else
            CBitmap::SetMonochromePalette(1);
    } else if (p.outBits == 4 && s.m_colorType == 3) {
        CBitmap::SetPalette4Bit(s.m_palette);
    } else if (p.outBits == 8 && s.m_colorType == 3) {
        CBitmap::SetPalette8Bit(s.m_palette);
    }
}

} // namespace png
