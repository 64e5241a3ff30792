// DEFLATE decoder (RFC 1951) with the reader's own conventions: the output buffer is the history
// window, sized once to the predicted size plus a margin; distance symbols 30 and 31 are always
// honoured; an optional Deflate64 length rule.
//
// Decoding runs in two gears. The fast loop works while plenty of input and output remain: a
// 64-bit bit buffer refilled with one unaligned load, one table lookup per code (root table plus
// second level; the next code looked up before each refill), and 16-byte match copies. Near
// either end a careful loop takes one symbol at a time and applies every boundary rule: missing
// input bits read as 0, the output limit, and the stored-block check that depends on how far the
// byte-at-a-time reader would have read ahead.
#include "png/inflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace png {

namespace {

std::function<void(const char *)> &messageHandler()
{
    static std::function<void(const char *)> handler;
    return handler;
}

void showMessage(const char *text)
{
    if (const auto &handler = messageHandler())
        handler(text);
}

// Table entry: bits 0-7 bits to consume (for lengths and distances the code and its extra
// bits together, so that the fast loop takes both with one shift); bits 8-11 the length of the
// (first) code, which is also where a length's or distance's extra bits start, or for a
// second-level pointer its index bits; bits 12-13 number of literals (a root entry may hold two
// short literal codes); bit 14 second level; bit 15 end of block; bits 16-31 value (literals,
// length base, distance base or second-level offset). Lengths and distances have bits 12-15
// clear, so bits 8-13 read as the code length.
constexpr int kFieldShift = 8;
constexpr int kCountShift = 12;
constexpr std::uint32_t kLiteral = 1u << kCountShift;
constexpr std::uint32_t kLiteralPair = 2u << kCountShift;
constexpr std::uint32_t kLiterals = 3u << kCountShift;
constexpr std::uint32_t kSubtable = 1u << 14;
constexpr std::uint32_t kEndOfBlock = 1u << 15;

constexpr int codeBits(std::uint32_t entry) { return static_cast<int>(entry & 0xFF); }
constexpr int fieldBits(std::uint32_t entry) { return static_cast<int>((entry >> kFieldShift) & 15); }
// Extra bits of a length or distance entry.
constexpr int extraBits(std::uint32_t entry) { return codeBits(entry) - fieldBits(entry); }
constexpr std::uint32_t literalCount(std::uint32_t entry) { return (entry >> kCountShift) & 3; }

// Literal/length root tables have 10 bits, or 12 for blocks whose literals pair up in 12 bits
// often enough to repay the larger table. On photographs a 10-bit root (a 4 KB table) inflated
// about 2 % faster than 11 bits, and 9 bits were slower again.
constexpr int kLitRootBits = 10;
constexpr int kLitRootBitsWide = 12;
constexpr int kDistRootBits = 8;
constexpr int kCodeLenBits = 7;

constexpr std::array<std::uint16_t, 32> kLengthBase = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                                       17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                                       99, 115, 131, 163, 195, 227, 258, 0,  0,  0};
constexpr std::array<std::uint8_t, 32> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                                       3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
constexpr std::array<std::uint16_t, 32> kDistBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, 32> kDistExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr std::uint32_t lowMask(int n) { return (std::uint32_t{1} << n) - 1; }

// The root size for a block's literal/length table, from its code lengths. Two literal codes
// whose lengths add up to n share one root entry when n fits the root; the wider root pays
// when pairs of exactly 12 bits are common (about one step in eight or more, counting each
// code of length n as taking 2^-n of the steps).
int literalRootBits(const std::uint8_t *lengths)
{
    std::uint32_t count[16] = {};
    for (int s = 0; s < 256; ++s)
        ++count[lengths[s] & 15];
    // The share of steps is the sum of count[n] * count[12 - n] * 2^-12.
    std::uint32_t pairs = 0;
    for (int n = 1; n < 12; ++n)
        pairs += count[n] * count[12 - n];
    return pairs >= (1u << 12) / 8 ? kLitRootBitsWide : kLitRootBits;
}

enum class Alphabet { LitLen, Dist, CodeLen };

// Entries without their code length, per symbol.
struct EntryTemplates {
    std::array<std::uint32_t, 288> litLen{};
    std::array<std::uint32_t, 32> dist{};
    std::array<std::uint32_t, 19> codeLen{};
};

constexpr EntryTemplates makeTemplates()
{
    EntryTemplates t;
    for (unsigned s = 0; s < 288; ++s) {
        if (s < 256)
            t.litLen[s] = kLiteral | (s << 16);
        else if (s == 256)
            t.litLen[s] = kEndOfBlock;
        else
            t.litLen[s] =
                (unsigned{kLengthExtra[s - 257]} << kFieldShift) | (unsigned{kLengthBase[s - 257]} << 16);
    }
    for (unsigned s = 0; s < 32; ++s)
        t.dist[s] = (unsigned{kDistExtra[s]} << kFieldShift) | (unsigned{kDistBase[s]} << 16);
    for (unsigned s = 0; s < 19; ++s)
        t.codeLen[s] = s << 16;
    return t;
}

constexpr EntryTemplates kTemplates = makeTemplates();

// Templates hold a length's or distance's extra bits in the field, which the entry turns into
// the code length: consumed bits are the code and its extra bits.
std::uint32_t makeEntry(std::uint32_t tmpl, int length)
{
    const auto n = static_cast<std::uint32_t>(length);
    const auto extra = static_cast<std::uint32_t>(fieldBits(tmpl));
    return (tmpl & ~(std::uint32_t{15} << kFieldShift)) | (n + extra) | (n << kFieldShift);
}

} // namespace

// A decoding table: entries indexed by the next rootBits input bits; codes longer than that
// continue in a second-level table whose offset and size the root entry holds.
struct Table {
    std::vector<std::uint32_t> entries;
    int rootBits = 0;
    int longest = 0; // longest code length: how far the byte-wise reader looks ahead
};

struct HuffmanTables {
    Table litLen;
    Table dist;
};

std::uint32_t ReverseBits(std::uint32_t code, int n)
{
    std::uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        result = (result << 1) | (code & 1);
        code >>= 1;
    }
    return result;
}

namespace {

constexpr std::array<std::uint8_t, 256> kReversedBytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
        for (unsigned b = 0; b < 8; ++b)
            t[i] |= static_cast<std::uint8_t>(((i >> b) & 1) << (7 - b));
    return t;
}();

// The n low bits of code reversed, n from 1 to 15.
std::uint32_t reverse(std::uint32_t code, int n)
{
    const std::uint32_t r =
        std::uint32_t{kReversedBytes[code & 0xFF]} << 8 | kReversedBytes[(code >> 8) & 0xFF];
    return r >> (16 - n);
}

// Builds a table for the canonical code given by lengths. Only a complete code is accepted:
// an over-subscribed or incomplete one (also a single code, or none) returns false.
bool buildTable(Table &table, const std::uint8_t *lengths, int count, Alphabet alphabet, int rootBits)
{
    // The symbols of each length as bit masks, 64 symbols a word; reading them back by length
    // gives the canonical order and the counts. (Counting into an array instead makes each
    // step wait on the last one's store whenever a length repeats.)
    std::uint64_t masks[16][5];
    std::uint16_t sorted[288];
    int lengthCount[32] = {}; // room past 15 keeps the second-level sizing loop in bounds
    {
        const int words = (count + 63) / 64;
        const int maxLength = alphabet == Alphabet::CodeLen ? 7 : 15;
        alignas(16) std::uint8_t padded[320];
        std::memset(padded + count, 0, static_cast<std::size_t>(64 * words - count));
        std::memcpy(padded, lengths, static_cast<std::size_t>(count));
        for (int w = 0; w < words; ++w) {
#if defined(__SSE2__)
            const auto *p = reinterpret_cast<const __m128i *>(padded + 64 * w);
            const __m128i v0 = _mm_load_si128(p), v1 = _mm_load_si128(p + 1);
            const __m128i v2 = _mm_load_si128(p + 2), v3 = _mm_load_si128(p + 3);
            for (int n = 1; n <= maxLength; ++n) {
                const __m128i k = _mm_set1_epi8(static_cast<char>(n));
                const auto bits = [&k](__m128i v) {
                    return static_cast<std::uint64_t>(
                        static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, k))));
                };
                masks[n][w] = bits(v0) | bits(v1) << 16 | bits(v2) << 32 | bits(v3) << 48;
            }
#else
            for (int n = 0; n <= maxLength; ++n)
                masks[n][w] = 0;
            for (int i = 0; i < 64; ++i)
                masks[padded[64 * w + i]][w] |= std::uint64_t{1} << i;
#endif
        }
        int k = 0;
        for (int n = 1; n <= maxLength; ++n) {
            const int start = k;
            for (int w = 0; w < words; ++w)
                for (std::uint64_t bits = masks[n][w]; bits; bits &= bits - 1)
                    sorted[k++] = static_cast<std::uint16_t>(64 * w + std::countr_zero(bits));
            lengthCount[n] = k - start;
        }
    }
    const std::uint32_t *const templates = alphabet == Alphabet::LitLen ? kTemplates.litLen.data()
                                           : alphabet == Alphabet::Dist ? kTemplates.dist.data()
                                                                        : kTemplates.codeLen.data();
    int shortest = 0, longest = 0;
    for (int n = 15; n >= 1; --n)
        if (lengthCount[n]) {
            shortest = n;
            longest = std::max(longest, n);
        }
    int left = 1;
    for (int n = 1; n <= longest; ++n) {
        left = left * 2 - lengthCount[n];
        if (left < 0)
            return false;
    }
    if (left != 0 || longest == 0)
        return false;

    // Root entries: the codes of each length are written into a table of 2^length entries,
    // which is then doubled for the next length, so that a code's entry repeats under every
    // pattern of the bits that follow it. code is kept bit-reversed, i.e. as a table index.
    const std::size_t rootSize = std::size_t{1} << rootBits;
    if (table.entries.size() < rootSize)
        table.entries.resize(rootSize);
    std::uint32_t *entries = table.entries.data();
    table.rootBits = rootBits;
    table.longest = longest;
    // The canonical codes of each length are consecutive from firstCode; each goes in at its
    // reversal, independently of the others.
    std::uint32_t firstCode[16] = {};
    for (int n = 1; n < 16; ++n)
        firstCode[n] = (firstCode[n - 1] + static_cast<std::uint32_t>(lengthCount[n - 1])) << 1;
    // Literal codes short enough to start a pair.
    std::uint16_t pairCode[256];
    std::uint8_t pairLength[256];
    int pairCount = 0;
    const std::uint16_t *symbol = sorted;
    std::size_t end = std::size_t{1} << shortest;
    const int rootLongest = std::min(rootBits, longest);
    for (int len = shortest; len <= rootLongest; ++len) {
        if (len > shortest) {
            std::memcpy(entries + end, entries, end * sizeof *entries);
            end <<= 1;
        }
        for (int j = 0; j < lengthCount[len]; ++j) {
            const std::uint32_t index = reverse(firstCode[len] + static_cast<std::uint32_t>(j), len);
            const std::uint32_t tmpl = templates[*symbol++];
            entries[index] = makeEntry(tmpl, len);
            if ((tmpl & kLiteral) && len < rootBits) {
                pairCode[pairCount] = static_cast<std::uint16_t>(index);
                pairLength[pairCount++] = static_cast<std::uint8_t>(len);
            }
        }
    }
    for (; end < rootSize; end <<= 1)
        std::memcpy(entries + end, entries, end * sizeof *entries);

    bool done = longest <= rootBits;
    int len = rootBits + 1;
    int remaining = done ? 0 : lengthCount[len];
    std::uint32_t code = done ? 0 : reverse(firstCode[len], len);
    const auto advance = [&code](int n) { // next canonical code of n bits, reversed
        const std::uint32_t top = std::uint32_t{1} << (31 - std::countl_zero(code ^ lowMask(n)));
        code = (code & (top - 1)) | top;
    };

    // Longer codes: a second-level table per root index, sized to hold the codes behind it.
    // Its entries keep the whole code length, as the root bits are consumed with them.
    std::uint32_t prefix = ~0u;
    std::size_t subStart = 0;
    while (!done) {
        while (remaining == 0)
            remaining = lengthCount[++len];
        if ((code & (rootSize - 1)) != prefix) {
            prefix = code & static_cast<std::uint32_t>(rootSize - 1);
            subStart = end;
            int subBits = len - rootBits;
            int used = remaining;
            while (used < (1 << subBits)) {
                ++subBits;
                used = used * 2 + lengthCount[rootBits + subBits];
            }
            end = subStart + (std::size_t{1} << subBits);
            if (table.entries.size() < end) {
                table.entries.resize(end);
                entries = table.entries.data();
            }
            entries[prefix] = kSubtable | (static_cast<std::uint32_t>(subBits) << kFieldShift) |
                              (static_cast<std::uint32_t>(subStart) << 16);
        }
        const std::uint32_t entry = makeEntry(templates[*symbol++], len);
        for (std::size_t i = subStart + (code >> rootBits); i < end; i += std::size_t{1} << (len - rootBits))
            entries[i] = entry;
        if (code == lowMask(len))
            break;
        advance(len);
        --remaining;
    }

    if (pairCount > 0) {
        // Pair up literals whose two codes fit in the root bits: behind a first code of n bits,
        // the next rootBits - n bits select the second code's entry directly.
        const int shortestLiteral = pairLength[0]; // codes were recorded shortest first
        // Second codes are read below index 2^(rootBits - shortestLiteral), from the entries as
        // they were before pairing.
        std::uint32_t singles[1u << kLitRootBitsWide];
        std::memcpy(singles, entries, (rootSize >> shortestLiteral) * sizeof *entries);
        for (int c = 0; c < pairCount && pairLength[c] + shortestLiteral <= rootBits; ++c) {
            const int n1 = pairLength[c];
            const std::uint32_t first = singles[pairCode[c]];
            const int room = rootBits - n1;
            for (std::uint32_t k = 0; k < (std::uint32_t{1} << room); ++k) {
                const std::uint32_t second = singles[k];
                const bool pair = (second & kLiteral) && codeBits(second) <= room;
                const std::uint32_t joined = static_cast<std::uint32_t>(n1 + codeBits(second)) |
                                             (static_cast<std::uint32_t>(n1) << kFieldShift) | kLiteralPair |
                                             (first & 0xFF0000) | ((second & 0xFF0000) << 8);
                entries[pairCode[c] | (k << n1)] = pair ? joined : first;
            }
        }
    }
    return true;
}

std::uint64_t load64(const std::uint8_t *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

void store64(std::uint8_t *p, std::uint64_t v) { std::memcpy(p, &v, 8); }

void store16(std::uint8_t *p, std::uint32_t v)
{
    auto half = static_cast<std::uint16_t>(v);
    if constexpr (std::endian::native == std::endian::big)
        half = static_cast<std::uint16_t>(half >> 8 | half << 8);
    std::memcpy(p, &half, 2);
}

// Copies a match of length bytes (at most 258) from distance bytes back (at least 1), writing
// up to 45 bytes past its end; returns the end of the match. Most matches are short, so the
// first bytes go without a loop test: 48 of them for far matches, since matches of 33 to 48
// bytes are common on palette images, which inflated about 1.5 % faster without that test.
inline std::uint8_t *copyMatch(std::uint8_t *out, std::uint32_t length, std::uint32_t distance)
{
    std::uint8_t *const end = out + length;
    const std::uint8_t *src = out - distance;
#if defined(__SSE2__)
    if (distance >= 16) {
        const auto copy16 = [](std::uint8_t *d, const std::uint8_t *s) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
        };
        copy16(out, src);
        copy16(out + 16, src + 16);
        copy16(out + 32, src + 32);
        out += 48;
        src += 48;
        while (out < end) {
            copy16(out, src);
            copy16(out + 16, src + 16);
            out += 32;
            src += 32;
        }
        return end;
    }
#endif
    if (distance >= 8) {
        store64(out, load64(src));
        store64(out + 8, load64(src + 8));
        store64(out + 16, load64(src + 16));
        out += 24;
        src += 24;
        while (out < end) {
            store64(out, load64(src));
            out += 8;
            src += 8;
        }
    } else if (distance == 1) {
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi8(static_cast<char>(*src));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), v);
        out += 32;
        while (out < end) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), v);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), v);
            out += 32;
        }
#else
        const std::uint64_t v = 0x0101010101010101ull * *src;
        store64(out, v);
        store64(out + 8, v);
        store64(out + 16, v);
        out += 24;
        while (out < end) {
            store64(out, v);
            out += 8;
        }
#endif
    } else if (length != 0) {
        // Short period: extend the pattern to span 8 bytes, then copy from one whole number of
        // periods back (the smallest multiple of the distance from 8 up).
        static constexpr std::uint8_t kPeriod[8] = {0, 0, 8, 9, 8, 10, 12, 14};
        const std::uint32_t period = kPeriod[distance];
        std::uint8_t *const start = out;
        do {
            store64(out, load64(src));
            out += distance;
            src += distance;
        } while (out < end && static_cast<std::uint32_t>(out - start) + distance < period);
        while (out < end) {
            store64(out, load64(out - period));
            out += 8;
        }
    }
    return end;
}

// With this many input bytes not yet loaded, no look-ahead can reach the end-of-input check of
// a stored block, so lookups need not record it.
constexpr std::ptrdiff_t kNoLookAhead = 16;

// Fast gears need this much input left (bytes) and this much room below the output limit.
constexpr std::ptrdiff_t kFastInput = 32;
constexpr std::ptrdiff_t kFastOutput = 258 + 64;

// How a block ended: None normally, Error with status -1, Limit at the output limit, TreeError
// when a code cannot be built, Leave when the fast loop hands over to the careful one.
enum class Stop { None, Error, Limit, TreeError, Leave };

enum class Header { Ok, TreeError, InputEnded };

// The input may come in pieces (the IDAT chunks of a file, as they lie in it). Decoding reads
// a window: a piece with at least kWindowMin bytes left, or a small bridge holding the tail of
// one piece and the head of the next ones. The last window, the one that reaches the end of
// the input, is the only one whose end the decoder sees as the end.
constexpr std::ptrdiff_t kWindowMin = kFastInput;
constexpr std::ptrdiff_t kBridge = 2 * kWindowMin;

class Decoder {
public:
    Decoder(std::span<const std::span<const std::uint8_t>> pieces, std::uint8_t *out, std::size_t capacity,
            bool deflate64, std::unique_ptr<HuffmanTables> &fixed)
        : m_pieces(pieces), m_outBegin(out), m_out(out), m_outEnd(out + capacity), m_deflate64(deflate64),
          m_fixed(fixed)
    {
        m_starts.reserve(pieces.size() + 1);
        for (const auto &piece : pieces) {
            m_starts.push_back(m_total);
            m_total += static_cast<std::int64_t>(piece.size());
        }
        m_starts.push_back(m_total);
        seek(0);
    }

    int run()
    {
        for (;;) {
            std::uint32_t isFinal = 0, type = 0;
            if (!getBits(1, isFinal) || !getBits(2, type))
                return finish(Stop::Error);
            Stop stop = Stop::None;
            if (type == 3) {
                stop = Stop::Error;
            } else if (type == 0) {
                stop = storedBlock();
            } else {
                const Header header = type == 1 ? useFixed() : readDynamic();
                if (header != Header::Ok)
                    return finish(header == Header::TreeError ? Stop::TreeError : Stop::Error);
                stop = m_deflate64 ? huffmanBlock<true>() : huffmanBlock<false>();
            }
            if (stop != Stop::None)
                return finish(stop);
            if (isFinal)
                return finish(Stop::None);
        }
    }

    std::size_t written() const { return static_cast<std::size_t>(m_out - m_outBegin); }

private:
    int finish(Stop stop)
    {
        if (stop == Stop::Error)
            m_status = kInflateError;
        m_treeError = stop == Stop::TreeError;
        m_limitHit = stop == Stop::Limit;
        return m_status;
    }

public:
    bool m_treeError = false;
    bool m_limitHit = false;

private:
    // Bits read so far, counting any zero bits read past the end of the input.
    std::int64_t consumed() const { return 8 * position() - m_bits; }

    // Offset in the whole input of the next byte to load.
    std::int64_t position() const { return m_windowAt + (m_in - m_window); }

    // Makes the window start at offset at of the whole input.
    void seek(std::int64_t at)
    {
        m_windowAt = at;
        if (at >= m_total) {
            m_window = m_in = m_inEnd = m_bridge;
            m_last = true;
            return;
        }
        const auto piece = static_cast<std::size_t>(
            std::upper_bound(m_starts.begin(), m_starts.end() - 1, at) - m_starts.begin() - 1);
        const std::int64_t left = m_total - at;
        const std::int64_t inPiece = m_starts[piece + 1] - at;
        if (inPiece >= kWindowMin || inPiece == left) {
            m_window = m_pieces[piece].data() + (at - m_starts[piece]);
            m_inEnd = m_window + inPiece;
            m_last = inPiece == left;
        } else {
            const std::int64_t n = std::min<std::int64_t>(left, kBridge);
            copyInput(at, n, m_bridge);
            m_window = m_bridge;
            m_inEnd = m_bridge + n;
            m_last = n == left;
        }
        m_windowAt = at;
        m_in = m_window;
    }

    // Keeps kWindowMin bytes ahead of the reader unless the input ends sooner.
    void ensureInput()
    {
        if (!m_last && m_inEnd - m_in < kWindowMin)
            seek(position());
    }

    // Copies n bytes from offset at of the whole input.
    void copyInput(std::int64_t at, std::int64_t n, std::uint8_t *to) const
    {
        auto piece = static_cast<std::size_t>(
            std::upper_bound(m_starts.begin(), m_starts.end() - 1, at) - m_starts.begin() - 1);
        while (n > 0) {
            const std::int64_t from = at - m_starts[piece];
            const std::int64_t take = std::min(n, m_starts[piece + 1] - at);
            std::memcpy(to, m_pieces[piece].data() + from, static_cast<std::size_t>(take));
            to += take;
            at += take;
            n -= take;
            ++piece;
        }
    }

    void refillCareful()
    {
        while (m_bits < 56 && m_in < m_inEnd) {
            m_buf |= std::uint64_t{*m_in++} << m_bits;
            m_bits += 8;
        }
    }

    // Unchecked: needs 8 readable bytes at m_in. Leaves 56 to 63 bits in the buffer.
    void refillFast()
    {
        m_buf |= load64(m_in) << m_bits;
        m_in += (63 - m_bits) >> 3;
        m_bits |= 56;
    }

    // Away from the end of the input, whole words; near it, byte by byte.
    void refill()
    {
        ensureInput();
        if (m_inEnd - m_in >= 8)
            refillFast();
        else
            refillCareful();
    }

    // n > 0 bits must all come from the input; false when they do not.
    bool getBits(int n, std::uint32_t &value)
    {
        refill();
        if (m_bits < n)
            return false;
        value = static_cast<std::uint32_t>(m_buf) & lowMask(n);
        m_buf >>= n;
        m_bits -= n;
        return true;
    }

    // One code through a table, one symbol at a time. A code may end in the zero bits past
    // the end of the input, but some of its bits must be real.
    bool decodeCareful(const Table &table, std::uint32_t &entry)
    {
        ensureInput();
        if (m_inEnd - m_in >= kNoLookAhead) {
            refillFast();
        } else {
            refillCareful();
            if (m_bits <= 0)
                return false;
            m_lookAhead = std::max(m_lookAhead, consumed() + table.longest);
        }
        entry = lookup(table);
        // One literal only; of a length or distance the code, its extra bits read after it.
        const int n = fieldBits(entry);
        m_buf >>= n;
        m_bits -= n;
        return true;
    }

    std::uint32_t lookup(const Table &table) const
    {
        const std::uint32_t *entries = table.entries.data();
        std::uint32_t entry = entries[m_buf & lowMask(table.rootBits)];
        if (entry & kSubtable)
            entry = entries[(entry >> 16) + ((m_buf >> table.rootBits) & lowMask(fieldBits(entry)))];
        return entry;
    }

    Stop storedBlock()
    {
        // The byte-wise reader would have loaded input up to the furthest any code lookup looked
        // ahead; its end-of-input check counts those bytes as read.
        const std::int64_t inputSize = m_total;
        const std::int64_t used = consumed();
        const std::int64_t aligned = (used + 7) / 8;
        const std::int64_t loaded = std::min(inputSize, std::max(aligned, (m_lookAhead + 7) / 8));
        if (loaded + 4 > inputSize - 1)
            return Stop::Error;
        std::uint8_t header[4];
        copyInput(aligned, 4, header);
        const unsigned len = header[0] | (header[1] << 8);
        const unsigned nlen = header[2] | (header[3] << 8);
        if (len != (~nlen & 0xFFFF))
            m_status = kInflateStoredLength;
        const std::int64_t p = aligned + 4;
        if (static_cast<std::int64_t>(len) > inputSize - p || static_cast<std::ptrdiff_t>(len) > m_outEnd - m_out)
            return Stop::Error;
        copyInput(p, len, m_out);
        m_out += len;
        seek(p + len);
        m_buf = 0;
        m_bits = 0;
        m_lookAhead = 0;
        return Stop::None;
    }

    Header useFixed()
    {
        if (!m_fixed) {
            auto tables = std::make_unique<HuffmanTables>();
            std::uint8_t lengths[288];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            if (!buildTable(tables->litLen, lengths, 288, Alphabet::LitLen, kLitRootBits))
                return Header::TreeError;
            std::fill(lengths, lengths + 32, 5);
            buildTable(tables->dist, lengths, 32, Alphabet::Dist, kDistRootBits);
            m_fixed = std::move(tables);
        }
        m_litLen = &m_fixed->litLen;
        m_dist = &m_fixed->dist;
        return Header::Ok;
    }

    // Reads a dynamic block header and builds its tables.
    Header readDynamic()
    {
        std::uint32_t hlit, hdist, hclen;
        if (!getBits(5, hlit) || !getBits(5, hdist) || !getBits(4, hclen))
            return Header::InputEnded;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        std::uint8_t codeLengths[19] = {};
        for (std::uint32_t i = 0; i < hclen; ++i) {
            std::uint32_t v;
            if (!getBits(3, v))
                return Header::InputEnded;
            codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(v);
        }
        if (!buildTable(m_codeLenTable, codeLengths, 19, Alphabet::CodeLen, kCodeLenBits))
            return Header::TreeError;

        std::uint8_t lengths[288 + 32];
        const std::uint32_t total = hlit + hdist;
        std::uint32_t filled = 0;
        const std::uint32_t *const codeLenEntries = m_codeLenTable.entries.data();
        while (filled < total) {
            // Away from the end of the input, one refill covers a code and its repeat bits.
            ensureInput();
            const bool plenty = m_inEnd - m_in >= kNoLookAhead;
            std::uint32_t entry;
            if (plenty) {
                if (m_bits < 14)
                    refillFast();
                entry = codeLenEntries[m_buf & lowMask(kCodeLenBits)];
                m_buf >>= codeBits(entry);
                m_bits -= codeBits(entry);
            } else if (!decodeCareful(m_codeLenTable, entry)) {
                return Header::InputEnded;
            }
            const std::uint32_t symbol = entry >> 16;
            if (symbol < 16) {
                lengths[filled++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            if (symbol == 16 && filled == 0)
                return Header::TreeError;
            static constexpr int kRepeatBits[3] = {2, 3, 7};
            static constexpr std::uint32_t kRepeatBase[3] = {3, 3, 11};
            const int repeatBits = kRepeatBits[symbol - 16];
            std::uint32_t repeat;
            if (plenty) {
                repeat = static_cast<std::uint32_t>(m_buf) & lowMask(repeatBits);
                m_buf >>= repeatBits;
                m_bits -= repeatBits;
            } else if (!getBits(repeatBits, repeat)) {
                return Header::InputEnded;
            }
            repeat += kRepeatBase[symbol - 16];
            if (filled + repeat > total)
                return Header::TreeError;
            const std::uint8_t value = symbol == 16 ? lengths[filled - 1] : 0;
            std::memset(lengths + filled, value, repeat);
            filled += repeat;
        }
        if (!buildTable(m_dynamic.litLen, lengths, static_cast<int>(hlit), Alphabet::LitLen, literalRootBits(lengths)) ||
            !buildTable(m_dynamic.dist, lengths + hlit, static_cast<int>(hdist), Alphabet::Dist,
                        kDistRootBits))
            return Header::TreeError;
        m_litLen = &m_dynamic.litLen;
        m_dist = &m_dynamic.dist;
        return Header::Ok;
    }

    // Copies a match byte by byte under every output rule; false ends decoding (m_status or the
    // limit already settled by the caller's Stop).
    Stop copyCareful(std::uint32_t length, std::uint32_t distance)
    {
        if (length == 0)
            return Stop::None;
        if (m_out == m_outEnd)
            return Stop::Limit;
        if (distance > static_cast<std::uint32_t>(m_out - m_outBegin))
            return Stop::Error;
        const std::uint8_t *src = m_out - distance;
        const std::size_t room = static_cast<std::size_t>(m_outEnd - m_out);
        const std::size_t n = std::min<std::size_t>(length, room);
        for (std::size_t i = 0; i < n; ++i)
            m_out[i] = src[i];
        m_out += n;
        return n < length ? Stop::Limit : Stop::None;
    }

    template <bool Deflate64>
    Stop huffmanBlock()
    {
        for (;;) {
            ensureInput();
            if (m_inEnd - m_in >= kFastInput && m_outEnd - m_out >= kFastOutput) {
                const Stop stop = fastLoop<Deflate64>();
                if (stop == Stop::None)
                    return Stop::None; // end of block
                if (stop != Stop::Leave)
                    return stop;
            }
            // One symbol, carefully.
            std::uint32_t entry;
            if (!decodeCareful(*m_litLen, entry))
                return Stop::Error;
            if (entry & kLiterals) {
                if (m_out == m_outEnd)
                    return Stop::Limit;
                *m_out++ = static_cast<std::uint8_t>(entry >> 16);
                continue;
            }
            if (entry & kEndOfBlock)
                return Stop::None;
            std::uint32_t length = entry >> 16, extra = 0;
            const int lengthBits = extraBits(entry);
            if (lengthBits && !getBits(lengthBits, extra))
                return Stop::Error;
            length += extra;
            if (Deflate64 && length == 258) {
                if (!getBits(16, extra))
                    return Stop::Error;
                length = 3 + extra;
            }
            if (!decodeCareful(*m_dist, entry))
                return Stop::Error;
            std::uint32_t distance = entry >> 16;
            const int distBits = extraBits(entry);
            if (distBits && !getBits(distBits, extra))
                return Stop::Error;
            distance += distBits ? extra : 0;
            const Stop stop = copyCareful(length, distance);
            if (stop != Stop::None)
                return stop;
        }
    }

    // The fast loop, compiled a second time for processors with BMI2, whose shifts by a
    // register count take one step without touching the flags: the decoder's critical path is
    // a chain of such shifts and table loads.
    template <bool Deflate64>
    Stop fastLoop()
    {
#if defined(__x86_64__) && defined(__GNUC__)
        static const bool bmi2 = __builtin_cpu_supports("bmi2");
        if (bmi2)
            return fastLoopBmi2<Deflate64>();
#endif
        return wideRoot() ? fastLoopBody<Deflate64, false, kLitRootBitsWide>()
                          : fastLoopBody<Deflate64, false, kLitRootBits>();
    }

    bool wideRoot() const { return m_litLen->rootBits == kLitRootBitsWide; }

#if defined(__x86_64__) && defined(__GNUC__)
    template <bool Deflate64>
    __attribute__((target("bmi2"))) Stop fastLoopBmi2()
    {
        return wideRoot() ? fastLoopBody<Deflate64, true, kLitRootBitsWide>()
                          : fastLoopBody<Deflate64, true, kLitRootBits>();
    }
#endif

    // Decodes while at least kFastInput bytes of input and kFastOutput bytes of output room
    // remain. Returns None at the end of the block, Leave when a margin runs out (the caller
    // continues carefully), Error for a distance before the start of the output, Limit when a
    // long Deflate64 match reaches the output limit.
    //
    // The bit count is kept in the low byte of a word whose other bits are left as they fall:
    // subtracting a whole entry then takes its bits in one step.
    template <bool Deflate64, bool Bmi2, int LitRoot>
    __attribute__((always_inline)) inline Stop fastLoopBody()
    {
        constexpr std::uint64_t litMask = lowMask(LitRoot);
        constexpr std::uint64_t distMask = lowMask(kDistRootBits);
        const std::uint32_t *const lit = m_litLen->entries.data();
        const std::uint32_t *const dst = m_dist->entries.data();
        const std::uint8_t *const inLimit = m_inEnd - kFastInput;
        std::uint8_t *const outLimit = m_outEnd - kFastOutput;
        const std::uint8_t *const outBegin = m_outBegin;
        std::uint64_t buf = m_buf;
        std::uint64_t bits = static_cast<std::uint64_t>(m_bits);
        const std::uint8_t *in = m_in;
        std::uint8_t *out = m_out;
        Stop result = Stop::Leave;
        // Tops the buffer up to 56..63 bits.
        const auto refill = [&] {
            buf |= load64(in) << (bits & 63);
            in += 7 - ((bits >> 3) & 7);
            bits |= 56;
        };
        // Drops the bits an entry takes.
        const auto consume = [&](std::uint32_t e) {
            buf >>= e & 63;
            bits -= e;
        };
        // The entry's code and extra bits: consumes them and returns the extra bits' value.
        const auto take = [&](std::uint32_t e) {
            const std::uint64_t saved = buf;
            consume(e);
            std::uint64_t low;
#if defined(__x86_64__) && defined(__GNUC__)
            if constexpr (Bmi2)
                asm("bzhi %2, %1, %0" : "=r"(low) : "r"(saved), "r"(std::uint64_t{e}));
            else
#endif
                low = saved & ((std::uint64_t{1} << (e & 0xFF)) - 1);
            return static_cast<std::uint32_t>(low >> ((e >> 8) & 63));
        };

        refill();
        std::uint32_t entry = lit[buf & litMask];
        while (in <= inLimit && out <= outLimit) {
            if (entry & kLiterals) {
                // Root entries take at most LitRoot bits: as many of them as leave enough bits
                // to look up the next one are decoded before the refill, which thus stays off
                // the chain of lookups. Two bytes are stored either way; a single literal's
                // second byte is overwritten by what follows.
                constexpr int kRun = 56 / LitRoot - 1;
                bool more = true;
#pragma GCC unroll 4
                for (int i = 0; i < kRun; ++i) {
                    consume(entry);
                    store16(out, entry >> 16);
                    out += literalCount(entry);
                    entry = lit[buf & litMask];
                    if (!(entry & kLiterals)) {
                        // After one or two entries a length still fits (up to 20 bits); the
                        // distance tops up as it needs.
                        if (i >= 2)
                            refill();
                        more = false;
                        break;
                    }
                }
                if (more) {
                    refill();
                    continue;
                }
            }
            if (entry & (kSubtable | kEndOfBlock)) [[unlikely]] {
                if (entry & kSubtable) {
                    entry = lit[(entry >> 16) + ((buf >> LitRoot) & lowMask(fieldBits(entry)))];
                    if (entry & kLiterals) {
                        consume(entry);
                        *out++ = static_cast<std::uint8_t>(entry >> 16);
                        refill();
                        entry = lit[buf & litMask];
                        continue;
                    }
                }
                if (entry & kEndOfBlock) {
                    consume(entry);
                    result = Stop::None;
                    break;
                }
            }
            std::uint32_t length = (entry >> 16) + take(entry);
            if (Deflate64 && length == 258) {
                // Up to 16 more bits, which a literal run before the length may not have left.
                refill();
                length = 3 + static_cast<std::uint32_t>(buf & 0xFFFF);
                buf >>= 16;
                bits -= 16;
            }
            // A distance takes up to 22 bits through the root (29 through a second level), and
            // the next lookup LitRoot more.
            if ((bits & 0xFF) < 22 + LitRoot)
                refill();
            std::uint32_t dentry = dst[buf & distMask];
            if (dentry & kSubtable) [[unlikely]] {
                if ((bits & 0xFF) < 29 + LitRoot)
                    refill();
                dentry = dst[(dentry >> 16) + ((buf >> kDistRootBits) & lowMask(fieldBits(dentry)))];
            }
            const std::uint32_t distance = (dentry >> 16) + take(dentry);
            // The next entry is looked up before the refill and the copy, which overlap it.
            entry = lit[buf & litMask];
            refill();

            // A distance is below 2^16, and no address of the output is that low.
            if (reinterpret_cast<std::uintptr_t>(out) - distance < reinterpret_cast<std::uintptr_t>(outBegin))
                [[unlikely]] {
                if (length == 0)
                    continue;
                result = Stop::Error;
                break;
            }
            if (Deflate64 && length > 258) {
                // Long Deflate64 match: hand it to the careful copy.
                m_buf = buf;
                m_bits = static_cast<int>(bits & 0xFF);
                m_in = in;
                m_out = out;
                const Stop stop = copyCareful(length, distance);
                if (stop != Stop::None)
                    return stop;
                out = m_out;
                continue;
            }
            out = copyMatch(out, length, distance);
        }
        m_buf = buf;
        m_bits = static_cast<int>(bits & 0xFF);
        m_in = in;
        m_out = out;
        return result;
    }

    const std::span<const std::span<const std::uint8_t>> m_pieces;
    std::vector<std::int64_t> m_starts; // offset of each piece, then the total
    std::int64_t m_total = 0;
    const std::uint8_t *m_window = nullptr; // the window: a piece's bytes or the bridge
    std::int64_t m_windowAt = 0;            // its offset in the whole input
    const std::uint8_t *m_in = nullptr;
    const std::uint8_t *m_inEnd = nullptr;
    bool m_last = true; // the window ends where the input ends
    std::uint8_t m_bridge[kBridge + 8] = {};
    std::uint8_t *const m_outBegin;
    std::uint8_t *m_out;
    std::uint8_t *const m_outEnd;
    const bool m_deflate64;
    std::unique_ptr<HuffmanTables> &m_fixed;

    std::uint64_t m_buf = 0;
    int m_bits = 0;               // may go below 0 when a code ends past the input
    std::int64_t m_lookAhead = 0; // furthest bit a careful code lookup looked at
    int m_status = kInflateOk;

    HuffmanTables m_dynamic;
    Table m_codeLenTable;
    const Table *m_litLen = nullptr;
    const Table *m_dist = nullptr;
};

// More than any stream of inputBytes can yield, so a buffer of this size never reaches its
// limit: every code takes at least one bit, and a match of at most 258 bytes takes a length and
// a distance code (Deflate64: at most 65538 bytes for 18 bits). A small stream that predicts a
// large image thus gets a buffer for what it can hold.
std::size_t outputBound(std::size_t inputBytes, bool deflate64)
{
    const std::size_t perByte = deflate64 ? 8 * 65538 / 18 + 1 : 8 * 258 / 2;
    return inputBytes * perByte + kInflateMargin + 1;
}

std::vector<std::uint8_t> join(std::span<const std::span<const std::uint8_t>> pieces)
{
    std::vector<std::uint8_t> all;
    for (const auto &piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

} // namespace

Inflater::Inflater() = default;
Inflater::~Inflater() = default;
Inflater::Inflater(Inflater &&) noexcept = default;
Inflater &Inflater::operator=(Inflater &&) noexcept = default;

int Inflater::Inflate(std::span<const std::uint8_t> data, std::size_t predictedSize, bool deflate64,
                      std::vector<std::uint8_t> &out)
{
    const std::span<const std::uint8_t> pieces[1] = {data};
    return Inflate(std::span<const std::span<const std::uint8_t>>(pieces), predictedSize, deflate64, out);
}

int Inflater::Inflate(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize,
                      bool deflate64, std::vector<std::uint8_t> &out)
{
    return inflateInto(pieces, predictedSize, deflate64, out);
}

int Inflater::Inflate(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize,
                      bool deflate64, PixelBuffer &out)
{
    return inflateInto(pieces, predictedSize, deflate64, out);
}

template <class Buffer>
int Inflater::inflateInto(std::span<const std::span<const std::uint8_t>> pieces, std::size_t predictedSize,
                          bool deflate64, Buffer &out)
{
    // Bytes at indices 0 .. predictedSize + margin may be written. Slack past that lets the fast
    // copies overrun without checks; it is trimmed away.
    if (predictedSize > kInflateMaxPredicted) {
        out.clear();
        return kInflateError;
    }
    // The input may live in out's own storage (an in-place call): keep a copy before resizing.
    std::size_t inputSize = 0;
    bool aliased = false;
    const std::uint8_t *storage = out.data();
    const std::less<const std::uint8_t *> before;
    for (const auto &piece : pieces) {
        inputSize += piece.size();
        aliased = aliased || (!piece.empty() && storage && before(piece.data(), storage + out.capacity()) &&
                              before(storage, piece.data() + piece.size()));
    }
    std::vector<std::uint8_t> inputCopy;
    std::span<const std::uint8_t> joined[1];
    if (aliased) {
        inputCopy = join(pieces);
        joined[0] = inputCopy;
        pieces = joined;
    }
    const std::size_t capacity = std::min(predictedSize + kInflateMargin + 1, outputBound(inputSize, deflate64));
    constexpr std::size_t kSlack = 16;
    if (out.size() < capacity + kSlack)
        out.resize(capacity + kSlack);
    Decoder decoder(pieces, out.data(), capacity, deflate64, m_fixed);
    const int status = decoder.run();
    if (decoder.m_treeError) {
        showMessage("Error in tree creation (Static)");
        const std::vector<std::uint8_t> input = join(pieces);
        out.assign(input.begin(), input.end());
        return status;
    }
    std::size_t written = decoder.written();
    if (decoder.m_limitHit)
        written = capacity - 1;
    out.resize(written);
    return status;
}

void setMessageHandler(std::function<void(const char *text)> handler)
{
    messageHandler() = std::move(handler);
}

} // namespace png
