// Times the reader's inflate against zlib's and libdeflate's raw inflate on the image data
// streams of large generated images, interleaving the runs so that drift hits all alike.
// Usage: bench_inflate [rounds [name [decoder]]] [file.png ...]   name: only the images whose
// name contains it; decoder: only "ours", "zlib" or "libdeflate" (for profiling). The image data
// of files named on the command line (make_photos.sh makes photo-like ones) is timed too.
#include "png/inflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Returns whichever of left, above and upper left is nearest to a + b - c, preferring them in that
// order on a tie. With a = 50, b = 60, c = 55 the estimate is 55, the distances are 5, 5 and 0,
// and c is returned.
int paethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters rows of rowBytes bytes (bpp bytes a pixel) in place into filtered, the filter type per
// row chosen by chooser(row).
void filterRows(const Bytes &raw, std::size_t rowBytes, int rows, int bpp, const std::function<int(int)> &chooser,
                Bytes &filtered) {
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t *cur = raw.data() + static_cast<std::size_t>(y) * rowBytes;
        // The row above is read from the raw picture, which stays unchanged, because PNG filters
        // predict from original bytes. The first row has none, and its missing neighbours count as
        // 0.
        const std::uint8_t *prev = y ? cur - rowBytes : nullptr;
        const int type = chooser(y);
        // Each row is appended as its type byte followed by rowBytes differences, so a picture
        // adds rows * (rowBytes + 1) bytes to the output.
        filtered.push_back(static_cast<std::uint8_t>(type));
        for (std::size_t x = 0; x < rowBytes; ++x) {
            const int a = x >= static_cast<std::size_t>(bpp) ? cur[x - bpp] : 0;
            const int b = prev ? prev[x] : 0;
            const int c = prev && x >= static_cast<std::size_t>(bpp) ? prev[x - bpp] : 0;
            int pred = 0;
            switch (type) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paethPredictor(a, b, c); break;
            default: break;
            }
            // The cast keeps the difference modulo 256, which a decoder undoes with a wrapping
            // addition: 5 - 9 is stored as 252.
            filtered.push_back(static_cast<std::uint8_t>(cur[x] - pred));
        }
    }
}

// A photo-like picture: smooth shapes plus sensor noise, channels samples per pixel.
Bytes photo(int width, int height, int channels, int bytesPerSample, std::mt19937 &rng) {
    Bytes raw(static_cast<std::size_t>(width) * height * channels * bytesPerSample);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const double v = 128 + 60 * std::sin(x * 0.004 + c) * std::cos(y * 0.003 - c) +
                                 40 * std::sin((x + y) * 0.0007 * (c + 1));
                // Noise runs from -4 to 4. It is drawn for alpha samples too, even where the value
                // goes unused.
                const int noise = static_cast<int>(rng() % 9) - 4;
                const int sample = std::clamp(static_cast<int>(v) + noise, 0, 255);
                if (c == 3) {  // alpha: mostly opaque, soft edges
                    // Columns repeat every 700: the first 600 are fully opaque and the other 100
                    // take the varying sample. Alpha is written as one byte, so a fourth channel
                    // goes with one byte per sample.
                    raw[i++] = static_cast<std::uint8_t>(x % 700 < 600 ? 255 : sample);
                    continue;
                }
                if (bytesPerSample == 2) {
                    // The high byte comes first, as PNG orders 16-bit samples; the low one is pure
                    // noise.
                    raw[i++] = static_cast<std::uint8_t>(sample);
                    raw[i++] = static_cast<std::uint8_t>(rng());
                } else {
                    raw[i++] = static_cast<std::uint8_t>(sample);
                }
            }
        }
    }
    return raw;
}

Bytes compress(const Bytes &filtered) {
    z_stream z{};
    // A window setting of 15 gives a zlib stream with header and checksum, the form that PNG image
    // data has. The filtered strategy is zlib's own choice for data made of small differences.
    deflateInit2(&z, 6, Z_DEFLATED, 15, 8, Z_FILTERED);
    // With the output sized to zlib's upper bound, a single finishing call completes the stream;
    // the buffer is then cut to the bytes written.
    Bytes out(deflateBound(&z, filtered.size()));
    z.next_in = const_cast<std::uint8_t *>(filtered.data());
    z.avail_in = static_cast<uInt>(filtered.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Case {
    std::string name;
    Bytes stream;       // zlib stream, header included
    std::size_t size;   // inflated size
};

// Draws a picture for the given name, filters it and compresses the result. The name alone selects
// the kind, and one that matches no branch gets the interlaced picture.
Case makeCase(const std::string &name, std::mt19937 &rng) {
    Bytes filtered;
    // Mixes all five filter types in a fixed pattern that repeats every 15 rows and starts 0, 2,
    // 4, 2, 4, 1. Nothing is chosen by looking at the data, so the mix is the same for each
    // picture.
    auto adaptive = [](int y) { return (y * 7 / 3) % 5; };
    auto paeth = [](int) { return 4; };
    if (name == "rgb8 paeth") {
        filterRows(photo(kWidth, kHeight, 3, 1, rng), kWidth * 3, kHeight, 3, paeth, filtered);
    } else if (name == "rgba8") {
        filterRows(photo(kWidth, kHeight, 4, 1, rng), kWidth * 4, kHeight, 4, adaptive, filtered);
    } else if (name == "gray8") {
        filterRows(photo(kWidth, kHeight, 1, 1, rng), kWidth, kHeight, 1, adaptive, filtered);
    } else if (name == "palette8") {
        // Flat tiles of 37 by 23 pixels, with about one pixel in 16 raised by one. At x = 74, y =
        // 23 the index is (2 + 1) * 11 = 33, or 34 where raised. Long runs of equal bytes give the
        // decoders long matches to copy.
        Bytes raw(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                raw[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<std::uint8_t>(((x / 37 + y / 23) * 11 + (rng() % 16 == 0)) % 200);
        filterRows(raw, kWidth, kHeight, 1, [](int) { return 0; }, filtered);
    } else if (name == "rgb16") {
        filterRows(photo(kWidth, kHeight, 3, 2, rng), kWidth * 6, kHeight, 6, adaptive, filtered);
    } else {  // interlaced rgb8: the seven Adam7 passes, each filtered on its own
        const Bytes raw = photo(kWidth, kHeight, 3, 1, rng);
        static const int sx[7] = {0, 4, 0, 2, 0, 1, 0}, sy[7] = {0, 0, 4, 0, 2, 0, 1};
        static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            // Rounds up to the number of positions the loops below visit. Pass 2 has (4000 - 4 +
            // 7) / 8 = 500 columns and (3000 + 7) / 8 = 375 rows. A different width would cut the
            // collected pixels into rows at the wrong places.
            const int w = (kWidth - sx[p] + dx[p] - 1) / dx[p], h = (kHeight - sy[p] + dy[p] - 1) / dy[p];
            Bytes pass;
            for (int y = sy[p]; y < kHeight; y += dy[p])
                for (int x = sx[p]; x < kWidth; x += dx[p])
                    for (int c = 0; c < 3; ++c)
                        pass.push_back(raw[(static_cast<std::size_t>(y) * kWidth + x) * 3 + c]);
            filterRows(pass, static_cast<std::size_t>(w) * 3, h, 3, adaptive, filtered);
        }
    }
    return {name, compress(filtered), filtered.size()};
}

// Reads a big-endian number: bytes 0, 1, 0, 0 give 65536. The first byte is widened to unsigned
// before its shift, since a set top bit would not fit a signed int.
std::uint32_t be32(const std::uint8_t *p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The joined IDAT data of a PNG file and the size it inflates to.
bool caseFromFile(const std::string &path, Case &c) {
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    Bytes png;
    std::uint8_t block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;)
        png.insert(png.end(), block, block + n);
    std::fclose(f);
    // Starts after the 8-byte signature. A chunk takes 12 bytes besides its data: length, type and
    // checksum. The loop condition guarantees that those 12 are present, so the subtraction below
    // cannot go under zero.
    for (std::size_t p = 8; p + 12 <= png.size();) {
        const std::size_t len = be32(&png[p]);
        // Compares against the bytes left instead of adding to the position. With 100 bytes and a
        // chunk at 60, at most 28 data bytes fit; a longer claim ends the walk, keeping what was
        // collected.
        if (len > png.size() - p - 12)
            break;
        if (std::memcmp(&png[p + 4], "IDAT", 4) == 0)
            c.stream.insert(c.stream.end(), png.begin() + std::ptrdiff_t(p + 8), png.begin() + std::ptrdiff_t(p + 8 + len));
        p += len + 12;
    }
    // Inflates the stream once only to learn its size, which the decoders later need as their
    // output length. The file buffer serves again as scratch space, and each round overwrites the
    // last.
    z_stream z{};
    inflateInit(&z);
    z.next_in = c.stream.data();
    z.avail_in = static_cast<uInt>(c.stream.size());
    c.size = 0;
    int rc;
    do {
        z.next_out = block;
        z.avail_out = sizeof block;
        rc = inflate(&z, Z_NO_FLUSH);
        c.size += sizeof block - z.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&z);
    c.name = path.substr(path.find_last_of('/') + 1);
    // Only a stream that reaches its end counts. A truncated or damaged one, or a file without
    // image data, leaves the loop with another code and gives false.
    return rc == Z_STREAM_END;
}

double seconds(const std::function<void()> &f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// QM_BENCH_MIN=1 takes the fastest round instead, which a busy machine disturbs least.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Static, so the environment is looked up on the first call only.
    static const bool fastest = std::getenv("QM_BENCH_MIN") != nullptr;
    if (fastest)
        return v.front();
    // An even count averages the two middle values: 1, 2, 4 and 9 give 3.
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args, files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        (a.size() > 4 && a.compare(a.size() - 4, 4, ".png") == 0 ? files : args).push_back(a);
    }
    const int rounds = args.size() > 0 ? std::max(1, std::atoi(args[0].c_str())) : 9;
    // The images share one generator with a fixed seed, so the noise in each depends on which ones
    // were made before it; a name filter that skips an earlier image changes it.
    std::mt19937 rng(42);
    std::vector<Case> cases;
    const std::string only = args.size() > 1 ? args[1] : "";
    const std::string decoder = args.size() > 2 ? args[2] : "";
    for (const char *name : {"rgb8 paeth", "rgba8", "gray8", "palette8", "rgb16", "rgb8 interlaced"}) {
        // An empty filter is found in any name, so without the argument all images are made.
        if (std::string(name).find(only) == std::string::npos)
            continue;
        cases.push_back(makeCase(name, rng));
        std::fprintf(stderr, "made %s: %zu -> %zu bytes\n", name, cases.back().size, cases.back().stream.size());
    }
    for (const std::string &f : files) {
        Case c;
        if (!caseFromFile(f, c)) {
            std::fprintf(stderr, "no image data stream in %s\n", f.c_str());
            return 1;
        }
        if (c.name.find(only) != std::string::npos)
            cases.push_back(std::move(c));
    }

    // One decoder object of each kind serves all images and rounds, so creating them is not part
    // of any time.
    png::Inflater inflater;
    libdeflate_decompressor *ld = libdeflate_alloc_decompressor();
    std::vector<Bytes> ours(cases.size()), theirs(cases.size());
    bool allEqual = true;
    // Checks the results before any timing. libdeflate's output is the reference, and the reader
    // must report 0 and produce the same bytes. Once a check fails, the remaining images are no
    // longer run through the reader here.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        theirs[i].resize(c.size);
        std::size_t got = 0;
        // Both decoders take raw deflate data, so the two bytes of zlib header are skipped. The
        // checksum at the end stays in the input, after the last deflate block.
        libdeflate_deflate_decompress(ld, c.stream.data() + 2, c.stream.size() - 2, theirs[i].data(), c.size, &got);
        allEqual = allEqual && got == c.size &&
                   inflater.Inflate(std::span(c.stream).subspan(2), c.size, false, ours[i]) == 0 && ours[i] == theirs[i];
    }

    enum { kOurs, kZlib, kLibdeflate, kDecoders };
    // One list per image and decoder, laid out image by image: zlib on image 2 is at 2 * 3 + 1 =
    // 7.
    std::vector<std::vector<double>> times(cases.size() * kDecoders);
    for (int r = 0; r < rounds; ++r) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            const std::span<const std::uint8_t> raw(c.stream.data() + 2, c.stream.size() - 2);
            for (int k = 0; k < kDecoders; ++k) {
                // Each decoder takes each place in turn, so none gains from always running after
                // the same neighbour. In round 1 the first image is decoded by zlib, libdeflate
                // and then the reader.
                const int d = (k + r + static_cast<int>(i)) % kDecoders;  // rotate the order
                static const char *const names[kDecoders] = {"ours", "zlib", "libdeflate"};
                if (!decoder.empty() && decoder != names[d]) {
                    // Stands in for a decoder that was not asked for, so its median exists; ratios
                    // against it mean nothing.
                    times[i * kDecoders + static_cast<std::size_t>(d)].push_back(1);
                    continue;
                }
                double t = 0;
                if (d == kOurs) {
                    t = seconds([&] { inflater.Inflate(raw, c.size, false, ours[i]); });
                } else if (d == kZlib) {
                    t = seconds([&] {
                        z_stream z{};
                        // A negative window setting tells zlib to expect raw deflate data without
                        // header or checksum. Setting up and ending its state are inside the timed
                        // part, as this happens for each stream.
                        inflateInit2(&z, -15);
                        z.next_in = const_cast<std::uint8_t *>(raw.data());
                        z.avail_in = static_cast<uInt>(raw.size());
                        // Writes over the reference bytes, which is possible because the
                        // comparison is already done. The buffer has the exact inflated size, so
                        // one finishing call is enough.
                        z.next_out = theirs[i].data();
                        z.avail_out = static_cast<uInt>(theirs[i].size());
                        inflate(&z, Z_FINISH);
                        inflateEnd(&z);
                    });
                } else {
                    t = seconds([&] {
                        std::size_t got = 0;
                        libdeflate_deflate_decompress(ld, raw.data(), raw.size(), theirs[i].data(), theirs[i].size(), &got);
                    });
                }
                times[i * kDecoders + static_cast<std::size_t>(d)].push_back(t);
            }
        }
    }
    libdeflate_free_decompressor(ld);

    std::printf("%-22s %10s %9s %9s %9s %8s %8s\n", "file", "MB out", "ours ms", "zlib ms", "ldefl ms", "/zlib", "/ldefl");
    std::vector<double> vsZlib, vsLibdeflate;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double o = median(times[i * kDecoders + kOurs]);
        const double z = median(times[i * kDecoders + kZlib]);
        const double l = median(times[i * kDecoders + kLibdeflate]);
        // Below 1 means that the reader was faster. The last row takes the median of these ratios,
        // so each image weighs the same whatever its size.
        vsZlib.push_back(o / z);
        vsLibdeflate.push_back(o / l);
        std::printf("%-22s %10.1f %9.2f %9.2f %9.2f %8.3f %8.3f\n", cases[i].name.c_str(), cases[i].size / 1e6, o * 1e3,
                    z * 1e3, l * 1e3, o / z, o / l);
    }
    std::printf("%-22s %10s %9s %9s %9s %8.3f %8.3f\n", "median", "", "", "", "", median(vsZlib), median(vsLibdeflate));
    std::printf("outputs %s\n", allEqual ? "identical to libdeflate's" : "DIFFER from libdeflate's");
    // The exit status reflects only whether the outputs matched, not the speed.
    return allEqual ? 0 : 1;
}
