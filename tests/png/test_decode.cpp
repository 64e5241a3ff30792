// The fast decode pipeline against the plain transcription of its steps, on generated images
// of every colour type, depth and interlacing; and the small cases that pin its arithmetic.
#include "oracle.h"
#include "png_builder.h"

#include "png/bitmap.h"
#include "png/cpu_paths.h"
#include "png/geometry.h"
#include "png/png_reader.h"
#include "png/unfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

using pngtest::Bytes;
using namespace png;

namespace {

// Sets every colour table of the bitmap module and of the oracle to the same known pattern,
// since entries an image does not write keep what an earlier image left.
void resetTables(oracle::Tables &t)
{
    // Every entry is distinct, because 7 is odd and i * 7 + 3 modulo 256 repeats no value over 256
    // steps. The two fixed bytes differ per table (1 and 2, 3 and 4, 5 and 6), so an entry taken
    // from the wrong table or index shows up in the comparison.
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint8_t v = std::uint8_t(i * 7 + 3);
        CBitmap::BitmapInfo8.bmiColors[i] = {v, 1, 2, 0};
        t.t8[i] = {v, 1, 2, 0};
        if (i < 16) {
            CBitmap::BitmapInfo4.bmiColors[i] = {v, 3, 4, 0};
            t.t4[i] = {v, 3, 4, 0};
        }
        if (i < 2) {
            CBitmap::BitmapInfo1.bmiColors[i] = {v, 5, 6, 0};
            t.t1[i] = {v, 5, 6, 0};
        }
    }
}

// Stored bytes of an image: per row (or pass row) a filter type and data bytes.
Bytes makeRaw(std::mt19937 &rng, int w, int h, int bits, bool interlaced, bool plain)
{
    // filt draws an index into types, not a filter number. Type 7 lies outside PNG's 0 to 4 and
    // checks that such a row passes through unchanged.
    std::uniform_int_distribution<int> byte(0, 255), filt(0, 5), small(0, 3);
    const int types[6] = {0, 1, 2, 3, 4, 7};
    auto row = [&](Bytes &raw, std::int64_t len) {
        // Plain rows use filter 0 and the byte values 0, 10, 20 and 30, so the stored bytes are
        // the samples themselves and often hit the transparent keys built around 10, 20 and 30.
        raw.push_back(std::uint8_t(plain ? 0 : types[filt(rng)]));
        for (std::int64_t i = 0; i < len; ++i)
            raw.push_back(std::uint8_t(plain ? small(rng) * 10 : byte(rng)));
    };
    Bytes raw;
    // RowBytes counts the filter byte and PassRowBytes does not, hence the - 1 here and none in
    // the interlaced branch.
    if (!interlaced) {
        for (int y = 0; y < h; ++y)
            row(raw, RowBytes(w, bits) - 1);
        return raw;
    }
    // A pass without columns stores nothing, not even filter bytes. At width 4, pass 2 starts at
    // the fifth column, so its length is 0 and the pass is skipped.
    for (const Adam7Pass &p : kAdam7) {
        const std::int64_t len = PassRowBytes(w, bits, p);
        if (len > 0)
            for (std::int64_t j = 0; j < PassRows(h, p); ++j)
                row(raw, len);
    }
    return raw;
}

// One decode to check. trns puts a tRNS chunk in the file, while setTrans and setAlpha are the
// loader's switches, so a chunk can be present with its use turned off. ownColor 0 means no own
// background.
struct Case {
    int w, h, depth, ct, interlace;
    bool trns, setTrans, setAlpha, plain;
    int ownColor;
    int stream;  // 0 exact, 1 extra bytes after the image, 2 truncated
    unsigned seed;
};

std::string describe(const Case &c)
{
    return "w" + std::to_string(c.w) + " h" + std::to_string(c.h) + " d" + std::to_string(c.depth) + " ct" +
           std::to_string(c.ct) + " i" + std::to_string(c.interlace) + " trns" + std::to_string(c.trns) + "/" +
           std::to_string(c.setTrans) + " alpha" + std::to_string(c.setAlpha) + " plain" + std::to_string(c.plain) +
           " stream" + std::to_string(c.stream) + " seed" + std::to_string(c.seed);
}

// Builds a PNG from the case, decodes it with LoadPNG, gives the same inputs to the oracle and
// compares depth, header, rows and colour table. The ASSERT macros leave just this function, so
// the caller has to check for a fatal failure itself.
void runCase(const Case &c)
{
    SCOPED_TRACE(describe(c));
    std::mt19937 rng(c.seed);
    const std::int64_t bits = BitsPerPixel(c.ct, c.depth);
    Bytes raw = makeRaw(rng, c.w, c.h, int(bits), c.interlace, c.plain);
    // Size from which the output limit further down is measured. For interlaced images it is a
    // formula, not the sum of the pass rows: 1 x 1 at 24 bits gives 4 + 1 = 5, though its single
    // pass row stores 4 bytes.
    const std::int64_t expected = RowBytes(c.w, bits) * c.h + (c.interlace ? c.h : 0);
    // Between 1 and 160 extra bytes fall on both sides of the limit of 101, so some cases are
    // trimmed and others are not.
    if (c.stream == 1)
        raw.resize(raw.size() + std::size_t(std::uniform_int_distribution<int>(1, 160)(rng)), 0);
    // Halving may leave a row cut in the middle: a 1 x 1 gray image of 8 bits keeps its filter
    // byte and loses its pixel.
    if (c.stream == 2)
        raw.resize(raw.size() / 2);

    Bytes palette, trns;
    std::vector<std::pair<std::string, Bytes>> extra;
    if (c.ct == 3) {
        // The palette may be shorter than the depth allows, so pixels can refer to entries the
        // file does not define. Those show what the table held before, which is why the tables are
        // reset to a known pattern.
        const int entries = std::uniform_int_distribution<int>(1, 1 << c.depth)(rng);
        for (int i = 0; i < 3 * entries; ++i)
            palette.push_back(std::uint8_t(rng()));
        if (rng() % 4 == 0)
            palette.push_back(7);  // an incomplete last entry
        extra.push_back({"PLTE", palette});
    }
    if (c.trns) {
        if (c.ct == 3) {
            // The count is drawn apart from the palette's, so there may be fewer alphas than
            // colours, more of them, or an empty chunk.
            const int n = std::uniform_int_distribution<int>(0, 1 << c.depth)(rng);
            for (int i = 0; i < n; ++i)
                trns.push_back(std::uint8_t(rng()));
        } else if (c.ct == 0) {
            // A gray key is one big-endian 16-bit value. Plain rows get low byte 10, which their
            // samples can match at 8 bits; otherwise the low byte is drawn within the sample
            // range, capped at 256 values for 16-bit images.
            trns = {std::uint8_t(c.depth == 16 ? 10 : 0), std::uint8_t(c.plain ? 10 : rng() % (1 << std::min(c.depth, 8)))};
        } else {
            // Three big-endian 16-bit values for red, green and blue: 10, 20, 30 at 8 bits, and 10
            // * 256 + 0, 20 * 256 + 1, 30 * 256 + 2 at 16 bits.
            trns = {0, 10, 0, 20, 0, 30};
            if (c.depth == 16)
                trns = {10, 0, 20, 1, 30, 2};
        }
        extra.push_back({"tRNS", trns});
    }
    const Bytes file = pngtest::file(pngtest::ihdr(std::uint32_t(c.w), std::uint32_t(c.h), c.depth, c.ct, c.interlace),
                                     pngtest::zlibCompress(raw), extra, 37);

    oracle::Tables tables;
    // Must come before the decode: the module's tables are shared between loaders, and both sides
    // have to start from equal contents.
    resetTables(tables);
    LoadPNG loader;
    loader.SetTrans(c.setTrans);
    loader.SetAlpha(c.setAlpha);
    loader.SetOwnBkgndColor(c.ownColor != 0, c.ownColor);
    // The current bitmap is shared as well. Clearing it keeps the check below from accepting one
    // left by an earlier case.
    CBitmap::CurrentBitmap.reset();
    loader.OpenPNGBytes(file);
    // Streams with extra bytes and truncated ones must decode without an error number too.
    ASSERT_EQ(loader.ErrorNumber(), 0);

    oracle::Input in;
    in.width = c.w;
    in.height = c.h;
    in.depth = c.depth;
    in.colorType = c.ct;
    in.interlace = c.interlace;
    in.palette = palette;
    in.trns = trns;
    // Passed beside the bytes because a tRNS chunk may be present and empty.
    in.haveTrns = c.trns;
    in.setTrans = c.setTrans;
    in.setAlpha = c.setAlpha;
    in.ownColor = c.ownColor;
    // raw already has its extra bytes added or its second half removed, so the oracle starts from
    // what the decoder inflates. With an expected size of 20, 121 bytes stay as they are and 122
    // are cut to 120.
    in.inflated = raw;
    // Output past size + 101 bytes is cut to size + 100; exactly size + 101 comes back whole.
    if (std::int64_t(in.inflated.size()) > expected + 101)
        in.inflated.resize(std::size_t(expected + 100));
    const oracle::Result want = oracle::decode(in, tables);

    EXPECT_EQ(loader.HaveAlpha(), want.haveAlpha);
    ASSERT_TRUE(CBitmap::CurrentBitmap);
    const Bitmap &got = *CBitmap::CurrentBitmap;
    ASSERT_EQ(got.bits, want.bits);
    // The module keeps a separate header for each bit depth, so the one to inspect follows from
    // the depth the oracle arrived at.
    const BitmapInfoHeader &h = want.bits == 1    ? CBitmap::BitmapInfo1.bmiHeader
                                : want.bits == 4  ? CBitmap::BitmapInfo4.bmiHeader
                                : want.bits == 8  ? CBitmap::BitmapInfo8.bmiHeader
                                : want.bits == 24 ? CBitmap::Header24
                                                  : CBitmap::Header32;
    // In a DIB header a negative height marks rows stored from the top down.
    EXPECT_EQ(h.biHeight, want.topDown ? -c.h : c.h);
    EXPECT_EQ(h.biWidth, c.w);
    EXPECT_EQ(h.biBitCount, want.bits);
    const std::size_t stride = std::size_t(DIBStride(c.w, want.bits));
    ASSERT_EQ(got.stride, stride);
    // Guards the memcmp below against reading past the oracle's pixels.
    ASSERT_GE(want.pixels.size(), stride * std::size_t(c.h));
    for (int y = 0; y < c.h; ++y) {
        // row(y) counts from the top of the image, while the oracle's pixels stay in storage
        // order. With four bottom-up rows, y = 0 is compared with stored row 3.
        const int src = want.topDown ? y : c.h - 1 - y;
        // Compares the whole stride, so the padding bytes at the end of a row must agree as well.
        ASSERT_EQ(0, std::memcmp(got.row(y), &want.pixels[std::size_t(src) * stride], stride)) << "row " << y;
    }
    // Deeper bitmaps have no colour table. Here the full table is compared, including entries the
    // image did not set.
    if (want.bits <= 8) {
        const oracle::Quad *t = want.bits == 1 ? tables.t1.data() : want.bits == 4 ? tables.t4.data() : tables.t8.data();
        ASSERT_EQ(got.colors.size(), std::size_t(1) << want.bits);
        for (std::size_t i = 0; i < got.colors.size(); ++i) {
            EXPECT_EQ(got.colors[i].blue, t[i].b) << "entry " << i;
            EXPECT_EQ(got.colors[i].green, t[i].g) << "entry " << i;
            EXPECT_EQ(got.colors[i].red, t[i].r) << "entry " << i;
        }
    }
}

struct Format {
    int ct, depth;
};
// The fifteen pairs of colour type and depth that PNG allows.
const Format kFormats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                           {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

}  // namespace

TEST(DecodeAgainstTranscription, EveryFormatSizeAndOption)
{
    // 4, 8 and 16: bitmap rows exactly as long as the stored ones; 13 and 33: a partial last
    // block after a full one.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {4, 3}, {5, 7}, {8, 5}, {10, 9},
                                         {13, 4}, {16, 6}, {33, 17}, {2, 40}};
    // Each of the 15 * 2 * 10 * 6 = 1800 cases gets its own seed, so its data does not depend on
    // what the others drew.
    unsigned seed = 1;
    for (const Format f : kFormats)
        for (int interlace = 0; interlace < 2; ++interlace)
            for (const auto &[w, h] : sizes)
                for (int variant = 0; variant < 6; ++variant) {
                    Case c{w, h, f.depth, f.ct, interlace, false, false, false, false, 0, 0, seed++};
                    // Variants 1, 3 and 5 carry a tRNS chunk. Types 4 and 6 have an alpha channel,
                    // and PNG forbids the chunk there.
                    c.trns = variant % 2 == 1 && f.ct != 4 && f.ct != 6;
                    // Variant 3 is the one that has the chunk, where the format permits it, but
                    // tells the loader to ignore it.
                    c.setTrans = variant != 3;
                    c.setAlpha = variant >= 2;
                    c.plain = variant == 5 || variant == 1;
                    // The unsigned product wraps and scatters successive seeds over the 24-bit
                    // colours; variant 4 runs without an own background.
                    c.ownColor = variant == 4 ? 0 : int(seed * 2654435761u & 0xFFFFFF);
                    // Variants 0 and 3 are exact, 1 and 4 have extra bytes, 2 and 5 are truncated.
                    c.stream = variant % 3;
                    runCase(c);
                    // A fatal failure in runCase returns from runCase alone; without this check
                    // the loops would carry on.
                    if (HasFatalFailure())
                        return;
                }
}

namespace {
// The bitmap's bytes after decoding file with the given options.
Bytes decodedBytes(const Bytes &file, bool setTrans, bool setAlpha)
{
    // Copies the pixels out, because the next decode replaces the shared bitmap. An empty result
    // means that no bitmap was made.
    LoadPNG loader;
    loader.SetTrans(setTrans);
    loader.SetAlpha(setAlpha);
    loader.SetOwnBkgndColor(true, 0x3080C0);
    CBitmap::CurrentBitmap.reset();
    loader.OpenPNGBytes(file);
    const Bitmap *b = CBitmap::CurrentBitmap.get();
    return b ? Bytes(b->pixels.begin(), b->pixels.begin() + std::ptrdiff_t(b->stride * std::size_t(b->height))) : Bytes{};
}
}  // namespace

TEST(DecodeVectorPaths, MatchThePlainPaths)
{
    // The accessors return references to switches the test sets below. Forcing them on where the
    // CPU lacks the instructions would crash, so the test is skipped first.
    if (!UseSsse3() || !UseSse41())
        GTEST_SKIP() << "the CPU has no SSSE3 or SSE4.1";
    // Puts the switches back on every way out, including a failed ASSERT. Setting both to true is
    // right because the check above found both true.
    struct Restore {
        ~Restore() { UseSsse3() = UseSse41() = true; }
    } restore;
    // Widths around the 4-pixel and 16-byte steps and past several of them; the random rows
    // take every filter type.
    const int widths[] = {1, 5, 6, 7, 8, 9, 17, 31, 64, 67, 130};
    std::mt19937 rng(11);
    for (const Format f : kFormats)
        for (int interlace = 0; interlace < 2; ++interlace)
            for (const int w : widths)
                for (int options = 0; options < 4; ++options) {
                    // Bit 0 of options turns on transparency, both the chunk and the switch, and
                    // bit 1 turns on alpha: options 3 has both.
                    const bool trns = options & 1, alpha = options & 2;
                    SCOPED_TRACE("ct" + std::to_string(f.ct) + " d" + std::to_string(f.depth) + " i" +
                                 std::to_string(interlace) + " w" + std::to_string(w) + " options" +
                                 std::to_string(options));
                    const int h = 9;
                    const Bytes raw = makeRaw(rng, w, h, int(BitsPerPixel(f.ct, f.depth)), interlace, false);
                    std::vector<std::pair<std::string, Bytes>> extra;
                    // A full palette of 2^depth entries: at depth 4 that is 3 << 4 = 48 bytes, or
                    // 16 colours.
                    if (f.ct == 3)
                        extra.push_back({"PLTE", Bytes(3 << f.depth, 0x5A)});
                    if (trns && f.ct != 4 && f.ct != 6)
                        extra.push_back({"tRNS", f.ct == 3 ? Bytes{0, 128, 255} : Bytes{0, 1, 0, 2, 0, 3}});
                    const Bytes file = pngtest::file(
                        pngtest::ihdr(std::uint32_t(w), std::uint32_t(h), f.depth, f.ct, interlace),
                        pngtest::zlibCompress(raw), extra);
                    // The same file is decoded twice, with nothing changed between the runs but
                    // the switches.
                    UseSsse3() = UseSse41() = true;
                    const Bytes vector = decodedBytes(file, trns, alpha);
                    UseSsse3() = UseSse41() = false;
                    const Bytes plain = decodedBytes(file, trns, alpha);
                    // Two failed decodes would both be empty and compare equal, so an empty result
                    // is ruled out first.
                    ASSERT_FALSE(plain.empty());
                    ASSERT_EQ(vector, plain);
                }
}

TEST(Unfilter, FastRowsMatchTheTranscription)
{
    std::mt19937 rng(7);
    // These are the whole-byte pixel sizes of PNG's formats. The lengths include rows shorter than
    // one pixel, such as 3 bytes at bpp 8, where no byte has a left neighbour.
    for (int bpp : {1, 2, 3, 4, 6, 8})
        for (int type : {0, 1, 2, 3, 4, 7})
            for (std::size_t n : {std::size_t(1), std::size_t(3), std::size_t(bpp), std::size_t(47), std::size_t(300)}) {
                Bytes src(n), prior(n), got(n);
                for (auto &b : src)
                    b = std::uint8_t(rng());
                // At least a third of the bytes above are 255 on average, which makes sums beyond
                // one byte frequent.
                for (auto &b : prior)
                    b = std::uint8_t(rng() % 3 == 0 ? 255 : rng());
                UnfilterRow(type, src.data(), prior.data(), got.data(), n, bpp);
                // The transcription, byte by byte.
                Bytes want = src;
                // Runs left to right in place: want[i - bpp] must already be the restored byte,
                // not the filtered one.
                for (std::size_t i = 0; i < n; ++i) {
                    // The first bpp bytes have no pixel to their left, so left and upper-left
                    // count as 0 while the byte above still applies.
                    const int left = i >= std::size_t(bpp) ? want[i - bpp] : 0;
                    const int ul = i >= std::size_t(bpp) ? prior[i - bpp] : 0;
                    int add = 0;
                    if (type == 1) add = left;
                    if (type == 2) add = prior[i];
                    if (type == 3) add = (left + prior[i]) / 2;
                    if (type == 4) add = oracle::Paeth(std::uint8_t(left), prior[i], std::uint8_t(ul));
                    // The sum wraps modulo 256, as PNG filters require. For type 7 no branch above
                    // applies, so add stays 0 and the byte is kept.
                    want[i] = std::uint8_t(want[i] + add);
                }
                ASSERT_EQ(got, want) << "bpp " << bpp << " type " << type << " n " << n;
            }
}

TEST(Unfilter, PaethTiesAndAverageOf255s)
{
    // The predictor takes whichever of a, b and c lies nearest to a + b - c. For 0, 4, 2 that is
    // 2, equal to c; for 6, 0, 4 it is also 2, with b and c both 2 away, and b wins.
    struct {
        std::uint8_t a, b, c, want;
    } rows[] = {
        {10, 10, 5, 10},  // a and b tie: a
        {6, 0, 4, 0},     // b and c tie below a: b
        {0, 4, 2, 2},     // upper-left
        {255, 255, 255, 255},
        {0, 0, 0, 0},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(PaethPredictor(r.a, r.b, r.c), r.want);
        EXPECT_EQ(oracle::Paeth(r.a, r.b, r.c), r.want);
    }
    // Average with left 255 and up 255 adds 255: (255 + 255) \ 2, no overflow.
    const std::uint8_t src[2] = {0, 1}, prior[2] = {255, 255};
    std::uint8_t out[2];
    UnfilterRow(3, src, prior, out, 2, 1);
    EXPECT_EQ(out[0], 127);                   // 0 + 255 \ 2
    // (127 + 255) / 2 = 191, rounded down from 382 / 2 exactly; the left value is the restored
    // 127, not the stored 0.
    EXPECT_EQ(out[1], std::uint8_t(1 + 191));  // left 127, up 255
    const std::uint8_t src2[2] = {255, 0}, prior2[2] = {0, 255};
    UnfilterRow(3, src2, prior2, out, 2, 1);
    // The sum 510 needs more than 8 bits: wrapped to a byte it would be 254 and give 127.
    EXPECT_EQ(out[1], 255);  // left 255 + up 255 halved
}

TEST(Geometry, PassRowBytesAndDIBStride)
{
    // pattern names the pass's columns within each block of eight, counted from 1, for the oracle.
    // Width 33 with "1357" has 17 columns; at 4 bits these take 68 bits, rounded up to 9 bytes.
    struct {
        int width, bits, pass;
        const char *pattern;
        int want;
    } passes[] = {
        {10, 1, 6, "2468", 1}, {10, 8, 6, "2468", 5}, {10, 24, 1, "1", 6}, {4, 8, 2, "5", 0},
        {7, 8, 2, "5", 1},     {5, 8, 2, "5", 1},     {9, 2, 7, "12345678", 3}, {33, 4, 5, "1357", 9},
    };
    for (const auto &p : passes) {
        EXPECT_EQ(oracle::PassRowBytes(p.width, p.bits, p.pattern), p.want) << p.width << " " << p.bits;
        // Passes are numbered from 1 in the table and from 0 in kAdam7.
        EXPECT_EQ(PassRowBytes(p.width, p.bits, kAdam7[p.pass - 1]), p.want) << p.width << " " << p.bits;
    }
    // Rows are padded to whole 32-bit units: 33 pixels of 1 bit need 64 bits, or 8 bytes, and 3
    // pixels of 24 bits grow from 9 bytes to 12.
    struct {
        int width, bits, want;
    } strides[] = {{1, 1, 4}, {33, 1, 8}, {5, 8, 8}, {3, 24, 12}, {4, 24, 12}, {7, 32, 28}, {3, 4, 4}};
    for (const auto &s : strides)
        EXPECT_EQ(DIBStride(s.width, s.bits), s.want);
    // Nine data bytes and the filter byte.
    EXPECT_EQ(RowBytes(3, 24), 10);
    EXPECT_EQ(BytesPerPixel(BitsPerPixel(6, 16)), 8);
    EXPECT_EQ(BytesPerPixel(BitsPerPixel(4, 8)), 2);
    // Less than a byte per pixel still counts as 1, the distance at which the filters look left.
    EXPECT_EQ(BytesPerPixel(BitsPerPixel(0, 4)), 1);
}

namespace {
// Decodes a stored (unfiltered) image given as its rows' data bytes.
const Bitmap *decodeRows(LoadPNG &loader, int w, int h, int depth, int ct, const std::vector<Bytes> &rows,
                         const std::vector<std::pair<std::string, Bytes>> &extra = {})
{
    // Options set on loader beforehand apply to the decode. The returned pointer belongs to
    // CurrentBitmap and is valid until that is reset or replaced, so callers fetch a new one after
    // each decode.
    Bytes raw;
    for (const Bytes &r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    CBitmap::CurrentBitmap.reset();
    loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(w, h, depth, ct), pngtest::zlibCompress(raw), extra));
    return CBitmap::CurrentBitmap.get();
}
}  // namespace

TEST(Conversions, TwoBitRowsExpandToIndices)
{
    LoadPNG loader;
    // Pixels start at the high bits: 0x1B is 00 01 10 11, giving 0, 1, 2, 3, and the top two bits
    // of 0xC0 give the fifth pixel, 3. The row is then padded to 8 bytes.
    const Bitmap *b = decodeRows(loader, 5, 1, 2, 0, {{0x1B, 0xC0}});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bits, 8);
    EXPECT_EQ(Bytes(b->row(0), b->row(0) + 8), (Bytes{0, 1, 2, 3, 3, 0, 0, 0}));
    EXPECT_EQ(oracle::Expand2BitTo8Bit(5, 1, {0x1B, 0xC0}, 3), (Bytes{0, 1, 2, 3, 3, 0, 0, 0}));
    // The 4-entry ramp lands in the 8-bit table.
    EXPECT_EQ(b->colors[3], (RGBQuad{255, 255, 255, 0}));
    EXPECT_EQ(b->colors[1], (RGBQuad{85, 85, 85, 0}));
}

TEST(Transparency, BlendArithmetic)
{
    // The expected values agree with the whole part of (source * alpha + background * (255 -
    // alpha)) / 255: for 200 over 100 at 128 that is 38300 / 255, or 150.
    struct {
        int source, background, alpha, want;
    } rows[] = {
        {200, 100, 128, 150}, {255, 0, 1, 1}, {0, 255, 1, 254}, {255, 255, 128, 255},
        {77, 201, 0, 201},    {77, 201, 255, 77},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.source);
        // A 1 x 1 gray image with alpha over a gray own background, against the worked values.
        LoadPNG loader;
        loader.SetAlpha(true);
        // The multiplication repeats the gray value in the three colour bytes. Background 0 is
        // still an own colour here, since the flag is passed as true.
        loader.SetOwnBkgndColor(true, r.background * 0x010101);
        const Bitmap *b = decodeRows(loader, 1, 1, 8, 4, {{std::uint8_t(r.source), std::uint8_t(r.alpha)}});
        ASSERT_TRUE(b);
        // Blending turns even a gray image into a 24-bit bitmap.
        ASSERT_EQ(b->bits, 24);
        EXPECT_EQ(b->row(0)[0], r.want);
        EXPECT_EQ(b->row(0)[2], r.want);
    }
}

TEST(Transparency, SolidBackgroundsAndKeys)
{
    // Own colour yellow behind an RGB key (10, 20, 30); (10, 20, 31) stays; rows of 16 bytes.
    LoadPNG loader;
    loader.SetTrans(true);
    // Red sits in the low byte of this colour value and green in the next. The bitmap stores blue
    // first, so yellow appears in the rows as 0, 255, 255.
    loader.SetOwnBkgndColor(true, 255 + 256 * 255);
    const Bitmap *b = decodeRows(loader, 5, 1, 8, 2, {{10, 20, 30, 10, 20, 31, 10, 20, 30, 1, 2, 3, 10, 20, 30}},
                                 {{"tRNS", {0, 10, 0, 20, 0, 30}}});
    ASSERT_TRUE(b);
    // Five pixels take 15 bytes; the sixteenth is padding and must be 0.
    EXPECT_EQ(Bytes(b->row(0), b->row(0) + 16), (Bytes{0, 255, 255, 31, 20, 10, 0, 255, 255, 3, 2, 1, 0, 255, 255, 0}));
    EXPECT_EQ(CBitmap::Header24.biHeight, 1);  // blended bitmaps are bottom-up
    // No own colour and no bKGD: transparent shows black. Gray key 40.
    LoadPNG gray;
    gray.SetTrans(true);
    b = decodeRows(gray, 3, 1, 8, 0, {{40, 41, 40}}, {{"tRNS", {0, 40}}});
    ASSERT_TRUE(b);
    EXPECT_EQ(Bytes(b->row(0), b->row(0) + 9), (Bytes{0, 0, 0, 41, 41, 41, 0, 0, 0}));
    // Without an own colour the file's bKGD colour shows; an own colour wins over it.
    struct {
        int own;
        Bytes bkgd;
        Bytes want;
    } backs[] = {
        {0, {0, 0, 0, 128, 0, 255}, {255, 128, 0}},
        {255 + 256 * 255, {0, 0, 0, 128, 0, 255}, {0, 255, 255}},
        {0, {}, {0, 0, 0}},
    };
    for (const auto &r : backs) {
        // A new loader for each row keeps the own colour and bKGD of the previous one out of the
        // result.
        LoadPNG rgb;
        rgb.SetTrans(true);
        rgb.SetOwnBkgndColor(r.own != 0, r.own);
        std::vector<std::pair<std::string, Bytes>> extra = {{"tRNS", {0, 10, 0, 20, 0, 30}}};
        if (!r.bkgd.empty())
            extra.push_back({"bKGD", r.bkgd});
        b = decodeRows(rgb, 2, 1, 8, 2, {{10, 20, 30, 1, 2, 3}}, extra);
        ASSERT_TRUE(b);
        // The first pixel matches the key and takes the background; the second does not and is
        // merely stored in blue, green, red order.
        EXPECT_EQ(Bytes(b->row(0), b->row(0) + 6), (Bytes{r.want[0], r.want[1], r.want[2], 3, 2, 1})) << r.own;
    }
    // With SetTrans off the same file is an 8-bit gray bitmap.
    gray.SetTrans(false);
    b = decodeRows(gray, 3, 1, 8, 0, {{40, 41, 40}}, {{"tRNS", {0, 40}}});
    ASSERT_TRUE(b);
    EXPECT_EQ(b->bits, 8);
    // Turning SetTrans off changes how the image is drawn, not whether the file is reported to
    // have transparency.
    EXPECT_TRUE(gray.HaveTransparence());
}

TEST(BitmapModule, GrayRampsAndPalettes)
{
    // The step between neighbouring grays is 255 / (entries - 1): 255 / 3 = 85 for depth 2 and 255
    // / 15 = 17 for depth 4. Depth 16 shares the 256-entry ramp of depth 8.
    struct {
        int depth;
        bool toEight;
        std::size_t entries;
        int step;
    } ramps[] = {{1, false, 2, 255}, {2, false, 4, 85}, {4, false, 16, 17}, {8, false, 256, 1}, {16, false, 256, 1}};
    for (const auto &r : ramps) {
        const Bytes ramp = CBitmap::MakeGrayPalette(r.depth, r.toEight);
        ASSERT_EQ(ramp.size(), 3 * r.entries);
        EXPECT_EQ(ramp[3 * (r.entries - 1)], 255);
        EXPECT_EQ(ramp[3], r.step);
    }
    // A marker value no ramp would put in entry 1, so a write to the table would be noticed.
    CBitmap::BitmapInfo8.bmiColors[1] = {9, 9, 9, 0};
    CBitmap::MakeGrayPalette(1, false);  // writes no table
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiColors[1], (RGBQuad{9, 9, 9, 0}));
    CBitmap::MakeGrayPalette(1, true);
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiColors[1], (RGBQuad{255, 255, 255, 0}));
    CBitmap::MakeGrayPalette(4, true);
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiColors[15], (RGBQuad{255, 255, 255, 0}));
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiColors[1], (RGBQuad{17, 17, 17, 0}));

    CBitmap::SetPalette1Bit(Bytes{1, 2, 3, 4, 5, 6});
    // Palette bytes come as red, green, blue and RGBQuad holds blue first, so 4, 5, 6 reads as 6,
    // 5, 4.
    EXPECT_EQ(CBitmap::BitmapInfo1.bmiColors[1], (RGBQuad{6, 5, 4, 0}));
    // One colour is too few for a two-entry table, which becomes black and white instead.
    CBitmap::SetPalette1Bit(Bytes{1, 2, 3});
    EXPECT_EQ(CBitmap::BitmapInfo1.bmiColors[0], (RGBQuad{0, 0, 0, 0}));
    EXPECT_EQ(CBitmap::BitmapInfo1.bmiColors[1], (RGBQuad{255, 255, 255, 0}));
    CBitmap::SetMonochromePalette(0);
    EXPECT_EQ(CBitmap::BitmapInfo1.bmiColors[0], (RGBQuad{255, 255, 255, 0}));
    CBitmap::SetMonochromePalette(5);
    EXPECT_EQ(CBitmap::BitmapInfo1.bmiColors[0], (RGBQuad{0, 0, 0, 0}));
    // Fifteen bytes make five colours, entries 0 to 4; entry 5, the first beyond them, must be
    // black.
    Bytes five(15, 200);
    CBitmap::SetPalette4Bit(five);
    EXPECT_EQ(CBitmap::BitmapInfo4.bmiColors[4], (RGBQuad{200, 200, 200, 0}));
    EXPECT_EQ(CBitmap::BitmapInfo4.bmiColors[5], (RGBQuad{0, 0, 0, 0}));
    // 300 colours for a table of 256. Byte 3 * 255 is the red of the last entry that fits.
    Bytes many(900, 1);
    many[3 * 255] = 77;
    CBitmap::SetPalette8Bit(many);
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiColors[255].red, 77);
}

TEST(BitmapModule, BuildersHeadersAndTwips)
{
    // Five 8-bit pixels pad to 8 bytes a row, so two rows need the 16 bytes given.
    CBitmap::CreateDIB8(Bytes(8 * 2, 0), 5, 2, true, 0);
    ASSERT_TRUE(CBitmap::CurrentBitmap);
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiHeader.biHeight, -2);
    EXPECT_EQ(CBitmap::BitmapInfo8.bmiHeader.biSize, 40u);
    // Bottom-up rows end up top row first in the bitmap.
    CBitmap::CreateTrueColorDIB(Bytes{1, 1, 1, 0, 2, 2, 2, 0}, 1, 2, false, 1);
    ASSERT_TRUE(CBitmap::CurrentBitmap);
    EXPECT_EQ(CBitmap::CurrentBitmap->row(0)[0], 2);
    EXPECT_EQ(CBitmap::Header24.biHeight, 2);
    CBitmap::CreateTrueColorDIB(Bytes(4, 0), 1, 1, true, 2);  // no such mode: nothing changes
    EXPECT_EQ(CBitmap::CurrentBitmap->row(0)[0], 2);
    // Even a single 1-bit pixel needs a padded row of 4 bytes; with 3 the builder clears the
    // current bitmap instead of keeping the old one.
    CBitmap::CreateDIB1(Bytes(3, 0), 1, 1, true, 0);  // rows missing: no bitmap
    EXPECT_FALSE(CBitmap::CurrentBitmap);

    EXPECT_EQ(CBitmap::PixelsToTwips(481, 273, 15), std::make_pair(7215, 4095));
    EXPECT_EQ(CBitmap::TwipsToPixels(7215, 4095, 15), std::make_pair(481, 273));
    // Halves round to the even number: 18 / 12 = 1.5 becomes 2, 6 / 12 = 0.5 becomes 0 and 30 / 12
    // = 2.5 becomes 2.
    struct {
        int twips, want;
    } halves[] = {{18, 2}, {6, 0}, {30, 2}, {42, 4}, {13, 1}};
    for (const auto &h : halves)
        EXPECT_EQ(CBitmap::TwipsToPixels(h.twips, 0, 12).first, h.want) << h.twips;
    EXPECT_EQ(CBitmap::PixelsToTwips(2, 2, 14.5).first, 28);  // 14.5 twips a pixel count as 14
    // An image wider than 2^31 / 15 pixels is cut to the 32-bit range, not wrapped.
    EXPECT_EQ(CBitmap::PixelsToTwips(150000000, 1, 15), std::make_pair(INT32_MAX, 15));

    // A blending background grows to the image at the unrounded twips a pixel, + 100.
    struct {
        // A box already wide enough keeps its size. Otherwise 100 is added to the twips needed: 4
        // * 15 + 100 = 160. 150000000 pixels at 15 need 2250000000 twips, beyond 32 bits, so the
        // result stops at INT32_MAX.
        std::int32_t current;
        std::int64_t pixels;
        double tpp;
        std::int32_t want;
    } backgrounds[] = {
        {0, 4, 15, 160},       {60, 4, 15, 60},
        {57, 4, 14.4, 157},    // 57.6 twips needed: 14 twips a pixel would keep 57
        {58, 4, 14.4, 58},
        {0, 150000000, 15, INT32_MAX}, {INT32_MAX, 150000000, 15, INT32_MAX},
    };
    for (const auto &r : backgrounds)
        EXPECT_EQ(BackgroundTwips(r.current, r.pixels, r.tpp), r.want) << r.current << " " << r.pixels;
}
