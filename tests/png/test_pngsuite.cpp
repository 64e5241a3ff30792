// Every PngSuite file through the reader as the PNG browser runs it (transparency and alpha on,
// the picture box as target and background); the drawn pixels against libpng's decoding of
// the same file with this reader's rules applied.
#include "controls/picture_box.h"
#include "png/bitmap_draw.h"
#include "png/png_reader.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <QDir>
#include <QImage>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

// Runs the PNG files found in the suite folder as separate parameterised tests. Each is opened by
// BrowserRead into a picture box, and the box's picture is compared pixel by pixel with
// expected(), which works out colours from the samples readWithLibpng() returns. A file listed in
// kBroken is checked just for its error number and for whether a picture appeared. The box and
// expected() must share kBack, since transparent pixels mix with it. The folder path is relative,
// so the tests depend on the working directory.
const char *kSuite = "../shared/testdata/pngsuite";
// Red sits in the lowest byte: the sum is 0xC08040. The three channels differ, so swapping two of
// them would show in the mixed pixels.
const int kBack = 0x40 + 0x80 * 256 + 0xC0 * 65536;  // the box's colour, red 40h green 80h blue C0h

struct Broken {
    int errorNumber;
    bool drawn;
};
// Files whose outcome is not a picture like libpng's.
const std::map<std::string, Broken> kBroken = {
    {"xs1n0g01.png", {1, false}}, {"xs2n0g01.png", {1, false}}, {"xs4n0g01.png", {1, false}},
    {"xs7n0g01.png", {1, false}}, {"xcrn0g04.png", {1, false}}, {"xlfn0g04.png", {1, false}},
    {"xc1n0g08.png", {0, false}}, {"xc9n2c08.png", {0, false}}, {"xd0n2c08.png", {0, false}},
    {"xd3n2c08.png", {0, false}}, {"xd9n2c08.png", {0, false}}, {"xdtn0g01.png", {4, false}},
};

// libpng's decoding, samples cut to 8 bits (the high byte), gray levels and palette indices
// as stored, one byte per sample.
struct Reference {
    // depth keeps the file's own bit depth although rows holds one byte per sample; expected()
    // needs it to scale gray levels and to cut transparency keys.
    int width = 0, height = 0, depth = 0, colorType = 0, interlace = 0;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<png_color> palette;
    // One alpha per palette index, possibly fewer than the palette has entries. Other colour types
    // fill trnsColor instead, with values at the file's own depth.
    std::vector<std::uint8_t> trnsAlpha;
    std::optional<png_color_16> trnsColor;
};

std::optional<Reference> readWithLibpng(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reference ref;
    // libpng reports an error by jumping back here with a non-zero value, so a failure in the
    // calls below ends in this cleanup and an empty result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return std::nullopt;
    }
    // Without this, libpng would treat a wrong CRC in a critical chunk as an error and there would
    // be no reference to compare with.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);  // this reader ignores CRCs
    png_init_io(png, f);
    png_read_info(png, info);
    ref.width = int(png_get_image_width(png, info));
    ref.height = int(png_get_image_height(png, info));
    ref.depth = png_get_bit_depth(png, info);
    ref.colorType = png_get_color_type(png, info);
    ref.interlace = png_get_interlace_type(png, info);
    png_colorp plte;
    int n;
    if (png_get_PLTE(png, info, &plte, &n))
        ref.palette.assign(plte, plte + n);
    png_bytep alpha;
    png_color_16p color;
    if (png_get_tRNS(png, info, &alpha, &n, &color)) {
        if (ref.colorType == PNG_COLOR_TYPE_PALETTE)
            ref.trnsAlpha.assign(alpha, alpha + n);
        else
            ref.trnsColor = *color;
    }
    // Drops the low byte without rounding, so 0x12FF becomes 0x12.
    if (ref.depth == 16)
        png_set_strip_16(png);
    // Spreads packed samples to one byte each without scaling: a 4-bit 15 stays 15, and a palette
    // index stays an index.
    if (ref.depth < 8)
        png_set_packing(png);
    png_set_interlace_handling(png);
    // Must follow the transformations above and precede the row size query: 32 one-bit pixels take
    // 4 bytes as stored but 32 once unpacked.
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    ref.rows.assign(std::size_t(ref.height), std::vector<std::uint8_t>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto &r : ref.rows)
        pointers.push_back(r.data());
    png_read_image(png, pointers.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ref;
}

// Adding 255 before dividing by 256 keeps the ends exact: a = 255 gives s (s = 100: 25755 / 256 =
// 100) and a = 0 gives b.
int blend(int s, int b, int a) { return (s * a + b * (255 - a) + 255) / 256; }

// The colour the reader draws for pixel x of row y.
QRgb expected(const Reference &r, int x, int y)
{
    const std::uint8_t *p = r.rows[std::size_t(y)].data();
    const int backR = kBack & 255, backG = (kBack >> 8) & 255, backB = kBack >> 16;
    auto over = [&](int red, int green, int blue, int a) {
        return qRgb(blend(red, backR, a), blend(green, backG, a), blend(blue, backB, a));
    };
    switch (r.colorType) {
    case 0: {
        const int v = p[x];
        // Stretches the stored level to 0..255: at depth 2 the factor is 255 / 3 = 85, so level 2
        // becomes 170; at depth 8 it is 1.
        const int level = r.depth == 16 ? v : v * (255 / ((1 << r.depth) - 1));
        if (r.trnsColor) {
            // The key is compared with the stored level, not the stretched one. At 16 bits just
            // the high bytes count, so key 0x1234 also clears a sample of 0x12FF.
            const int key = r.depth == 16 ? r.trnsColor->gray >> 8 : r.trnsColor->gray & 0xFF;
            return over(level, level, level, v == key ? 0 : 255);
        }
        return qRgb(level, level, level);
    }
    case 2: {
        const int red = p[3 * x], green = p[3 * x + 1], blue = p[3 * x + 2];
        if (r.trnsColor) {
            const auto key = [&](int v) { return r.depth == 16 ? v >> 8 : v & 0xFF; };
            const bool clear = red == key(r.trnsColor->red) && green == key(r.trnsColor->green) &&
                               blue == key(r.trnsColor->blue);
            return over(red, green, blue, clear ? 0 : 255);
        }
        return qRgb(red, green, blue);
    }
    case 3: {
        const std::size_t v = p[x];
        png_color c{0, 0, 0};
        if (r.depth == 1 && !r.interlace && r.trnsAlpha.empty() && r.trnsColor == std::nullopt &&
            r.palette.size() != 2)
            return v ? qRgb(255, 255, 255) : qRgb(0, 0, 0);  // only a 2-entry palette is used
        // An index past the end of the palette stays black.
        if (v < r.palette.size())
            c = r.palette[v];
        const bool trns = !r.trnsAlpha.empty() || r.trnsColor;
        // Indices beyond the alpha list are opaque: with two alphas, index 3 gets 255 and keeps
        // its palette colour.
        if (trns)
            return over(c.red, c.green, c.blue, v < r.trnsAlpha.size() ? r.trnsAlpha[v] : 255);
        return qRgb(c.red, c.green, c.blue);
    }
    case 4: return over(p[2 * x], p[2 * x], p[2 * x], p[2 * x + 1]);
    default: return over(p[4 * x], p[4 * x + 1], p[4 * x + 2], p[4 * x + 3]);
    }
}

class PngSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuite, DrawsWhatTheRulesGive)
{
    testing_support::MessageBoxes boxes;
    const std::string name = GetParam();
    const std::string path = std::string(kSuite) + "/" + name;
    controls::PictureBox box;
    box.setBackColor(kBack);
    box.Cls();
    png::BrowserRead read(&box);
    const png::LoadPNG &loader = read.loader();
    // This and the message box check come before the kBroken lookup, so they hold for damaged
    // files too.
    EXPECT_EQ(read.open(path), 0);
    EXPECT_TRUE(boxes.calls().empty());

    const auto broken = kBroken.find(name);
    if (broken != kBroken.end()) {
        EXPECT_EQ(loader.ErrorNumber(), broken->second.errorNumber);
        EXPECT_EQ(!box.Picture().isNull(), broken->second.drawn);
        return;
    }
    EXPECT_EQ(loader.ErrorNumber(), 0);
    const std::optional<Reference> ref = readWithLibpng(path);
    ASSERT_TRUE(ref) << "libpng cannot read " << name;
    EXPECT_EQ(loader.HaveAlpha(), ref->colorType == 4 || ref->colorType == 6);
    const QImage &drawn = box.Picture();
    ASSERT_EQ(drawn.width(), ref->width);
    ASSERT_EQ(drawn.height(), ref->height);
    int mismatches = 0;
    for (int y = 0; y < ref->height; ++y)
        for (int x = 0; x < ref->width; ++x) {
            // The alpha byte is forced to opaque because qRgb() sets it so in the expected colour.
            const QRgb want = expected(*ref, x, y), got = drawn.pixel(x, y) | 0xFF000000u;
            // Counts all differing pixels but describes the first three, which keeps a badly wrong
            // image from flooding the log.
            if (want != got && ++mismatches <= 3)
                ADD_FAILURE() << name << " pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
        }
    EXPECT_EQ(mismatches, 0);
}

std::vector<std::string> suiteFiles()
{
    std::vector<std::string> names;
    for (const QString &n : QDir(kSuite).entryList({"*.png"}, QDir::Files, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, ::testing::ValuesIn(suiteFiles()),
                         [](const auto &row) {
                             // Cuts off ".png" and replaces other characters, as gtest allows just
                             // letters, digits and underscores in test names.
                             std::string n = row.param.substr(0, row.param.size() - 4);
                             for (char &c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// The tests come from the folder listing, so a missing file would silently drop its own test; this
// count notices.
TEST(PngSuiteFolder, HoldsTheWholeSuite) { EXPECT_GE(suiteFiles().size(), 170u); }

}  // namespace
