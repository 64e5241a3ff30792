// Times the whole OpenPNG (file to finished bitmap, no drawing) against libpng and libspng
// decoding the same file to RGBA8 into a fresh buffer, on large generated images, with the
// runs interleaved so that drift hits all alike; prints the ratios and the decode's peak
// memory. Usage: bench_decode [rounds] [folder for the generated files] [keep] [file.png ...]
// Files named on the command line (make_photos.sh makes photo-like ones) are timed after the
// generated images; a folder of "-" times only those files.
#include "png/bitmap.h"
#include "png/png_reader.h"
#include "png/png_builder.h"

#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

// Heap accounting, for the decode's peak memory.
namespace {
// Bytes now held through operator new, as requested and without headers, and the highest value
// that sum has reached. Atomic because any thread may allocate.
std::atomic<long long> gHeap{0}, gPeak{0};
}
// Puts a 16-byte header before each block to hold its size, so that the matching delete knows how
// much to take off the count. Memory taken straight from malloc, such as the output buffers of the
// two library decoders below, bypasses the count.
void *operator new(std::size_t n)
{
    void *p = std::malloc(n + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t *>(p) = n;
    const long long now = gHeap += (long long)n;
    long long peak = gPeak.load();
    // Raises the peak without a lock. A failed exchange reloads the peak, so the loop ends once
    // this value is stored or another thread has stored one at least as high: with 120 to store
    // over 100, finding 130 there stops it.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    // A 16-byte step keeps the alignment that malloc gave, up to 16 bytes; a header of only the
    // size's own width would not.
    return static_cast<char *>(p) + 16;
}
void operator delete(void *p) noexcept
{
    if (!p)
        return;
    // Steps back to the address malloc returned, the only one free accepts, and reads the size
    // stored there.
    char *base = static_cast<char *>(p) - 16;
    gHeap -= (long long)*reinterpret_cast<std::size_t *>(base);
    std::free(base);
}
// The size passed in is not needed, since the header holds it.
void operator delete(void *p, std::size_t) noexcept { operator delete(p); }

namespace {

using pngtest::chunk;
using pngtest::put32;
using Bytes = std::vector<std::uint8_t>;
constexpr int kW = 4000, kH = 3000;

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. The tie order is part of the
// PNG format: a decoder that broke ties otherwise would rebuild different bytes.
int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters one row with the given type; prev is null for the first row.
void filterRow(const std::uint8_t *cur, const std::uint8_t *prev, std::size_t n, int bpp, int type, Bytes &out)
{
    out.push_back(std::uint8_t(type));
    for (std::size_t x = 0; x < n; ++x) {
        // The left neighbour lies one whole pixel back, not one byte, so that like samples are
        // compared. Neighbours outside the image count as 0.
        const int a = x >= std::size_t(bpp) ? cur[x - bpp] : 0, b = prev ? prev[x] : 0;
        const int c = prev && x >= std::size_t(bpp) ? prev[x - bpp] : 0;
        const int pred = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paeth(a, b, c) : 0;
        // The difference wraps modulo 256: 3 minus a prediction of 10 is stored as 249, and the
        // decoder's wrapping addition brings back 3.
        out.push_back(std::uint8_t(cur[x] - pred));
    }
}

// Smooth shapes with a little noise, like a photograph.
Bytes photo(int w, int h, int channels, int bytesPerSample, std::mt19937 &rng)
{
    std::normal_distribution<double> noise(0.0, 2.0);
    Bytes img(std::size_t(w) * h * channels * bytesPerSample);
    std::size_t i = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                double v = 128 + 60 * std::sin(x * (0.003 + 0.001 * c) + y * 0.002) + 40 * std::cos(y * 0.005 - x * 0.001 * c) +
                           noise(rng);
                if (c == 3)
                    v = 255.0 * (0.5 + 0.5 * std::sin(x * 0.01)) ;  // alpha: bands from clear to opaque
                const int s = std::clamp(int(v), 0, 255);
                img[i++] = std::uint8_t(s);
                // PNG stores 16-bit samples high byte first, so the random byte is the low half:
                // fine noise that compresses badly.
                if (bytesPerSample == 2)
                    img[i++] = std::uint8_t(rng());
            }
    return img;
}

struct Spec {
    const char *name;
    // The channel count must agree with the colour type. The depth is 8 or 16, because the file
    // builder works in whole bytes per sample.
    int colorType, depth, interlace, channels;
    int filter;  // fixed filter type for every row, or -1 for a per-row choice
};

Bytes makeFile(const Spec &s, std::mt19937 &rng)
{
    const int bps = s.depth / 8, bpp = s.channels * bps;
    Bytes img = photo(kW, kH, s.channels, bps, rng);
    // Each sample is a palette index here; clearing three bits leaves 32 distinct values, so 135
    // becomes 128.
    if (s.colorType == 3)
        for (auto &v : img)
            v = std::uint8_t(v & 0xF8);  // fewer levels, as a quantised picture has
    Bytes raw;
    // Filters the pixels at (x0 + i * dx, y0 + j * dy) as a picture of their own, w by h. Steps of
    // 1 take the whole image, and larger ones take an interlace pass.
    auto filterImage = [&](const std::uint8_t *base, int w, int h, std::size_t rowStride, int dx, int x0, int dy, int y0) {
        Bytes cur(std::size_t(w) * bpp), prev;
        for (int j = 0; j < h; ++j) {
            const std::uint8_t *row = base + std::size_t(y0 + j * dy) * rowStride;
            for (int i = 0; i < w; ++i)
                std::memcpy(&cur[std::size_t(i) * bpp], row + std::size_t(x0 + i * dx) * bpp, std::size_t(bpp));
            // The first row of each picture has no row above, even in a later pass. A filter of -1
            // cycles through types 1, 2, 3 and 4 by row.
            filterRow(cur.data(), j ? prev.data() : nullptr, cur.size(), bpp, s.filter >= 0 ? s.filter : 1 + j % 4, raw);
            // Keeps the unfiltered row, because predictions are made from original bytes and not
            // from filtered ones.
            prev = cur;
        }
    };
    const std::size_t stride = std::size_t(kW) * bpp;
    if (!s.interlace) {
        filterImage(img.data(), kW, kH, stride, 1, 0, 1, 0);
    } else {
        // The Adam7 passes as first column, first row, column step and row step.
        const int p[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        // The sizes round up so that a partly filled step still counts. The second pass starts at
        // column 4 with a step of 8: (4000 - 4 + 7) / 8 = 500 columns, the last at 3996.
        for (const auto &q : p)
            filterImage(img.data(), (kW - q[0] + q[2] - 1) / q[2], (kH - q[1] + q[3] - 1) / q[3], stride, q[2], q[0], q[3], q[1]);
    }
    libdeflate_compressor *c = libdeflate_alloc_compressor(6);
    Bytes z(libdeflate_zlib_compress_bound(c, raw.size()));
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);

    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
    Bytes ihdr;
    put32(ihdr, kW);
    put32(ihdr, kH);
    ihdr.insert(ihdr.end(), {std::uint8_t(s.depth), std::uint8_t(s.colorType), 0, 0, std::uint8_t(s.interlace)});
    chunk(f, "IHDR", ihdr);
    if (s.colorType == 3) {
        Bytes plte;
        // All 256 entries are written, so any index byte is valid.
        for (int i = 0; i < 256; ++i)
            plte.insert(plte.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
        chunk(f, "PLTE", plte);
    }
    // Splits the single zlib stream into pieces of 65536 bytes, the last one shorter. The stream
    // runs on across chunk borders, so a decoder must join them.
    for (std::size_t at = 0; at < z.size(); at += 1 << 16)
        chunk(f, "IDAT", Bytes(z.begin() + std::ptrdiff_t(at), z.begin() + std::ptrdiff_t(std::min(z.size(), at + (1 << 16)))));
    chunk(f, "IEND", {});
    return f;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Leaves its result in the shared current bitmap. Callers reset that before the next decode;
// otherwise the null check could pass on an old picture.
void decodeOurs(const std::string &path)
{
    png::LoadPNG loader;
    loader.SetAlpha(true);
    loader.SetTrans(true);
    loader.SetOwnBkgndColor(true, 0xC08040);
    loader.OpenPNG(path);
    if (!png::CBitmap::CurrentBitmap)
        std::abort();
}

std::uint8_t *decodeLibpng(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // Errors in the libpng calls below jump back here, so this must be set before them.
    if (setjmp(png_jmpbuf(p)))
        std::abort();
    png_init_io(p, f);
    png_read_info(p, info);
    // The transformations bring every input to four 8-bit samples per pixel: palette and low-depth
    // gray are expanded, 16-bit samples cut to 8, gray copied to three channels, and a filler byte
    // added where there is no alpha. The buffer size of w * h * 4 relies on this.
    png_set_expand(p);
    png_set_strip_16(p);
    png_set_gray_to_rgb(p);
    png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(p);
    // Applies the requested transformations to the row layout, so it has to follow them and
    // precede the read.
    png_read_update_info(p, info);
    const std::size_t w = png_get_image_width(p, info), h = png_get_image_height(p, info);
    // The caller releases this with std::free.
    auto *out = static_cast<std::uint8_t *>(std::malloc(w * h * 4));
    std::vector<png_bytep> rows(h);
    for (std::size_t y = 0; y < h; ++y)
        rows[y] = out + y * w * 4;
    png_read_image(p, rows.data());
    png_destroy_read_struct(&p, &info, nullptr);
    std::fclose(f);
    return out;
}

std::uint8_t *decodeSpng(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, f);
    std::size_t n = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n);
    auto *out = static_cast<std::uint8_t *>(std::malloc(n));
    if (spng_decode_image(ctx, out, n, SPNG_FMT_RGBA8, 0) != 0)
        std::abort();
    spng_ctx_free(ctx);
    std::fclose(f);
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    // Names ending in .png go to one list and the rest to the other, so files may stand anywhere
    // among the rounds, folder and keep arguments.
    std::vector<std::string> args, files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        (a.size() > 4 && a.compare(a.size() - 4, 4, ".png") == 0 ? files : args).push_back(a);
    }
    const int rounds = args.size() > 0 ? std::max(1, std::atoi(args[0].c_str())) : 7;
    const std::string folder = args.size() > 1 ? args[1] : "/tmp";
    const Spec specs[] = {
        {"photo RGB, Paeth rows", 2, 8, 0, 3, 4}, {"RGBA", 6, 8, 0, 4, -1},      {"gray", 0, 8, 0, 1, -1},
        {"8-bit palette", 3, 8, 0, 1, 1},          {"16-bit RGB", 2, 16, 0, 3, -1}, {"interlaced RGB", 2, 8, 1, 3, 4},
    };
    // A fixed seed gives the same noise, and so the same images, on each run with generated
    // images.
    std::mt19937 rng(2024);
    std::vector<std::string> paths;
    std::vector<std::size_t> fileSizes;
    const std::size_t generated = folder == "-" ? 0 : std::size(specs);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < generated; ++k) {
        const Spec &s = specs[k];
        names.push_back(s.name);
        const Bytes f = makeFile(s, rng);
        const std::string path = folder + "/qm_bench_" + std::to_string(paths.size()) + ".png";
        std::FILE *out = std::fopen(path.c_str(), "wb");
        std::fwrite(f.data(), 1, f.size(), out);
        std::fclose(out);
        paths.push_back(path);
        fileSizes.push_back(f.size());
    }
    for (const std::string &f : files) {
        std::FILE *in = std::fopen(f.c_str(), "rb");
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 1;
        }
        std::fseek(in, 0, SEEK_END);
        fileSizes.push_back(std::size_t(std::ftell(in)));
        std::fclose(in);
        paths.push_back(f);
        names.push_back(f.substr(f.find_last_of('/') + 1));
    }
    const std::size_t n = paths.size();
    std::vector<std::vector<double>> ours(n), libpng(n), spng(n);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < n; ++i) {
            double t = now();
            decodeOurs(paths[i]);
            ours[i].push_back(now() - t);
            // Releases the bitmap after the time is taken, so that freeing it is not counted.
            png::CBitmap::CurrentBitmap.reset();
            if (std::getenv("QM_BENCH_OURS_ONLY")) { // for profiling
                // Placeholders of one second keep the medians below from working on empty lists.
                libpng[i].push_back(1);
                spng[i].push_back(1);
                continue;
            }
            t = now();
            std::uint8_t *a = decodeLibpng(paths[i]);
            libpng[i].push_back(now() - t);
            std::free(a);
            t = now();
            std::uint8_t *b = decodeSpng(paths[i]);
            spng[i].push_back(now() - t);
            std::free(b);
        }
    std::printf("%-24s %9s %9s %9s %8s %8s %10s\n", "image", "ours ms", "libpng", "libspng", "/libpng",
                "/libspng", "peak MB (limit)");
    for (std::size_t i = 0; i < n; ++i) {
        // Memory is measured in a separate untimed decode. The peak restarts from what is already
        // held, so only the decoder's own extra bytes show.
        const long long base = gHeap.load();
        gPeak = base;
        decodeOurs(paths[i]);
        const long long peak = gPeak.load() - base;
        const png::Bitmap &bm = *png::CBitmap::CurrentBitmap;
        // Read before the reset below, which ends the life of the referenced bitmap.
        const double bitmapBytes = double(bm.stride) * bm.height;
        png::CBitmap::CurrentBitmap.reset();
        // Allows two bitmaps plus the file: a stride of 16000 over 3000 rows is 48 MB, giving 96
        // MB and the file's size.
        const double limit = 2 * bitmapBytes + double(fileSizes[i]);
        const double o = median(ours[i]), l = median(libpng[i]), s = median(spng[i]);
        std::printf("%-24s %9.1f %9.1f %9.1f %8.3f %8.3f %9.3f (%.3f)\n", names[i].c_str(), o * 1e3, l * 1e3, s * 1e3,
                    o / l, o / s, peak / 1e6, limit / 1e6);
    }
    const bool keep = args.size() > 2 && args[2] == "keep";  // keep the files for profiling
    // Generated files come first in the list, so stopping at their count never deletes a file
    // named by the user.
    for (std::size_t i = 0; i < generated; ++i)
        if (!keep)
            std::remove(paths[i].c_str());
    return 0;
}
