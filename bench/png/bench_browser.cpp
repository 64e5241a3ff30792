// Times a click in the PNG browser on a 4000 x 3000 file (emptying the box, reading, decoding,
// blending over the box and drawing into it, then painting the box once) against the reader
// alone decoding the same file, side by side in one run, for an opaque and a translucent image.
// Usage: bench_browser [rounds] [folder for the generated files]
#include "controls/folder_lists.h"
#include "controls/picture_box.h"
#include "png/bitmap.h"
#include "png/png_browser.h"
#include "png/png_reader.h"
#include "png/png_builder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pngtest::chunk;
using pngtest::put32;
using Bytes = std::vector<std::uint8_t>;
constexpr int kW = 4000, kH = 3000;

// Smooth shapes with some noise, rows filtered with Sub, compressed at level 6.
Bytes makeFile(int channels)
{
    const int colorType = channels == 4 ? 6 : 2;
    Bytes raw;
    raw.reserve(std::size_t(kW * channels + 1) * kH);
    std::uint32_t seed = 1;
    std::vector<std::uint8_t> row(std::size_t(kW) * channels);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1664525 + 1013904223;
                double v = 128 + 60 * std::sin(x * (0.003 + 0.001 * c) + y * 0.002) + int(seed >> 29) - 4;
                if (c == 3)
                    v = 255.0 * (0.5 + 0.5 * std::sin(x * 0.01)); // bands from clear to opaque
                row[std::size_t(x * channels + c)] = std::uint8_t(std::clamp(int(v), 0, 255));
            }
        raw.push_back(1);
        for (std::size_t i = 0; i < row.size(); ++i)
            raw.push_back(std::uint8_t(row[i] - (i >= std::size_t(channels) ? row[i - channels] : 0)));
    }
    libdeflate_compressor *c = libdeflate_alloc_compressor(6);
    Bytes z(libdeflate_zlib_compress_bound(c, raw.size()));
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);

    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10}, ihdr;
    put32(ihdr, kW);
    put32(ihdr, kH);
    ihdr.insert(ihdr.end(), {8, std::uint8_t(colorType), 0, 0, 0});
    chunk(f, "IHDR", ihdr);
    for (std::size_t at = 0; at < z.size(); at += 1 << 16)
        chunk(f, "IDAT", Bytes(z.begin() + std::ptrdiff_t(at), z.begin() + std::ptrdiff_t(std::min(z.size(), at + (1 << 16)))));
    chunk(f, "IEND", {});
    return f;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The reader alone: read and decode into the bitmap module's bitmap, nothing drawn.
double readerAlone(const std::string &path)
{
    const double t0 = now();
    png::LoadPNG loader;
    loader.SetAlpha(true);
    loader.SetTrans(true);
    loader.OpenPNG(path);
    const double t = now() - t0;
    if (!png::CBitmap::CurrentBitmap)
        std::abort();
    png::CBitmap::CurrentBitmap.reset();
    return t;
}

// The browser's click, with the box on screen-sized design geometry before each click.
double browserClick(Form6 &browser, controls::PictureBox &box, const QString &name)
{
    box.setWidth(7215);
    box.setHeight(4095);
    box.setPicture(QImage());
    browser.File1->setFileName(name);
    const double t0 = now();
    browser.File1_Click();
    box.repaint();
    const double t = now() - t0;
    if (box.innerWidth() != kW)
        std::abort();
    return t;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    QTemporaryDir tmp;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();

    // The box inside a frame of the coordinates tool's size, which shows its top left corner.
    QWidget frame;
    frame.resize(497, 297);
    controls::PictureBox box(&frame);
    box.move(8, 16);
    box.setBackColor(0);
    frame.show();
    Form6 browser;
    browser.setTargetBox([&box] { return &box; });
    std::printf("%-12s %12s %12s %8s\n", "image", "reader ms", "click ms", "ratio");
    for (int channels : {3, 4}) {
        const QString name = channels == 3 ? "rgb.png" : "rgba.png";
        const std::string path = QDir(folder).filePath(name).toStdString();
        const Bytes file = makeFile(channels);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
        browser.File1->setPath(folder);
        std::vector<double> reader, click;
        readerAlone(path); // warm the caches and the allocator alike
        browserClick(browser, box, name);
        for (int r = 0; r < rounds; ++r) {
            reader.push_back(readerAlone(path));
            click.push_back(browserClick(browser, box, name));
        }
        const double a = median(reader) * 1000, b = median(click) * 1000;
        std::printf("%-12s %12.1f %12.1f %8.2f\n", channels == 3 ? "RGB 8" : "RGBA 8", a, b, b / a);
    }
    return 0;
}
