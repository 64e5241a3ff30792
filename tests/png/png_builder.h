// Builds PNG files in memory, chunk by chunk, for the reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <zlib.h>

namespace pngtest {

using Bytes = std::vector<std::uint8_t>;

// Writes the high byte first, PNG's order for its 32-bit numbers: 1000 (0x3E8) becomes 0, 0, 3,
// 232.
inline void put32(Bytes &b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(v >> s));
}

inline Bytes signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

inline void chunk(Bytes &file, const std::string &type, const Bytes &data)
{
    // The length counts the data alone, not the type or the CRC, so IEND gets 0.
    put32(file, std::uint32_t(data.size()));
    // The CRC covers type and data but not the length, so those two are joined in one buffer for
    // crc32.
    Bytes td(type.begin(), type.end());
    td.insert(td.end(), data.begin(), data.end());
    file.insert(file.end(), td.begin(), td.end());
    put32(file, std::uint32_t(crc32(0, td.data(), uInt(td.size()))));
}

inline Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int colorType, int interlace = 0)
{
    Bytes d;
    put32(d, w);
    put32(d, h);
    d.push_back(std::uint8_t(depth));
    d.push_back(std::uint8_t(colorType));
    d.push_back(0);
    d.push_back(0);
    d.push_back(std::uint8_t(interlace));
    return d;
}

inline Bytes zlibCompress(const Bytes &raw, int level = 6)
{
    // compress2 takes n as the room in out and sets it to the bytes written; without the resize,
    // spare bytes would follow the stream.
    uLongf n = compressBound(uLong(raw.size()));
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), uLong(raw.size()), level);
    out.resize(n);
    return out;
}

// A whole file: header, optional extra chunks, the compressed data in IDAT chunks of at most
// idatSize bytes, IEND.
inline Bytes file(const Bytes &header, const Bytes &compressed, const std::vector<std::pair<std::string, Bytes>> &extra = {},
                  std::size_t idatSize = 1 << 20)
{
    Bytes f = signature();
    chunk(f, "IHDR", header);
    for (const auto &[type, data] : extra)
        chunk(f, type, data);
    // Empty compressed data gives no IDAT at all. idatSize must be above 0, as the loop advances
    // by it; with 4, ten bytes go into chunks of 4, 4 and 2.
    for (std::size_t at = 0; at < compressed.size(); at += idatSize)
        chunk(f, "IDAT", Bytes(compressed.begin() + std::ptrdiff_t(at),
                                compressed.begin() + std::ptrdiff_t(std::min(compressed.size(), at + idatSize))));
    chunk(f, "IEND", {});
    return f;
}

}  // namespace pngtest
