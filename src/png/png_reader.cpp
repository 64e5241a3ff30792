#include "png/png_reader.h"

#include "png/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace png {

namespace {

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The whole of a regular file, when its first bytes are the PNG signature; otherwise (or when
// it cannot be read at all) just what could be read of them.
PixelBuffer readPngFile(const std::string &name)
{
    PixelBuffer bytes;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return bytes; // missing, or a folder, a device...
    std::FILE *f = std::fopen(name.c_str(), "rb");
    if (!f)
        return bytes;
    bytes.resize(8);
    bytes.resize(std::fread(bytes.data(), 1, 8, f));
    if (bytes.size() == 8 && std::memcmp(bytes.data(), kSignature, 8) == 0 && st.st_size > 8) {
        bytes.resize(std::size_t(st.st_size));
        bytes.resize(8 + std::fread(bytes.data() + 8, 1, bytes.size() - 8, f));
    }
    std::fclose(f);
    return bytes;
}

std::uint32_t be32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
std::uint32_t be16(const std::uint8_t *p) { return std::uint32_t(p[0]) << 8 | p[1]; }

// Index before the first 0 at or after start, or the last index when there is none.
std::ptrdiff_t FindNul(std::span<const std::uint8_t> bytes, std::size_t start)
{
    for (std::size_t i = start; i < bytes.size(); ++i)
        if (bytes[i] == 0)
            return std::ptrdiff_t(i) - 1;
    return std::ptrdiff_t(bytes.size()) - 1;
}

int rgbValue(int r, int g, int b) { return r + 256 * g + 65536 * b; }

} // namespace

int LoadPNG::OpenPNG(const std::string &filename)
{
    resetForFile();
    // A file that cannot be read yields no signature: ErrorNumber 1, as for an empty file.
    return openGuarded([&] {
        // The image data is inflated from the file's own bytes, which are released once read.
        m_file = readPngFile(filename);
        return std::span<const std::uint8_t>(m_file);
    });
}

int LoadPNG::OpenPNGBytes(std::span<const std::uint8_t> file)
{
    resetForFile();
    return openGuarded([file] { return file; });
}

// A file whose buffers cannot be had is refused like one over the size caps: running out of
// memory must not end the program.
int LoadPNG::openGuarded(const std::function<std::span<const std::uint8_t>()> &bytes)
{
    try {
        return open(bytes());
    } catch (const std::bad_alloc &) {
        CBitmap::CurrentBitmap.reset();
        m_imageData.clear();
        PixelBuffer().swap(m_file);
        m_refused = true;
        return 0;
    }
}

void LoadPNG::resetForFile()
{
    m_errorNumber = 0;
    m_haveAlpha = m_haveTransparence = m_hasBkgd = false;
    m_bkgdColor = 0;
    m_text.clear();
    m_zText.clear();
    m_modiTime.clear();
    m_gamma = 0;
    m_palette.clear();
    m_transparency.clear();
    m_background_data.clear();
    m_imageData.clear();
    PixelBuffer().swap(m_file);
    m_depthOverride = 0;
    m_refused = false;
}

int LoadPNG::open(std::span<const std::uint8_t> file)
{
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) {
        m_errorNumber = 1;
        return 0;
    }
    const std::uint64_t fileSize = file.size();
    std::uint64_t at = 8;
    bool sawIend = false;
    for (;;) {
        if (sawIend) {
            if (imageDataSize() > 0)
                DecodeImage();
            else
                m_errorNumber = 4;
            return 0;
        }
        if (fileSize - at < 8) {
            m_errorNumber = 3;
            return 0;
        }
        const std::uint8_t *head = file.data() + at;
        at += 8;
        const std::uint64_t length = be32(head);
        // A length of 2^31 or more is negative in the file format's terms: treated as too long.
        if (length >= (std::uint64_t(1) << 31) || at + length >= fileSize) {
            m_errorNumber = 3;
            return 0;
        }
        const std::string type(reinterpret_cast<const char *>(head + 4), 4);
        const std::span<const std::uint8_t> data = file.subspan(std::size_t(at), std::size_t(length));
        at = std::min(at + length + 4, fileSize); // the CRC is not verified
        if (type == "IDAT" && !data.empty())
            m_imageData.push_back(data);
        const std::span<const std::uint8_t> d(data);
        if (type == "IHDR") {
            readIHDR(d);
        } else if (type == "PLTE") {
            m_palette.assign(d.begin(), d.end());
        } else if (type == "IEND") {
            sawIend = true;
        } else if (type == "bKGD") {
            m_background_data.assign(d.begin(), d.end());
            readBKGD();
            m_hasBkgd = true;
        } else if (type == "gAMA") {
            if (d.size() >= 4)
                m_gamma = std::int32_t(be32(d.data()));
        } else if (type == "tEXt") {
            m_text.append(reinterpret_cast<const char *>(d.data()), d.size());
            m_text.push_back('\0');
        } else if (type == "zTXt") {
            readZTXT(d);
        } else if (type == "tIME") {
            readTIME(d);
        } else if (type == "tRNS") {
            m_transparency.assign(d.begin(), d.end());
            m_haveTransparence = true;
        }
    }
}

std::size_t LoadPNG::imageDataSize() const
{
    std::size_t n = 0;
    for (const auto &chunk : m_imageData)
        n += chunk.size();
    return n;
}

void LoadPNG::readIHDR(std::span<const std::uint8_t> d)
{
    if (d.size() < 13)
        return; // too short to hold the header: the old values stay
    m_width = std::int32_t(be32(d.data()));
    m_height = std::int32_t(be32(d.data() + 4));
    m_bitDepth = d[8];
    m_colorType = d[9];
    m_compression = d[10];
    m_filter = d[11];
    m_interlacing = d[12];
}

void LoadPNG::readBKGD()
{
    const auto &b = m_background_data;
    const int d = m_bitDepth;
    const int ct = m_colorType;
    if (ct != 0 && ct != 2 && ct != 3 && ct != 4 && ct != 6)
        return; // nothing to resolve the data against: the colour stays as it was
    m_bkgdColor = 0;
    switch (ct) {
    case 0:
    case 4: {
        if (b.size() != 2 || d < 1 || d > 16)
            return;
        const std::uint32_t g = be16(b.data());
        const std::vector<std::uint8_t> ramp = CBitmap::MakeGrayPalette(d, false);
        if (g > (std::uint32_t(1) << d) - 1 || 3 * std::size_t(g) + 2 >= ramp.size())
            return;
        m_bkgdColor = rgbValue(ramp[3 * g], ramp[3 * g + 1], ramp[3 * g + 2]);
        return;
    }
    case 2:
    case 6: {
        if (b.size() != 6 || d < 1 || d > 30)
            return;
        const double max = double((std::int64_t(1) << d) - 1);
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const double v = RoundHalfEven(be16(&b[2 * std::size_t(i)]) / max * 255.0);
            if (v > 32767)
                return;
            c[i] = int(std::min(v, 255.0));
        }
        m_bkgdColor = rgbValue(c[0], c[1], c[2]);
        return;
    }
    case 3: {
        if (b.size() != 1)
            return;
        const std::size_t i = b[0];
        if (3 * i + 2 < m_palette.size())
            m_bkgdColor = rgbValue(m_palette[3 * i], m_palette[3 * i + 1], m_palette[3 * i + 2]);
        return;
    }
    default:
        return;
    }
}

void LoadPNG::readZTXT(std::span<const std::uint8_t> d)
{
    const std::ptrdiff_t k = FindNul(d, 0);
    m_zText.append(reinterpret_cast<const char *>(d.data()), std::size_t(k + 1));
    m_zText.push_back('\0');
    const std::size_t from = std::size_t(k) + 5;
    if (from < d.size()) {
        const std::span<const std::uint8_t> packed = d.subspan(from);
        // The text is capped at the predicted size plus the decoder's margin, so a small chunk
        // cannot claim much memory; the chunk length limits the prediction in turn.
        const std::int64_t predicted = 12 * (std::int64_t(packed.size()) - 1);
        if (predicted <= kMaxInflateSize) {
            std::vector<std::uint8_t> text;
            m_inflater.Inflate(packed, std::size_t(std::max<std::int64_t>(predicted, 0)), false, text);
            m_zText.append(reinterpret_cast<const char *>(text.data()), text.size());
        }
    }
    m_zText.push_back('\0');
}

void LoadPNG::readTIME(std::span<const std::uint8_t> d)
{
    if (d.size() < 7)
        return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%u %02d:%02d:%02d", d[3], d[2], be16(d.data()), d[4], d[5],
                  d[6]);
    m_modiTime = buf;
}

} // namespace png
