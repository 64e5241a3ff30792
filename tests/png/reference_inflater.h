// A plain byte-at-a-time DEFLATE decoder written from the format description, with the
// reader's conventions: the oracle that the inflater's tests and its fuzz target compare with.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace png_reference {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------
// Reference decoder: deliberately slow and literal. Tables are arrays of 2^longest entries that
// hold each code once, and a symbol is found by probing code lengths from the shortest up.
// Where the input runs out, a code that still has some real bits is decoded with zero bits for
// the missing ones; a code with none, or a field of extra bits that is cut short, ends decoding
// with -1, as does a distance reaching before the first byte.
class ReferenceInflater {
public:
    int messages = 0;

    // data brings the raw DEFLATE bytes and takes back the decoded ones, even with -1, which keeps
    // what was decoded up to that point. A block whose tables cannot be built is the exception:
    // data stays compressed and the result may still be 0, so a caller has to look at messages
    // too, which adds up over calls.
    int Inflate(Bytes &data, int size, bool deflate64) {
        m_in = data;
        m_out.assign(static_cast<std::size_t>(size) + 101, 0);
        m_outPos = m_inPos = 0;
        m_bitBuf = 0;
        m_bitCount = 0;
        const int limit = size + 100;
        int status = 0;
        for (;;) {
            int final = 0, type = 0;
            if (!GetBits(1, final) || !GetBits(2, type))
                return end(data, -1);
            if (type == 3)
                return end(data, -1);
            if (type == 0) {
                if (m_inPos + 4 > last())
                    return end(data, -1);
                // Decode loads enough bits for the longest code, so whole bytes may have been
                // taken ahead. A stored block starts at the next byte boundary: with 13 bits left,
                // one byte goes back and the other 5 are padding, cleared after the copy.
                while (m_bitCount >= 8) {
                    --m_inPos;
                    m_bitCount -= 8;
                }
                const int len = m_in[m_inPos] | m_in[m_inPos + 1] << 8;
                const int nlen = m_in[m_inPos + 2] | m_in[m_inPos + 3] << 8;
                m_inPos += 4;
                // A length that disagrees with its complement, as 5 with anything but 0xFFFA, is
                // noted but still used. Decoding goes on and ends with -2, unless a later failure
                // makes it -1.
                if (len != (~nlen & 0xFFFF))
                    status = -2;
                if (m_inPos + len - 1 > last() || m_outPos + len - 1 > limit)
                    return end(data, -1);
                for (int i = 0; i < len; ++i)
                    m_out[m_outPos++] = m_in[m_inPos++];
                m_bitBuf = 0;
                m_bitCount = 0;
            } else {
                const int built = type == 1 ? BuildFixedTrees() : BuildDynamicTrees();
                if (built == 1)
                    return end(data, -1);  // the header ran out of input
                if (built != 0) {
                    ++messages;
                    return status;  // data keeps the compressed bytes
                }
                for (;;) {
                    int sym;
                    if (!Decode(*m_lit, sym))
                        return end(data, -1);
                    if (sym < 256) {
                        // Full output is not an error. For size 10, limit is 110 and the buffer
                        // has 111 places: a stream that ends after 111 bytes keeps them, but one
                        // more byte cuts the result to 110.
                        if (m_outPos > limit) {
                            m_outPos = limit;
                            return end(data, status);
                        }
                        m_out[m_outPos++] = static_cast<std::uint8_t>(sym);
                        continue;
                    }
                    if (sym == 256)
                        break;
                    int extra;
                    // Symbol 266 has index 9, base 13 and one extra bit, so length 13 or 14.
                    // Symbols 286 and 287 have base 0 and copy nothing, though their distance is
                    // still read.
                    if (!GetBits(kLenExtra[sym - 257], extra))
                        return end(data, -1);
                    int length = kLenBase[sym - 257] + extra;
                    // Here 258 is a marker rather than a length: 16 further bits plus 3 replace
                    // it, which gives 3 to 65538.
                    if (deflate64 && length == 258) {
                        if (!GetBits(16, extra))
                            return end(data, -1);
                        length = 3 + extra;
                    }
                    int dsym;
                    if (!Decode(*m_dist, dsym) || !GetBits(kDistExtra[dsym], extra))
                        return end(data, -1);
                    const int distance = kDistBase[dsym] + extra;
                    for (int i = 0; i < length; ++i) {
                        if (m_outPos > limit) {
                            m_outPos = limit;
                            return end(data, status);
                        }
                        if (m_outPos - distance < 0)
                            return end(data, -1);
                        // Copying single bytes lets the source overlap the output: distance 1 with
                        // length 5 repeats the last byte five times.
                        m_out[m_outPos] = m_out[m_outPos - distance];
                        ++m_outPos;
                    }
                }
            }
            if (final)
                return end(data, status);
        }
    }

private:
    struct Table {
        std::vector<int> lengths, symbols;
        int longest = 0, shortest = 16;
    };

    static constexpr int kLenBase[32] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27, 31,
                                         35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0,  0};
    static constexpr int kLenExtra[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
    static constexpr int kDistBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,    17,    25,   33,
                                          49,   65,   97,   129,   193,   257,   385,   513,   769,   1025, 1537,
                                          2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577, 32769, 49153};
    static constexpr int kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                           7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
    static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

    int last() const { return static_cast<int>(m_in.size()) - 1; }

    int end(Bytes &data, int status) {
        data.assign(m_out.begin(), m_out.begin() + m_outPos);
        return status;
    }

    // New bytes go above the bits already held, so the lowest bit is the next one. At the end of
    // the input this returns quietly with too few bits; callers have to compare m_bitCount, and
    // the missing bits read as 0.
    void NeedBits(int n) {
        while (m_bitCount < n) {
            if (m_inPos > last())
                return;
            m_bitBuf += static_cast<std::int64_t>(m_in[m_inPos++]) << m_bitCount;
            m_bitCount += 8;
        }
    }
    void DropBits(int n) {
        m_bitBuf >>= n;
        m_bitCount -= n;
    }
    bool GetBits(int n, int &value) {
        NeedBits(n);
        // A field of 0 bits succeeds even with nothing left, so a symbol without extra bits may
        // end the input. m_bitCount can be below 0 here, after a code that was completed with
        // missing bits.
        if (n > 0 && m_bitCount < n)
            return false;
        value = static_cast<int>(m_bitBuf & ((1 << n) - 1));
        DropBits(n);
        return true;
    }
    bool Decode(const Table &t, int &symbol) {
        NeedBits(t.longest);
        if (m_bitCount <= 0)
            return false;
        for (int n = t.shortest; n <= t.longest; ++n) {
            const int index = static_cast<int>(m_bitBuf & ((1 << n) - 1));
            // An index may belong to a longer code whose upper bits are 0, so the length has to
            // match as well: a three-bit code stored at index 1 is passed over by the one-bit
            // probe.
            if (t.lengths[index] == n) {
                symbol = t.symbols[index];
                DropBits(n);
                return true;
            }
        }
        std::abort(); // a complete code always matches: the oracle itself is broken
    }

    // Codes are sent with their top bit first, but m_bitBuf is read from its lowest bit, so the
    // tables are indexed by the mirrored code: 110 becomes 011.
    static int Reverse(int code, int n) {
        int r = 0;
        for (int i = 0; i < n; ++i, code >>= 1)
            r = r << 1 | (code & 1);
        return r;
    }

    // Returns the code space left over: 0 for a complete code, above 0 for an incomplete one,
    // below 0 for too many codes, in which case no entries are filled.
    static int BuildHuffmanTable(Table &t, const int *lengths, int lastSymbol) {
        int count[17] = {};
        for (int s = 0; s <= lastSymbol; ++s)
            ++count[lengths[s]];
        t.shortest = 16;
        t.longest = 0;
        for (int n = 1; n <= 16; ++n)
            if (count[n]) {
                t.shortest = std::min(t.shortest, n);
                t.longest = n;
            }
        // Each further bit doubles the free codes. Lengths 1, 2, 2 leave 2 - 1 = 1, then 2 - 2 =
        // 0; three codes of length 1 give 2 - 3 = -1.
        int left = 1;
        for (int n = 1; n <= t.longest; ++n) {
            left = left * 2 - count[n];
            if (left < 0)
                return left;
        }
        t.lengths.assign(std::size_t{1} << t.longest, 0);
        t.symbols.assign(std::size_t{1} << t.longest, 0);
        // next[b] is the first code of length b. Lengths 2, 1, 2 give next[1] = 0 and next[2] = (0
        // + 1) * 2 = 2, so the symbols get 10, 0 and 11. count[0] is cleared because symbols
        // without a code must not shift the others.
        int next[17] = {};
        count[0] = 0;
        int code = 0;
        for (int b = 1; b <= t.longest; ++b) {
            code = (code + count[b - 1]) * 2;
            next[b] = code;
        }
        for (int s = 0; s <= lastSymbol; ++s) {
            const int n = lengths[s];
            if (n == 0)
                continue;
            const int index = Reverse(next[n]++, n);
            t.lengths[index] = n;
            t.symbols[index] = s;
        }
        return left;
    }

    int BuildFixedTrees() {
        if (!m_fixedBuilt) {
            int lengths[288];
            for (int s = 0; s < 288; ++s)
                lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            if (BuildHuffmanTable(m_fixedLit, lengths, 287) != 0)
                return -1;
            std::fill(lengths, lengths + 32, 5);
            BuildHuffmanTable(m_fixedDist, lengths, 31);
            m_fixedBuilt = true;
        }
        m_lit = &m_fixedLit;
        m_dist = &m_fixedDist;
        return 0;
    }

    // 0 built, 1 input ran out, other values: the code cannot be built.
    int BuildDynamicTrees() {
        int hlit, hdist, hclen;
        if (!GetBits(5, hlit) || !GetBits(5, hdist) || !GetBits(4, hclen))
            return 1;
        hlit += 257;
        hdist += 1;
        hclen += 4;
        int cl[19] = {};
        for (int i = 0; i < hclen; ++i)
            if (!GetBits(3, cl[kOrder[i]]))
                return 1;
        Table clTable;
        if (BuildHuffmanTable(clTable, cl, 18) != 0)
            return -1;
        // The lengths of both alphabets come as one run, so a repeat may cross from the literals
        // into the distances; the split at hlit comes afterwards.
        std::vector<int> lengths;
        while (static_cast<int>(lengths.size()) < hlit + hdist) {
            int sym, extra;
            if (!Decode(clTable, sym))
                return 1;
            if (sym < 16) {
                lengths.push_back(sym);
                continue;
            }
            if (sym == 16 && lengths.empty())
                return -5;
            const int bits = sym == 16 ? 2 : sym == 17 ? 3 : 7;
            if (!GetBits(bits, extra))
                return 1;
            // Symbol 16 repeats the last length 3 to 6 times, 17 and 18 write 3 to 10 and 11 to
            // 138 zeros; 18 with extra 5 writes 16.
            const int repeat = (sym == 18 ? 11 : 3) + extra;
            const int value = sym == 16 ? lengths.back() : 0;
            if (static_cast<int>(lengths.size()) + repeat > hlit + hdist)
                return -6;
            lengths.insert(lengths.end(), repeat, value);
        }
        if (BuildHuffmanTable(m_dynLit, lengths.data(), hlit - 1) != 0)
            return -1;
        const int r = BuildHuffmanTable(m_dynDist, lengths.data() + hlit, hdist - 1);
        m_lit = &m_dynLit;
        m_dist = &m_dynDist;
        // An incomplete code can return 1, which Inflate would take for input that ran out, so it
        // is passed on as 2, a table that cannot be built.
        return r == 1 ? 2 : r;
    }

    Bytes m_in, m_out;
    int m_outPos = 0, m_inPos = 0, m_bitCount = 0;
    std::int64_t m_bitBuf = 0;
    Table m_fixedLit, m_fixedDist, m_dynLit, m_dynDist;
    bool m_fixedBuilt = false;
    // Both point into this object's own tables, so a copied object would use the original's until
    // its next compressed block sets them.
    const Table *m_lit = nullptr;
    const Table *m_dist = nullptr;
};

} // namespace png_reference
