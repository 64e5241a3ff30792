// Pixel geometry of PNG rows and device-independent bitmap rows. Plain C++, no Qt.
#pragma once

#include <cstdint>

namespace png {

// Bits per pixel for a colour type and sample depth; 0 for an unknown colour type.
constexpr std::int64_t BitsPerPixel(int colorType, int depth)
{
    switch (colorType) {
    case 0:
        return depth;
    case 2:
        return 3 * std::int64_t(depth);
    case 3:
        return depth;
    case 4:
        return 2 * std::int64_t(depth);
    case 6:
        return 4 * std::int64_t(depth);
    default:
        return 0;
    }
}

// Filter distance in bytes: below 8 bits per pixel the filters use the previous byte.
constexpr int BytesPerPixel(std::int64_t bits) { return bits / 8 == 0 ? 1 : int(bits / 8); }

// Stored row length including the leading filter-type byte.
constexpr std::int64_t RowBytes(std::int64_t width, std::int64_t bits) { return (width * bits + 7) / 8 + 1; }

// Row length of a bitmap: whole 32-bit words.
constexpr std::int64_t DIBStride(std::int64_t width, std::int64_t bits)
{
    return (bits * width + 31) / 32 * 4;
}

// One Adam7 pass: first column and row, and their steps.
struct Adam7Pass {
    int x0, y0, dx, dy;
};
inline constexpr Adam7Pass kAdam7[7] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

constexpr std::int64_t PassWidth(std::int64_t width, const Adam7Pass &p)
{
    return width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
}
constexpr std::int64_t PassRows(std::int64_t height, const Adam7Pass &p)
{
    return height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
}
// Data bytes of one pass row, packed (no filter byte).
constexpr std::int64_t PassRowBytes(std::int64_t width, std::int64_t bits, const Adam7Pass &p)
{
    const std::int64_t n = PassWidth(width, p);
    return bits >= 8 ? n * (bits / 8) : (n * bits + 7) / 8;
}

} // namespace png
