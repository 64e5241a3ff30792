// The reader's chunk loop and properties: ErrorNumber, text, time, gamma, background colour,
// and the images it refuses before allocating anything.
#include "png_builder.h"

#include "png/bitmap.h"
#include "png/png_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

using pngtest::Bytes;
using png::LoadPNG;

namespace {

Bytes tinyGray() { return pngtest::zlibCompress({0, 0x80}); }  // one 8-bit gray pixel

// The pixel data stays the same two bytes whatever depth and ct say. That may be too short, as a
// 16-bit RGB row needs 7 with its filter byte, so such files serve to check properties, not
// pixels.
Bytes withChunks(const std::vector<std::pair<std::string, Bytes>> &extra, int depth = 8, int ct = 0)
{
    return pngtest::file(pngtest::ihdr(1, 1, depth, ct), tinyGray(), extra);
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

}  // namespace

TEST(Chunks, ErrorNumbers)
{
    Bytes good = withChunks({});
    Bytes wrongFirst = good;
    wrongFirst[0] = 0x89 ^ 1;
    Bytes onlyHeaderAndEnd = pngtest::signature();
    pngtest::chunk(onlyHeaderAndEnd, "IHDR", pngtest::ihdr(1, 1, 8, 0));
    pngtest::chunk(onlyHeaderAndEnd, "IEND", {});
    // An IEND chunk is 12 bytes long: length, type and CRC of 4 each, and no data. Cutting 12
    // removes it whole, cutting 4 leaves its length and type.
    Bytes cutBeforeEnd(good.begin(), good.end() - 12);  // no IEND
    Bytes cutInsideEnd(good.begin(), good.end() - 4);   // IEND without its CRC: data reaches the end
    Bytes hugeLength = pngtest::signature();
    // The top bit is set, so the length is negative when read as a signed 32-bit number, and far
    // beyond the end of the file when read as unsigned.
    pngtest::put32(hugeLength, 0x80000000u);
    hugeLength.insert(hugeLength.end(), {'t', 'E', 'X', 't', 0, 0, 0, 0});
    struct {
        const char *name;
        Bytes file;
        int want;
    } rows[] = {
        {"good", good, 0},
        {"only the signature", pngtest::signature(), 3},
        {"wrong first byte", wrongFirst, 1},
        {"empty", {}, 1},
        {"IHDR and IEND", onlyHeaderAndEnd, 4},
        {"no IEND", cutBeforeEnd, 3},
        {"IEND without CRC", cutInsideEnd, 3},
        {"length of 2^31", hugeLength, 3},
    };
    for (const auto &r : rows) {
        LoadPNG loader;
        // CurrentBitmap is static and outlives the loader. Without the reset, a row that builds
        // nothing would find the bitmap of the row before it.
        png::CBitmap::CurrentBitmap.reset();
        // The call returns 0 for the damaged files as well; what went wrong shows in ErrorNumber.
        EXPECT_EQ(loader.OpenPNGBytes(r.file), 0);
        EXPECT_EQ(loader.ErrorNumber(), r.want) << r.name;
        EXPECT_EQ(png::CBitmap::CurrentBitmap != nullptr, r.want == 0) << r.name;
    }
}

TEST(Chunks, FilesThatCannotBeOpened)
{
    LoadPNG loader;
    loader.OpenPNG("/nonexistent/file.png");
    EXPECT_EQ(loader.ErrorNumber(), 1);
    loader.OpenPNG(std::filesystem::temp_directory_path().string());  // a folder
    EXPECT_EQ(loader.ErrorNumber(), 1);
    const auto path = std::filesystem::temp_directory_path() / "qm_chunks_test.png";
    // The explicit length of 7 keeps the NUL between keyword and text, where a plain literal would
    // end. Text() is expected to add one more NUL after the chunk, hence the 8 below.
    const Bytes f = withChunks({{"tEXt", text(std::string("Title\0A", 7))}});
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the reader opens it. The loader is the one that failed twice above, and its error
    // number has to return to 0.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(f.data()), std::streamsize(f.size()));
    loader.OpenPNG(path.string());
    EXPECT_EQ(loader.ErrorNumber(), 0);
    EXPECT_EQ(loader.Text(), std::string("Title\0A\0", 8));
    std::filesystem::remove(path);
}

TEST(Chunks, TextTimeGammaAndReset)
{
    // The three NULs in the middle would expose a reader that takes the unpacked text for a C
    // string and drops "end".
    const Bytes z = pngtest::zlibCompress(text(std::string(50, 'z') + std::string(3, '\0') + "end"));
    Bytes ztxt = text("Comment");
    // The first 0 ends the keyword, the second is the compression method.
    ztxt.insert(ztxt.end(), {0, 0});
    ztxt.insert(ztxt.end(), z.begin(), z.end());
    LoadPNG loader;
    // The tIME bytes 0x07, 0xD4 make the year 2004, followed by month 3 and day 5, which ModiTime
    // gives day first. gAMA holds 0xB18F = 45455 hundred-thousandths, so 0.45455. The empty IDAT
    // ahead of the real one must not disturb decoding.
    loader.OpenPNGBytes(withChunks({{"tEXt", text(std::string("Title\0A", 7))},
                                    {"tEXt", text(std::string("Author\0B", 8))},
                                    {"zTXt", ztxt},
                                    {"tIME", {0x07, 0xD4, 3, 5, 13, 7, 9}},
                                    {"gAMA", {0, 0, 0xB1, 0x8F}},
                                    {"IDAT", {}}}));
    EXPECT_EQ(loader.ErrorNumber(), 0);
    EXPECT_EQ(loader.Text(), std::string("Title\0A\0Author\0B\0", 17));
    EXPECT_EQ(loader.zText(), std::string("Comment\0", 8) + std::string(50, 'z') + std::string(3, '\0') + "end" +
                                  std::string(1, '\0'));
    EXPECT_EQ(loader.ModiTime(), "05.03.2004 13:07:09");
    EXPECT_DOUBLE_EQ(loader.gama(), 0.45455);

    // A failed file leaves nothing of the earlier one; a good one after it reads cleanly.
    loader.OpenPNGBytes(pngtest::signature());
    EXPECT_EQ(loader.ErrorNumber(), 3);
    EXPECT_EQ(loader.Text(), "");
    EXPECT_EQ(loader.zText(), "");
    EXPECT_EQ(loader.ModiTime(), "");
    EXPECT_EQ(loader.gama(), 0.0);
    loader.OpenPNGBytes(withChunks({}));
    EXPECT_EQ(loader.ErrorNumber(), 0);
    EXPECT_FALSE(loader.HasBKGDChunk());
}

TEST(Chunks, CompressedTextIsCappedAtItsPrediction)
{
    // 1 MB of zeros packs into about a kilobyte; the text stops at 12 x (bytes - 1) + 100.
    const Bytes z = pngtest::zlibCompress(Bytes(1 << 20, 'a'), 9);
    Bytes ztxt = {'k', 0, 0};
    ztxt.insert(ztxt.end(), z.begin(), z.end());
    LoadPNG loader;
    loader.OpenPNGBytes(withChunks({{"zTXt", ztxt}}));
    // The two bytes of zlib header do not count towards the prediction.
    const std::size_t packed = z.size() - 2;
    // Keyword and NUL make 2, and the closing NUL 1. With 1000 packed bytes the text would stop at
    // 12 * 999 + 100 = 12088, for 12091 in all.
    EXPECT_EQ(loader.zText().size(), 2 + 12 * (packed - 1) + 100 + 1);
    // Without NUL or compressed bytes nothing is read past the chunk.
    loader.OpenPNGBytes(withChunks({{"zTXt", text("keyword")}, {"zTXt", {0}}}));
    // Both chunks still add a NUL after the keyword and one after the empty text: 7 + 2 for the
    // first, 0 + 2 for the second.
    EXPECT_EQ(loader.zText(), std::string("keyword\0\0\0\0", 11));
}

TEST(Chunks, BackgroundColours)
{
    // Colours are packed with red in the low byte, and RGB samples take two bytes each. At depth 8
    // a sample of 300 (1, 44) is clamped to 255, while 0x8000, negative as a signed 16-bit number,
    // gives 0. 16-bit RGB keeps the high byte, so 0x8000 gives 128, but 16-bit gray takes the
    // value itself: 200 stays 200 and 1000 gives 0. Two-bit gray is scaled by 85, so 2 becomes
    // 170, and 4 is out of range.
    struct {
        const char *name;
        int depth, ct;
        Bytes bkgd, plte;
        int want;
    } rows[] = {
        {"8-bit RGB", 8, 2, {0, 0, 0, 128, 0, 255}, {}, 0 + 256 * 128 + 65536 * 255},
        {"16-bit RGB", 16, 2, {0xFF, 0xFF, 0, 0, 0x80, 0}, {}, 255 + 65536 * 128},
        {"8-bit RGB above 255", 8, 2, {0, 0, 1, 44, 0, 0}, {}, 255 * 256},
        {"8-bit RGB above 32767", 8, 2, {0x80, 0, 0, 0, 0, 0}, {}, 0},
        {"16-bit gray 1000", 16, 0, {0x03, 0xE8}, {}, 0},
        {"16-bit gray 200", 16, 0, {0, 200}, {}, 200 * 0x010101},
        {"2-bit gray 2", 2, 0, {0, 2}, {}, 170 * 0x010101},
        {"2-bit gray 4", 2, 0, {0, 4}, {}, 0},
        {"palette index 1", 8, 3, {1}, {1, 2, 3, 4, 5, 6}, 4 + 256 * 5 + 65536 * 6},
        {"palette index 5 of 4", 8, 3, {5}, Bytes(12, 9), 0},
        {"wrong size", 8, 2, {0, 1}, {}, 0},
    };
    for (const auto &r : rows) {
        std::vector<std::pair<std::string, Bytes>> extra;
        // The palette goes in ahead of bKGD, whose index refers to it.
        if (!r.plte.empty())
            extra.push_back({"PLTE", r.plte});
        extra.push_back({"bKGD", r.bkgd});
        LoadPNG loader;
        loader.OpenPNGBytes(withChunks(extra, r.depth, r.ct));
        // The flag reports that the chunk was there, even in rows where its content is unusable
        // and the colour is 0.
        EXPECT_TRUE(loader.HasBKGDChunk()) << r.name;
        EXPECT_EQ(loader.BkgdColor(), r.want) << r.name;
    }
    // Under a colour type outside the table a bKGD chunk leaves the colour an earlier one gave.
    LoadPNG loader;
    // The second IHDR switches the colour type to 7 midway, so the last bKGD meets a type without
    // a rule and the colour of the first one has to survive.
    loader.OpenPNGBytes(withChunks(
        {{"bKGD", {0, 0, 0, 128, 0, 255}}, {"IHDR", pngtest::ihdr(1, 1, 8, 7)}, {"bKGD", {0, 0}}}, 8, 2));
    EXPECT_EQ(loader.ColorType(), 7);
    EXPECT_EQ(loader.BkgdColor(), 256 * 128 + 65536 * 255);
}

TEST(Chunks, HugeImagesAreRefusedBeforeAnyBuffer)
{
    // Each row is too large or invalid in its own way. 2^28 pixels of 8 bytes make 2^31, one more
    // than a signed 32-bit int can hold, and 0xFFFFFFFF reads as width -1.
    struct {
        std::uint32_t w, h;
        int depth, ct;
    } rows[] = {
        {20000, 20000, 8, 0},      // 4 x 10^8 pixels
        {1u << 28, 1, 16, 6},      // few pixels, but 2 GiB of rows
        {0x7FFFFFFF, 0x7FFFFFFF, 8, 2},
        {0xFFFFFFFF, 1, 8, 0},     // negative width
        {30000, 30000, 8, 4},      // gray with alpha
    };
    for (const auto &r : rows) {
        LoadPNG loader;
        png::CBitmap::CurrentBitmap.reset();
        loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(r.w, r.h, r.depth, r.ct), tinyGray()));
        // A refusal is not a file error: the number stays 0 and the missing bitmap is the sign.
        // HaveAlpha still follows the colour type, 4 or 6.
        EXPECT_EQ(loader.ErrorNumber(), 0);
        EXPECT_FALSE(png::CBitmap::CurrentBitmap);
        EXPECT_EQ(loader.HaveAlpha(), r.ct == 4 || r.ct == 6) << r.w;
    }
    LoadPNG loader;
    loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(20000, 20000, 8, 0), tinyGray()));
    EXPECT_TRUE(loader.Refused());
}

TEST(Chunks, PaletteImageWithoutPaletteIsDrawnBlack)
{
    for (int depth : {1, 4, 8}) {
        png::CBitmap::CurrentBitmap.reset();
        // These tables are static, so colours left from an earlier image could leak into this one.
        // Filling them with 9 makes such a leak visible in the checks below.
        png::CBitmap::BitmapInfo4.bmiColors.fill({9, 9, 9, 0});
        png::CBitmap::BitmapInfo8.bmiColors.fill({9, 9, 9, 0});
        LoadPNG loader;
        // After the filter byte, 0x80 gives the single pixel the index 1, 8 or 128 at depth 1, 4
        // or 8.
        loader.OpenPNGBytes(pngtest::file(pngtest::ihdr(1, 1, depth, 3), pngtest::zlibCompress({0, 0x80})));
        ASSERT_TRUE(png::CBitmap::CurrentBitmap) << depth;
        const auto &colors = png::CBitmap::CurrentBitmap->colors;
        ASSERT_FALSE(colors.empty());
        // Two colours fall back to black and white; larger tables have no entry to take.
        const png::RGBQuad want = depth == 1 ? png::RGBQuad{255, 255, 255, 0} : png::RGBQuad{};
        EXPECT_EQ(colors[1], want) << depth;
        EXPECT_EQ(colors[0], png::RGBQuad{}) << depth;
    }
}

// The sanitizer build has no Qt: there the whole suite runs through the reader with the
// browser's options and a plain surface, so every file is decoded under the sanitizers.
TEST(Chunks, EveryPngSuiteFileDecodesWithinItsBuffers)
{
    // One object serves as both the target and the background. It hands out a uniform gray of
    // three bytes a pixel and records whether a bitmap arrived.
    struct Surface final : png::PictureSurface {
        void ensureBackgroundSize(int, int) override {}
        void readRow(int, int, int count, std::uint8_t *bgr) override { std::fill(bgr, bgr + 3 * count, 0x7F); }
        void drawCurrentBitmap(int width, int height, int, int, bool) override
        {
            drawn = png::CBitmap::CurrentBitmap != nullptr;
            if (drawn) {
                EXPECT_EQ(png::CBitmap::CurrentBitmap->width, width);
                EXPECT_EQ(png::CBitmap::CurrentBitmap->height, height);
            }
            // Dropping the bitmap here keeps the next file from being counted as drawn on the
            // strength of this one.
            png::CBitmap::CurrentBitmap.reset();
        }
        bool drawn = false;
    };
    int files = 0, drawn = 0;
    // The path is relative to the working directory. A missing folder makes the iterator throw, so
    // the test fails instead of passing with no files.
    for (const auto &entry : std::filesystem::directory_iterator("../shared/testdata/pngsuite")) {
        if (entry.path().extension() != ".png")
            continue;
        ++files;
        // Declared before the loader, the surface is destroyed after it, so the pointers given to
        // the loader stay valid for its whole life.
        Surface surface;
        LoadPNG loader;
        loader.PicBox(&surface);
        loader.BackgroundPicture(&surface);
        loader.SetAlpha(true);
        loader.SetTrans(true);
        loader.OpenPNG(entry.path().string());
        // Of the damaged x files only those with a wrong CRC decode: the reader ignores CRCs.
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match at the start alone, so it works as a prefix test.
        const bool broken = name[0] == 'x' && name.rfind("xhd", 0) != 0 && name.rfind("xcs", 0) != 0;
        EXPECT_EQ(surface.drawn, !broken) << entry.path();
        drawn += surface.drawn;
    }
    EXPECT_GE(files, 170);
    // Exactly 12 files count as broken, so adding or removing one of those means changing this
    // number.
    EXPECT_EQ(drawn, files - 12);
}
