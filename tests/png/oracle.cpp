#include "oracle.h"

#include <cmath>
#include <cstring>
#include <string>

namespace oracle {
namespace {

struct State {
    const Input &in;
    Tables &tables;
    Bytes palette, trns;
    int depthOverride = 0;

    int bitsPerPixel() const
    {
        const int d = depthOverride ? depthOverride : in.depth;
        switch (in.colorType) {
        case 0: return d;
        case 2: return 3 * d;
        case 3: return d;
        case 4: return 2 * d;
        case 6: return 4 * d;
        default: return 0;
        }
    }
    int bytesPerPixel() const { return bitsPerPixel() / 8 == 0 ? 1 : bitsPerPixel() / 8; }
    int rowBytes() const { return (in.width * bitsPerPixel() + 7) / 8 + 1; }
};

int bankers(double v)
{
    const double f = std::floor(v);
    if (v - f == 0.5)
        return int(std::fmod(f, 2.0) == 0 ? f : f + 1);
    return int(std::floor(v + 0.5));
}

void filterSub(Bytes &row, int bpp)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::int16_t left = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        row[i] = std::uint8_t(std::int16_t(row[i] + left) & 0xFF);
    }
}
void filterUp(Bytes &row, const Bytes &prior)
{
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = std::uint8_t(std::int16_t(row[i] + prior[i]) & 0xFF);
}
void filterAverage(Bytes &row, const Bytes &prior, int bpp)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::int16_t left = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        row[i] = std::uint8_t(std::int16_t(row[i] + (left + prior[i]) / 2) & 0xFF);
    }
}
void filterPaeth(Bytes &row, const Bytes &prior, int bpp)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::uint8_t left = i >= std::size_t(bpp) ? row[i - bpp] : 0;
        const std::uint8_t ul = i >= std::size_t(bpp) ? prior[i - bpp] : 0;
        row[i] = std::uint8_t(std::int16_t(row[i] + Paeth(left, prior[i], ul)) & 0xFF);
    }
}
void unfilterRow(Bytes &row, int t, Bytes &prior, int bpp)
{
    switch (t) {
    case 1: filterSub(row, bpp); break;
    case 2: filterUp(row, prior); break;
    case 3: filterAverage(row, prior, bpp); break;
    case 4: filterPaeth(row, prior, bpp); break;
    default: break;
    }
    prior = row;
}

Bytes unfilterImage(State &s, const Bytes &data)
{
    const int bpp = s.bytesPerPixel(), L = s.rowBytes(), H = s.in.height;
    Bytes out(data.size() - std::size_t(H), 0);
    Bytes prior(std::size_t(L - 1), 0), cur(std::size_t(L - 1), 0);
    for (int r = 0; r < H; ++r) {
        for (int i = 0; i < L - 1; ++i)
            cur[std::size_t(i)] = data[std::size_t(r) * L + 1 + i];
        unfilterRow(cur, data[std::size_t(r) * L], prior, bpp);
        std::memcpy(&out[std::size_t(r) * (L - 1)], cur.data(), cur.size());
    }
    return out;
}

const char *kPatterns[7] = {"1", "5", "15", "37", "1357", "2468", "12345678"};
const int kFirstRow[7] = {1, 1, 5, 1, 3, 1, 2};
const std::vector<int> kRowsInBlock[7] = {{1}, {1}, {5}, {1, 5}, {3, 7}, {1, 3, 5, 7}, {2, 4, 6, 8}};

int passRows(int pass, int H)
{
    const int q = H / 8, m = H % 8;
    switch (pass) {
    case 1:
    case 2: return q + (m > 0);
    case 3: return q + (m > 4);
    case 4: return 2 * q + (m > 0) + (m > 4);
    case 5: return 2 * q + (m > 2) + (m > 6);
    case 6: return 4 * q + (m > 0) + (m > 2) + (m > 4) + (m > 6);
    default: return 4 * q + (m > 1) + (m > 3) + (m > 5);
    }
}

Bytes unpackRow(const Bytes &row, int depth, int count)
{
    Bytes out;
    for (std::uint8_t v : row) {
        if (depth == 1)
            for (int i = 0; i < 8; ++i)
                out.push_back((v >> (7 - i)) & 1);
        else if (depth == 2)
            for (int i = 0; i < 4; ++i)
                out.push_back((v >> (2 * (3 - i))) & 3);
        else if (depth == 4) {
            out.push_back(v >> 4);
            out.push_back(v & 15);
        }
    }
    out.resize(std::size_t(count), 0);
    return out;
}

void scatterPassRow(State &s, Bytes &image, Bytes &row, int pass, int rowInBlock, int block, int count)
{
    const int b = s.bitsPerPixel(), W = s.in.width;
    int k;
    if (b < 8) {
        k = 1;
        row = unpackRow(row, s.in.depth, count);
    } else {
        k = b / 8;
    }
    const int n = int(row.size());
    const int start = ((block - 1) * 8 + (rowInBlock - 1)) * W * k;
    static const int first[7] = {0, 4, 0, 2, 0, 1, 0};
    static const std::vector<int> offsets[7] = {{0}, {0}, {0, 4}, {0, 4}, {0, 2, 4, 6}, {0, 2, 4, 6}, {}};
    if (pass == 7) {
        std::memcpy(&image[std::size_t(start)], row.data(), std::size_t(n));
        return;
    }
    const auto &offs = offsets[pass - 1];
    int src = 0, dst = start + first[pass - 1] * k;
    while (src < n) {
        for (int j = 0; j < int(offs.size()); ++j)
            if (src + j * k < n)
                for (int q = 0; q < k; ++q)
                    image[std::size_t(dst + offs[j] * k + q)] = row[std::size_t(src + j * k + q)];
        dst += 8 * k;
        src += int(offs.size()) * k;
    }
}

Bytes deinterlace(State &s, const Bytes &data)
{
    const int H = s.in.height, W = s.in.width, b = s.bitsPerPixel();
    const int k = b >= 8 ? b / 8 : 1;
    Bytes image(std::size_t(W) * H * k, 0);
    std::size_t p = 0;
    for (int pass = 1; pass <= 7; ++pass) {
        const int len = PassRowBytes(W, b, kPatterns[pass - 1]);
        if (len <= 0)
            continue;
        Bytes prior(std::size_t(len), 0);
        const auto &rows = kRowsInBlock[pass - 1];
        std::size_t ri = 0;
        int block = 1;
        (void)kFirstRow;
        for (int r = 0; r < passRows(pass, H); ++r) {
            Bytes cur(data.begin() + std::ptrdiff_t(p + 1), data.begin() + std::ptrdiff_t(p + 1 + len));
            unfilterRow(cur, data[p], prior, s.bytesPerPixel());
            p += std::size_t(len) + 1;
            const int count = b < 8 ? PassRowBytes(W, 8, kPatterns[pass - 1]) : 0;
            scatterPassRow(s, image, cur, pass, rows[ri], block, count);
            if (++ri == rows.size()) {
                ri = 0;
                ++block;
            }
        }
    }
    return image;
}

int dibStride(int width, int bits) { return (bits * width + 31) / 32 * 4; }

void reduce16To8(Bytes &d)
{
    Bytes n(d.size() / 2);
    for (std::size_t i = 0; i + 1 < d.size() + 1 && i / 2 < n.size(); i += 2)
        n[i / 2] = d[i];
    d = n;
}
void swapRGBToBGR(Bytes &d)
{
    for (std::size_t i = 0; i + 2 < d.size(); i += 3)
        std::swap(d[i], d[i + 2]);
}
void swapRGBAToBGRA(Bytes &d)
{
    for (std::size_t i = 0; i < d.size(); i += 4) {
        if (i + 2 >= d.size())
            break;
        std::swap(d[i], d[i + 2]);
    }
}
void grayAlphaToBGRA(Bytes &d)
{
    Bytes n(2 * d.size());
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
        n[2 * i] = n[2 * i + 1] = n[2 * i + 2] = d[i];
        n[2 * i + 3] = d[i + 1];
    }
    d = n;
}
void alignRows(State &s, int depth, Bytes &d)
{
    if (depth == 32)
        return;
    const int stride = dibStride(s.in.width, depth), source = s.rowBytes() - 1;
    if (stride == source)
        return;
    Bytes n(std::size_t(s.in.height) * stride, 0);
    for (int r = 0; r < s.in.height; ++r)
        std::memcpy(&n[std::size_t(r) * stride], &d[std::size_t(r) * source], std::size_t(source));
    d = n;
}
void flipRows(Bytes &d, int rowLength)
{
    const std::size_t rows = d.size() / std::size_t(rowLength);
    Bytes n(d.size(), 0);
    for (std::size_t i = 0; i < rows; ++i)
        std::memcpy(&n[i * rowLength], &d[(rows - 1 - i) * rowLength], std::size_t(rowLength));
    d = n;
}

void applyTransparencyIndexed(State &s, int W, int H, int bitDepth, Bytes &pixels)
{
    Bytes out(std::size_t(W) * H * 4, 0);
    const int R = dibStride(W, bitDepth);
    if (s.in.colorType == 0) {
        s.palette = MakeGrayPalette(s.in.depth, false, s.tables);
        const std::size_t n = s.palette.size() / 3;
        const int keyByte = s.in.depth == 16 ? 0 : 1;
        const int key = s.trns.size() > std::size_t(keyByte) ? s.trns[std::size_t(keyByte)] : -1;
        s.trns.assign(n, 255);
        if (key >= 0 && std::size_t(key) < n)
            s.trns[std::size_t(key)] = 0;
    }
    if (bitDepth != 1 && bitDepth != 4 && bitDepth != 8) {
        pixels = out;
        return;
    }
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            int v;
            if (bitDepth == 1)
                v = (pixels[std::size_t(r) * R + c / 8] >> (7 - c % 8)) & 1;
            else if (bitDepth == 4)
                v = c % 2 == 0 ? pixels[std::size_t(r) * R + c / 2] >> 4 : pixels[std::size_t(r) * R + c / 2] & 15;
            else
                v = pixels[std::size_t(r) * R + c];
            std::uint8_t *o = &out[(std::size_t(r) * W + c) * 4];
            if (3 * std::size_t(v) + 2 < s.palette.size()) {
                o[0] = s.palette[3 * v + 2];
                o[1] = s.palette[3 * v + 1];
                o[2] = s.palette[3 * v];
            }
            o[3] = s.trns.size() > std::size_t(v) ? s.trns[std::size_t(v)] : 255;
        }
    pixels = out;
}

void applyTransparencyRGB(State &s, Bytes &pixels)
{
    const int W = s.in.width, H = s.in.height, S24 = dibStride(W, 24);
    const bool hasKey = s.trns.size() >= 6;
    const int o = s.in.depth == 16 ? 0 : 1;
    Bytes out(std::size_t(W) * H * 4);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const std::uint8_t *p = &pixels[std::size_t(r) * S24 + 3 * c];
            std::uint8_t *q = &out[(std::size_t(r) * W + c) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            const bool clear = hasKey && p[2] == s.trns[std::size_t(o)] && p[1] == s.trns[std::size_t(2 + o)] &&
                               p[0] == s.trns[std::size_t(4 + o)];
            q[3] = clear ? 0 : 255;
        }
    pixels = out;
}

void fillSolid(Bytes &pixels, int color, int stride)
{
    const std::uint8_t r = color & 255, g = (color >> 8) & 255, b = (color >> 16) & 255;
    if (r == g && g == b) {
        std::memset(pixels.data(), r, pixels.size());
        return;
    }
    for (std::size_t row = 0; row * stride < pixels.size(); ++row) {
        const std::size_t end = std::min(pixels.size(), (row + 1) * stride);
        for (std::size_t i = row * stride; i + 3 <= end; i += 3) {
            pixels[i] = b;
            pixels[i + 1] = g;
            pixels[i + 2] = r;
        }
    }
}

void alphaBlend(State &s, Bytes &pixels)
{
    const int W = s.in.width, H = s.in.height, S24 = dibStride(W, 24);
    Bytes bg(pixels.size(), 0);
    fillSolid(bg, s.in.ownColor != 0 ? s.in.ownColor : s.in.bkgdColor, S24);
    Bytes out(std::size_t(S24) * H, 0);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const std::uint8_t *src = &pixels[(std::size_t(r) * W + c) * 4];
            const std::size_t o = std::size_t(r) * S24 + 3 * c;
            // The background was read into a buffer of the input's size (W x H x 4 bytes),
            // so every row of S24 bytes fits.
            for (int k = 0; k < 3; ++k) {
                const int a = src[3];
                out[o + k] = a == 255 ? src[k] : a == 0 ? bg[o + k] : Blend(src[k], bg[o + k], a);
            }
        }
    pixels = out;
}

void setPaletteN(std::uint8_t *plte, std::size_t len, Quad *table, int N)
{
    Bytes triples(3 * std::size_t(N), 0);
    std::memcpy(triples.data(), plte, std::min(len, triples.size()));
    for (int i = 0; i < N; ++i)
        table[i] = {triples[3 * i + 2], triples[3 * i + 1], triples[3 * i], 0};
}

}  // namespace

std::uint8_t Paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

std::uint8_t Blend(int s, int b, int a) { return std::uint8_t((s * a + b * (255 - a) + 255) / 256); }

int PassRowBytes(int width, int bits, const char *pattern)
{
    const int L = int(std::strlen(pattern)), M = width % 8, Q = width / 8;
    int c = 0;
    for (int i = 0; i < L; ++i) {
        if (pattern[i] - '0' > M)
            break;
        ++c;
    }
    const int F = bits * Q * L;
    if (bits >= 8)
        return (bits / 8) * c + F / 8;
    const int P = bits * c;
    return F / 8 + int(std::ceil(((F % 8) + P) / 8.0));
}

Bytes MakeGrayPalette(int depth, bool toEightBit, Tables &t)
{
    const int n = depth == 16 ? 256 : 1 << depth;
    const int step = bankers(255.0 / (n - 1));
    Bytes ramp(3 * std::size_t(n));
    for (int i = 0; i < n; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = std::uint8_t(i * step);
    auto load = [&](Quad *table, int count) {
        for (int i = 0; i < count; ++i)
            table[i] = {ramp[3 * i], ramp[3 * i], ramp[3 * i], 0};
    };
    if (depth == 1 && toEightBit)
        load(t.t8.data(), 2);
    if (depth == 2)
        load(t.t8.data(), 4);
    if (depth == 4)
        load(toEightBit ? t.t8.data() : t.t4.data(), 16);
    if (depth == 8)
        load(t.t8.data(), 256);
    return ramp;
}

Bytes Expand2BitTo8Bit(int width, int height, const Bytes &data, int rowLength)
{
    const int stride = dibStride(width, 8);
    Bytes out(std::size_t(height) * stride, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t src = data[std::size_t(rowLength - 1) * y + x / 4];
            out[std::size_t(y) * stride + x] = (src >> (2 * (3 - x % 4))) & 3;
        }
    return out;
}

Result decode(const Input &in, Tables &tables)
{
    State s{in, tables, in.palette, in.trns, 0};
    Result res;
    const int W = in.width, H = in.height, ct = in.colorType, d = in.depth;
    const int expected = s.rowBytes() * H + (in.interlace ? H : 0);
    Bytes buf = in.inflated;
    std::size_t needed = std::size_t(s.rowBytes()) * H;
    if (in.interlace) {
        needed = 0;
        for (int p = 0; p < 7; ++p) {
            const int len = PassRowBytes(W, s.bitsPerPixel(), kPatterns[p]);
            if (len > 0)
                needed += std::size_t(passRows(p + 1, H)) * (len + 1);
        }
    }
    (void)expected;
    if (buf.size() < needed)
        buf.resize(needed, 0);  // the fast reader reads missing data as zeros
    buf = in.interlace ? deinterlace(s, buf) : unfilterImage(s, buf);
    int depth = d;
    bool topDown = true;
    const bool trans = in.haveTrns && in.setTrans;
    auto align = [&] { alignRows(s, depth, buf); };
    switch (ct) {
    case 0:
        if (d == 16) {
            reduce16To8(buf);
            MakeGrayPalette(8, false, tables);
            depth = 8;
            s.depthOverride = 8;
            align();
        } else if (d == 2 && !in.interlace) {
            MakeGrayPalette(2, false, tables);
            buf = Expand2BitTo8Bit(W, H, buf, s.rowBytes());
            depth = 8;
            s.depthOverride = 8;
        } else if (d == 2) {
            MakeGrayPalette(2, false, tables);
            depth = 8;
            s.depthOverride = 8;
            align();
        } else if (in.interlace) {
            MakeGrayPalette(d, true, tables);
            depth = 8;
            s.depthOverride = 8;
            align();
        } else {
            MakeGrayPalette(d, false, tables);
            align();
        }
        break;
    case 3:
        if (d == 2 && !in.interlace) {
            buf = Expand2BitTo8Bit(W, H, buf, s.rowBytes());
            depth = 8;
            s.depthOverride = 8;
        } else {
            if (in.interlace) {
                depth = 8;
                s.depthOverride = 8;
            }
            align();
        }
        break;
    case 2:
        if (d == 16)
            reduce16To8(buf);
        depth = 24;
        swapRGBToBGR(buf);
        topDown = true;
        s.depthOverride = 8;
        align();
        s.depthOverride = 24;
        if (trans) {
            applyTransparencyRGB(s, buf);
            flipRows(buf, 4 * W);
            topDown = false;
            depth = s.depthOverride = 32;
            alphaBlend(s, buf);
            depth = s.depthOverride = 24;
        }
        break;
    case 4:
    case 6:
        res.haveAlpha = true;
        if (d == 16)
            reduce16To8(buf);
        if (ct == 4)
            grayAlphaToBGRA(buf);
        depth = s.depthOverride = 32;
        if (ct == 6)
            swapRGBAToBGRA(buf);
        flipRows(buf, dibStride(W, 32));
        topDown = false;
        if (in.setAlpha) {
            alphaBlend(s, buf);
            depth = s.depthOverride = 24;
        }
        break;
    default: return res;
    }
    if ((ct == 0 || ct == 3) && trans) {
        applyTransparencyIndexed(s, W, H, depth, buf);
        depth = s.depthOverride = 32;
        flipRows(buf, 4 * W);
        topDown = false;
        alphaBlend(s, buf);
        depth = s.depthOverride = 24;
    }
    if (depth == 1) {
        if (ct == 3 && s.palette.size() == 6)
            setPaletteN(s.palette.data(), 6, tables.t1.data(), 2);
        else
            tables.t1 = {Quad{0, 0, 0, 0}, Quad{255, 255, 255, 0}};
    } else if (depth == 4 && ct == 3) {
        setPaletteN(s.palette.data(), s.palette.size(), tables.t4.data(), 16);
    } else if (depth == 8 && ct == 3) {
        setPaletteN(s.palette.data(), s.palette.size(), tables.t8.data(), 256);
    }
    res.bits = depth;
    res.topDown = topDown;
    res.pixels = buf;
    return res;
}

}  // namespace oracle
