// Writing PNG files for the benchmarks: big-endian words and CRC-checked chunks.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes &b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(std::uint8_t(v >> s));
}

// Appends a chunk: length, type, data, and the CRC of type and data.
inline void chunk(Bytes &f, const char *type, const Bytes &d)
{
    put32(f, std::uint32_t(d.size()));
    const std::size_t at = f.size();
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), d.begin(), d.end());
    put32(f, std::uint32_t(crc32(0, f.data() + at, uInt(f.size() - at))));
}

} // namespace bench
