// Reversing PNG scanline filters (types 0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth). Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace png {

// Reconstructs one row of n bytes: src holds the filtered bytes, prior the reconstructed
// previous row (zeros for the first row of an image or pass), out receives the row. out may
// equal src but must not overlap prior. bpp is the filter distance (at least 1). A type above
// 4 copies the row unchanged.
void UnfilterRow(int type, const std::uint8_t *src, const std::uint8_t *prior, std::uint8_t *out,
                 std::size_t n, int bpp);

// Bytes begin to n of the same, a byte at a time, when out already holds the bytes before
// begin: the end of a row that vector code started.
void UnfilterRowTail(int type, const std::uint8_t *src, const std::uint8_t *prior, std::uint8_t *out,
                     std::size_t begin, std::size_t n, int bpp);

// The predictor of the PNG specification: ties go to a, then to b.
inline std::uint8_t PaethPredictor(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

} // namespace png
