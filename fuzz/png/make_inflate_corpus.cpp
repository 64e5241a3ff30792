// Writes seeds for fuzz_inflate from PNG files: for each file its joined IDAT data without the
// zlib header, behind the three bytes that give the inflater's predicted size (20 bits) and
// mode. Usage: fuzz_inflate_corpus output-folder file.png...
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
        std::vector<unsigned char> idat;
        std::uint64_t predicted = 0;
        // A PNG starts with an 8-byte signature, followed by chunks of length, type, data and CRC.
        // The condition makes sure length and type can be read, so a shorter file yields no
        // chunks.
        for (std::size_t p = 8; p + 8 <= d.size();) {
            const std::uint32_t len = std::uint32_t(d[p]) << 24 | d[p + 1] << 16 | d[p + 2] << 8 | d[p + 3];
            // The 64-bit sum cannot wrap on a huge length. A chunk cut short ends the walk but
            // keeps the IDAT data joined so far.
            if (p + 8 + std::uint64_t(len) > d.size())
                break;
            if (std::memcmp(&d[p + 4], "IHDR", 4) == 0 && len >= 13) {
                const unsigned char *h = &d[p + 8];
                const std::uint64_t w = std::uint32_t(h[0]) << 24 | h[1] << 16 | h[2] << 8 | h[3];
                const std::uint64_t rows = std::uint32_t(h[4]) << 24 | h[5] << 16 | h[6] << 8 | h[7];
                const int channels = h[9] == 2 ? 3 : h[9] == 4 ? 2 : h[9] == 6 ? 4 : 1;
                // A row is its packed bits rounded up to bytes, plus a filter byte: 10 RGB pixels
                // at 8 bits take 31 bytes, so 4 rows give 124. Interlacing adds one byte per row,
                // making 128.
                predicted = ((w * channels * h[8] + 7) / 8 + 1) * rows + (h[12] ? rows : 0);
            }
            if (std::memcmp(&d[p + 4], "IDAT", 4) == 0)
                idat.insert(idat.end(), d.begin() + std::ptrdiff_t(p + 8), d.begin() + std::ptrdiff_t(p + 8 + len));
            p += 12 + std::size_t(len);
        }
        if (idat.size() <= 2)
            continue;
        // The cap keeps the top four bits of the third head byte zero.
        if (predicted > 0xFFFFF)
            predicted = 0xFFFFF;
        const std::string name = std::string(argv[1]) + "/" + std::to_string(a) + ".seed";
        std::FILE *out = std::fopen(name.c_str(), "wb");
        if (!out)
            return 1;
        const unsigned char head[3] = {std::uint8_t(predicted), std::uint8_t(predicted >> 8), std::uint8_t(predicted >> 16)};
        std::fwrite(head, 1, 3, out);
        // Skipping two bytes drops the zlib header; a trailing checksum stays in the seed.
        std::fwrite(idat.data() + 2, 1, idat.size() - 2, out);
        std::fclose(out);
    }
    return 0;
}
