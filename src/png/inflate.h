// DEFLATE decoder of the PNG reader (IDAT data and zTXt text). Plain C++, no Qt.
#pragma once

#include "png/pixel_buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace png {

// Status values returned by Inflater::Inflate.
inline constexpr int kInflateOk = 0;
inline constexpr int kInflateError = -1;        // bad block type, truncated or oversized stored block
inline constexpr int kInflateStoredLength = -2; // NLEN of a stored block is not ~LEN (block still copied)

// Extra output the decoder allows beyond the predicted size.
inline constexpr std::size_t kInflateMargin = 100;
// Largest predicted size accepted; a bigger one returns kInflateError with nothing allocated.
inline constexpr std::size_t kInflateMaxPredicted = std::size_t{1} << 30;

struct HuffmanTables; // decoding tables, defined in inflate.cpp

class Inflater { // keeps the fixed tables between calls for the life of the object
public:
    Inflater();
    ~Inflater();
    Inflater(Inflater &&) noexcept;
    Inflater &operator=(Inflater &&) noexcept;

    // Inflates raw DEFLATE data (the bytes after the two-byte zlib header; the Adler-32 trailer
    // is ignored) into out, which is sized once for predictedSize + the margin, or for what the
    // data can yield at most (1032 bytes a compressed byte) when that is less, and then trimmed
    // to the bytes written. Returns 0, -1 or -2 as the decoder's status.
    // Output limit: indices 0 .. predictedSize + 100 may be written (so a stream may yield
    // predictedSize + 101 bytes); a stream that would write past them stops with exactly
    // predictedSize + 100 bytes and its status unchanged.
    // A stream that runs out of input (a code with no bits left, extra bits cut short) or a
    // distance reaching before the first byte ends with -1 and the bytes written so far; a code
    // whose last bits lie past the end is decoded with those bits read as 0. data may alias out's storage.
    // When a Huffman code of a block cannot be built, the message handler is told and the call
    // returns at once with the status so far; out then holds a copy of data, as an in-place
    // decoder would have left its buffer untouched.
    int Inflate(std::span<const std::uint8_t> data, std::size_t predictedSize, bool deflate64,
                std::vector<std::uint8_t> &out);
    // The same on a stream that lies in pieces, one after the other (the IDAT chunks of a file).
    int Inflate(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize, bool deflate64,
                std::vector<std::uint8_t> &out);
    // The same into a buffer whose bytes are not zeroed before they are written.
    int Inflate(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize, bool deflate64,
                PixelBuffer &out);

    // The fixed-code tables, null until a fixed block needed them; one object for the life of
    // the inflater once built.
    const HuffmanTables *fixedTables() const { return m_fixed.get(); }

private:
    template <class Buffer>
    int inflateInto(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize,
                    bool deflate64, Buffer &out);

    std::unique_ptr<HuffmanTables> m_fixed; // built by the first fixed block, then reused
};

// The n low bits of code in reverse order (n from 0 to 16).
std::uint32_t ReverseBits(std::uint32_t code, int n);

// Receives the decoder's message-box texts ("Error in tree creation (Static)"); the window layer
// connects this to its message box. The default does nothing.
void setMessageHandler(std::function<void(const char *text)> handler);

} // namespace png
