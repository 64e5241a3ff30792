// Fuzz target: OpenPNG on the bytes of a file, with the browser's options and without them,
// drawing into a surface that reads every pixel of the bitmap it is given.
#include "png/bitmap.h"
#include "png/png_reader.h"

#include <cstdint>
#include <cstring>

namespace {

class Surface final : public png::PictureSurface {
public:
    void ensureBackgroundSize(int, int) override {}
    void readRow(int x, int y, int count, std::uint8_t *bgr) override
    {
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                bgr[3 * i + k] = std::uint8_t(x + y + i + k);
    }
    void drawCurrentBitmap(int, int, int, int, bool) override
    {
        if (const auto &b = png::CBitmap::CurrentBitmap)
            for (int y = 0; y < b->height; ++y)
                for (std::size_t i = 0; i < b->stride; ++i)
                    sum += b->row(y)[i];
        png::CBitmap::CurrentBitmap.reset();
    }
    unsigned sum = 0;
};

std::uint32_t be32(const std::uint8_t *p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Images the reader accepts may take a gigabyte; the fuzzer keeps to small ones.
bool small(const std::uint8_t *data, std::size_t size)
{
    for (std::size_t i = 0; i + 12 <= size; ++i)
        if (std::memcmp(data + i, "IHDR", 4) == 0 &&
            std::uint64_t(be32(data + i + 4)) * be32(data + i + 8) > (std::uint64_t(1) << 20))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!small(data, size))
        return 0;
    Surface surface;
    for (int options = 0; options < 2; ++options) {
        png::LoadPNG loader;
        loader.PicBox(&surface);
        loader.SetAlpha(options == 0);
        loader.SetTrans(options == 0);
        loader.BackgroundPicture(options == 0 ? &surface : nullptr);
        loader.SetOwnBkgndColor(true, 0x123456);
        loader.OpenPNGBytes({data, size});
    }
    return 0;
}
