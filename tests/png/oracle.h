// A plain, slow transcription of the reader's decode steps, one routine per step and byte by
// byte, as the reference for the fast pipeline.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace oracle {

using Bytes = std::vector<std::uint8_t>;

struct Quad {
    std::uint8_t b = 0, g = 0, r = 0, x = 0;
};

struct Tables {
    std::array<Quad, 2> t1{};
    std::array<Quad, 16> t4{};
    std::array<Quad, 256> t8{};
};

struct Input {
    int width = 0, height = 0, depth = 8, colorType = 0, interlace = 0;
    Bytes palette, trns;
    bool haveTrns = false, setTrans = false, setAlpha = false;
    int ownColor = 0, bkgdColor = 0;  // the solid background (no background picture)
    Bytes inflated;                   // what the inflater returned
};

struct Result {
    int bits = 0;      // 0: nothing built
    bool topDown = true;
    Bytes pixels;      // as handed to the bitmap builder
    bool haveAlpha = false;
};

Result decode(const Input &in, Tables &tables);

// Single steps, for the small tables of cases.
int PassRowBytes(int width, int bits, const char *pattern);
std::uint8_t Paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c);
Bytes MakeGrayPalette(int depth, bool toEightBit, Tables &tables);
std::uint8_t Blend(int s, int b, int a);
Bytes Expand2BitTo8Bit(int width, int height, const Bytes &data, int rowLength);

}  // namespace oracle
