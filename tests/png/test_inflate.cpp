// The inflater against a plain byte-at-a-time decoder written from the format description,
// against zlib, and on hand-built bit streams.
#include "png/inflate.h"
#include "reference_inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

using png_reference::ReferenceInflater;

// ---------------------------------------------------------------------------------------------

struct Result {
    int status;
    Bytes out;
    int messages;
    bool operator==(const Result &) const = default;
};

int g_messages = 0;

class InflateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages = 0;
        png::setMessageHandler([](const char *text) {
            EXPECT_STREQ(text, "Error in tree creation (Static)");
            ++g_messages;
        });
    }
    void TearDown() override { png::setMessageHandler(nullptr); }

    Result fast(const Bytes &stream, std::size_t size, bool deflate64 = false) {
        const int before = g_messages;
        Bytes out;
        const int status = inflater.Inflate(stream, size, deflate64, out);
        return {status, out, g_messages - before};
    }
    Result reference(const Bytes &stream, std::size_t size, bool deflate64 = false) {
        const int before = oracle.messages;
        Bytes data = stream;
        const int status = oracle.Inflate(data, static_cast<int>(size), deflate64);
        return {status, data, oracle.messages - before};
    }
    void expectSame(const Bytes &stream, std::size_t size, bool deflate64 = false) {
        const Result want = reference(stream, size, deflate64);
        const Result got = fast(stream, size, deflate64);
        ASSERT_EQ(got.status, want.status) << "size " << size << ", stream of " << stream.size();
        ASSERT_EQ(got.messages, want.messages) << "size " << size << ", stream of " << stream.size();
        ASSERT_EQ(got.out.size(), want.out.size()) << "size " << size << ", stream of " << stream.size();
        ASSERT_TRUE(got.out == want.out) << "size " << size << ", stream of " << stream.size();
        ASSERT_EQ(inPieces(stream, size, deflate64), got) << "in pieces; size " << size << ", stream of " << stream.size();
    }
    // The stream cut into pieces of mixed sizes, empty ones and single bytes among them, as the
    // IDAT chunks of a file may cut it.
    Result inPieces(const Bytes &stream, std::size_t size, bool deflate64 = false) {
        static constexpr std::size_t kSizes[] = {0, 1, 37, 2, 300, 1, 31, 33, 64, 0, 5, 4096, 3, 65, 16, 200};
        std::vector<std::span<const std::uint8_t>> pieces;
        std::size_t at = 0;
        for (std::size_t k = stream.size() % 7; at < stream.size(); ++k) {
            const std::size_t n = std::min(kSizes[k % std::size(kSizes)], stream.size() - at);
            pieces.emplace_back(stream.data() + at, n);
            at += n;
        }
        const int before = g_messages;
        Bytes out;
        const int status = inflater.Inflate(std::span<const std::span<const std::uint8_t>>(pieces), size, deflate64, out);
        return {status, out, g_messages - before};
    }

    png::Inflater inflater;
    ReferenceInflater oracle;
};

// Raw DEFLATE stream (zlib header removed) of data.
Bytes deflateRaw(const Bytes &data, int level, int strategy, int windowBits = 15) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, strategy), Z_OK);
    Bytes out(deflateBound(&z, data.size()) + 16);
    z.next_in = const_cast<Bytes::value_type *>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    out.erase(out.begin(), out.begin() + 2);
    return out;
}

// Data with the kinds of redundancy image rows have.
Bytes sample(int kind, std::size_t size, std::mt19937 &rng) {
    Bytes d(size);
    switch (kind) {
    case 0:  // noise
        for (auto &b : d)
            b = static_cast<std::uint8_t>(rng());
        break;
    case 1:  // few symbols, short repeats
        for (auto &b : d)
            b = "abcab  aa\n"[rng() % 10];
        break;
    case 2:  // long runs: distance 1, lengths 258
        for (std::size_t i = 0; i < size;) {
            const std::size_t run = std::min<std::size_t>(size - i, 1 + rng() % 2000);
            std::fill_n(d.begin() + static_cast<std::ptrdiff_t>(i), run, static_cast<std::uint8_t>(rng()));
            i += run;
        }
        break;
    case 3:  // a block of noise repeated 32768 bytes later
        for (std::size_t i = 0; i < size; ++i)
            d[i] = i < 32768 ? static_cast<std::uint8_t>(rng()) : d[i - 32768];
        break;
    case 7:  // 16-bit samples, a smooth high byte and a noisy low one: literal codes of 4 and 8 bits,
             // which pair up in a wider root table, and rare bytes whose codes go past it
        for (std::size_t i = 0; i < size; ++i)
            d[i] = static_cast<std::uint8_t>(rng() % 1000 == 0 ? 8 + rng() % 120 : i % 2 ? 128 + rng() % 128 : rng() % 8);
        break;
    default:  // smooth gradient pixels with small periods (3, 4, 6 bytes)
        for (std::size_t i = 0; i < size; ++i)
            d[i] = static_cast<std::uint8_t>((i % (3 + kind % 4)) * 40 + (i / 997) + (rng() % 7 == 0));
        break;
    }
    return d;
}

TEST_F(InflateTest, MatchesZlibAndReferenceOnCompressedData) {
    std::mt19937 rng(1234);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (int kind = 0; kind < 8; ++kind) {
        for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{70000}}) {
            const Bytes data = sample(kind, size, rng);
            for (int level : {0, 1, 6, 9}) {
                for (int strategy : strategies) {
                    const Bytes stream = deflateRaw(data, level, strategy);
                    const Result got = fast(stream, data.size());
                    ASSERT_EQ(got.status, 0) << kind << " " << size << " " << level << " " << strategy;
                    ASSERT_TRUE(got.out == data) << kind << " " << size << " " << level << " " << strategy;
                    expectSame(stream, data.size());
                    // Read as Deflate64, length 258 takes 16 more bits: a different but
                    // equally defined decoding.
                    if (size > 1 && level == 9)
                        expectSame(stream, data.size() + 70000, true);
                }
            }
        }
    }
}

// The output limit: a predicted size too small by 0, 1, 2 or many bytes, and one too large.
TEST_F(InflateTest, PredictedSizeTooSmallStopsAtTheMarginLikeTheReference) {
    std::mt19937 rng(99);
    for (int kind : {0, 1, 2, 4}) {
        const Bytes data = sample(kind, 5000, rng);
        for (int level : {0, 6}) {
            const Bytes stream = deflateRaw(data, level, Z_DEFAULT_STRATEGY);
            for (std::size_t size : {std::size_t{0}, std::size_t{50}, std::size_t{4898}, std::size_t{4899},
                                     std::size_t{4900}, std::size_t{4901}, std::size_t{6000}})
                expectSame(stream, size);
        }
    }
}

// Damaged streams: every truncation of a few streams, random bit flips, and pure noise.
TEST_F(InflateTest, DamagedStreamsMatchTheReference) {
    std::mt19937 rng(7);
    for (int kind : {0, 1, 2, 4}) {
        const Bytes data = sample(kind, 3000, rng);
        for (int level : {0, 1, 9}) {
            const Bytes stream = deflateRaw(data, level, level == 1 ? Z_FIXED : Z_DEFAULT_STRATEGY);
            for (std::size_t cut = 0; cut < stream.size(); ++cut)
                expectSame(Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), data.size());
            for (int trial = 0; trial < 300; ++trial) {
                Bytes broken = stream;
                for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
                    broken[rng() % broken.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                expectSame(broken, data.size() - rng() % 200, trial % 5 == 0);
            }
        }
    }
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes noise(rng() % 400);
        for (auto &b : noise)
            b = static_cast<std::uint8_t>(rng());
        if (!noise.empty())
            noise[0] = static_cast<std::uint8_t>((noise[0] & ~6) | (trial % 2 ? 2 : 4));  // fixed or dynamic
        expectSame(noise, rng() % 3000, trial % 3 == 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Hand-built streams.

class BitWriter {
public:
    // value's n low bits, least significant first (header fields, extra bits).
    BitWriter &bits(std::uint32_t value, int n) {
        for (int i = 0; i < n; ++i)
            put((value >> i) & 1);
        return *this;
    }
    // A Huffman code of length n, most significant bit first.
    BitWriter &code(std::uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i)
            put((value >> i) & 1);
        return *this;
    }
    // Fixed-code symbols.
    BitWriter &lit(int s) {
        if (s < 144)
            return code(0x30 + s, 8);
        if (s < 256)
            return code(0x190 + s - 144, 9);
        if (s < 280)
            return code(s - 256, 7);
        return code(0xC0 + s - 280, 8);
    }
    BitWriter &dist(int d) { return code(d, 5); }
    BitWriter &bytes(std::initializer_list<int> list) {
        align();
        for (int b : list)
            m_data.push_back(static_cast<std::uint8_t>(b));
        return *this;
    }
    BitWriter &align() {
        m_count = 0;
        return *this;
    }
    Bytes done() const { return m_data; }

private:
    void put(unsigned bit) {
        if (m_count == 0)
            m_data.push_back(0);
        m_data.back() |= static_cast<std::uint8_t>(bit << m_count);
        m_count = (m_count + 1) % 8;
    }
    Bytes m_data;
    int m_count = 0;
};

struct EdgeCase {
    const char *name;
    Bytes stream;
    std::size_t size;
    bool deflate64;
    int status;
    Bytes out;
    int messages;
};

Bytes repeat(Bytes head, std::size_t n, std::uint8_t value) {
    head.insert(head.end(), n, value);
    return head;
}

Bytes concat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<EdgeCase> edgeCases() {
    std::vector<EdgeCase> cases;
    // BFINAL 1, BTYPE 00; LEN 0, NLEN FFFF; then the Adler-32.
    cases.push_back({"empty stored block", BitWriter().bits(1, 1).bits(0, 2).bytes({0, 0, 0xFF, 0xFF, 0, 0, 0, 1}).done(),
                     10, false, 0, {}, 0});
    // The same without anything after NLEN: the header is too near the end.
    cases.push_back({"stored block at the very end", BitWriter().bits(1, 1).bits(0, 2).bytes({0, 0, 0xFF, 0xFF}).done(),
                     10, false, -1, {}, 0});
    // LEN 2 with NLEN 0000: copied anyway, status -2.
    cases.push_back({"stored block with wrong NLEN",
                     BitWriter().bits(1, 1).bits(0, 2).bytes({2, 0, 0, 0, 'h', 'i', 0, 0}).done(), 10, false, -2,
                     {'h', 'i'}, 0});
    // LEN 3 but only two data bytes: not copied.
    cases.push_back({"stored block past the input",
                     BitWriter().bits(1, 1).bits(0, 2).bytes({3, 0, 0xFC, 0xFF, 'a', 'b'}).done(), 10, false, -1, {}, 0});
    // Stored block of 12 bytes for size 0: capacity is 101 bytes, so 12 fit... size 0 allows 101.
    cases.push_back({"stored block filling size + 101", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(0, 2).bytes({101, 0, 0xFF - 101, 0xFF});
                         Bytes s = repeat(w.done(), 101, 7);
                         return concat(s, {0, 0, 0, 0});
                     }(),
                     0, false, 0, Bytes(101, 7), 0});
    cases.push_back({"stored block one past size + 101", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(0, 2).bytes({102, 0, 0xFF - 102, 0xFF});
                         Bytes s = repeat(w.done(), 102, 7);
                         return concat(s, {0, 0, 0, 0});
                     }(),
                     0, false, -1, {}, 0});
    // BTYPE 11.
    cases.push_back({"reserved block type", BitWriter().bits(1, 1).bits(3, 2).bytes({0, 0, 0, 0}).done(), 10, false, -1, {}, 0});
    // Fixed block: 'a', then length 258 (symbol 285) at distance 1 (code 0), end of block.
    cases.push_back({"distance 1 length 258", BitWriter().bits(1, 1).bits(1, 2).lit('a').lit(285).dist(0).lit(256).done(),
                     259, false, 0, Bytes(259, 'a'), 0});
    // 'x', symbol 286 with distance symbol 3, 'y': nothing copied, the distance consumed.
    cases.push_back({"length symbols 286 and 287 copy nothing",
                     BitWriter().bits(1, 1).bits(1, 2).lit('x').lit(286).dist(3).lit(287).dist(29).bits(0, 13).lit('y').lit(256).done(),
                     2, false, 0, {'x', 'y'}, 0});
    // Symbol 286 with a distance before the start copies nothing and is not an error.
    cases.push_back({"length 0 with a distance before the start",
                     BitWriter().bits(1, 1).bits(1, 2).lit(286).dist(10).bits(0, 4).lit('z').lit(256).done(), 1, false, 0,
                     {'z'}, 0});
    // Literal 'q', then a match of length 3 at distance 2: before the start.
    cases.push_back({"distance before the start", BitWriter().bits(1, 1).bits(1, 2).lit('q').lit(257).dist(1).lit(256).done(), 10,
                     false, -1, {'q'}, 0});
    // Output over the limit by literals: size 0 allows indices 0..100; 103 literals give 100 bytes.
    cases.push_back({"literals past size + 101", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(1, 2);
                         for (int i = 0; i < 103; ++i)
                             w.lit(i);
                         return w.lit(256).done();
                     }(),
                     0, false, 0,
                     [] {
                         Bytes b;
                         for (int i = 0; i < 100; ++i)
                             b.push_back(static_cast<std::uint8_t>(i));
                         return b;
                     }(),
                     0});
    // Exactly size + 101 literals: all kept.
    cases.push_back({"literals filling size + 101", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(1, 2);
                         for (int i = 0; i < 101; ++i)
                             w.lit(5);
                         return w.lit(256).done();
                     }(),
                     0, false, 0, Bytes(101, 5), 0});
    // 'r' then length 258 at distance 1: 259 bytes for size 0 give 100.
    cases.push_back({"copy past size + 101", BitWriter().bits(1, 1).bits(1, 2).lit('r').lit(285).dist(0).lit(256).done(), 0, false, 0,
                     Bytes(100, 'r'), 0});
    // Distance symbols 30 and 31 (14 extra bits): 32769 and 49153 + 16383 = 65536 bytes back.
    cases.push_back({"distance symbols 30 and 31", [] {
                         BitWriter w;
                         w.bits(0, 1).bits(0, 2).bytes({0xFF, 0xFF, 0, 0});
                         Bytes s = repeat(w.done(), 65535, 0);
                         for (std::size_t i = 0; i < 65535; ++i)
                             s[5 + i] = static_cast<std::uint8_t>(i * 7);
                         BitWriter t;
                         t.bits(1, 1).bits(1, 2).lit(0xAB);
                         t.lit(257).dist(30).bits(0, 14);        // 3 bytes from 32769 back
                         t.lit(257).dist(31).bits(16383, 14);    // 3 bytes from 65536 back
                         t.lit(256);
                         return concat(s, t.done());
                     }(),
                     65542, false, 0,
                     [] {
                         Bytes b(65535);
                         for (std::size_t i = 0; i < 65535; ++i)
                             b[i] = static_cast<std::uint8_t>(i * 7);
                         b.push_back(0xAB);
                         for (int i = 0; i < 3; ++i)
                             b.push_back(b[b.size() - 32769]);
                         for (int i = 0; i < 3; ++i)
                             b.push_back(b[b.size() - 65536]);
                         return b;
                     }(),
                     0});
    // Deflate64: symbol 285 reads 16 more bits, 3 + 65535; symbol 284 with extra 31 (= 258)
    // as well: 3 + 2.
    cases.push_back({"Deflate64 long lengths",
                     BitWriter().bits(1, 1).bits(1, 2).lit('d').lit(285).bits(65535, 16).dist(0).lit(284).bits(31, 5).bits(2, 16).dist(0).lit(256).done(),
                     65544, true, 0, Bytes(1 + 65538 + 5, 'd'), 0});
    cases.push_back({"symbol 284 with extra 31 is 258 without Deflate64",
                     BitWriter().bits(1, 1).bits(1, 2).lit('e').lit(284).bits(31, 5).dist(0).lit(256).done(), 259, false, 0,
                     Bytes(259, 'e'), 0});
    // Dynamic header: HLIT 257, HDIST 1, HCLEN 18 (code-length symbols 16,17,18,0,8,7,9,6,10,5,
    // 11,4,12,3,13,2,14,1): lengths 1 for symbols 0 and 1 only; then 256 ones... An incomplete
    // code: literal/length lengths all 1 except one. Build: symbol 1 (length 1) x 2 codes.
    // Here: CL code lengths: symbol 1 -> 1, symbol 0 -> 1 (complete, 1 bit each: '0'=sym0,
    // '1'=sym1). Lit/len: 256 zeros (sym 0), then length 1 for 256 (EOB), 1 for... we only have
    // 257 lit/len symbols + 1 distance: give symbol 255 and 256 length 1, distance 0 length 1.
    // The distance code then has one code of length 1: incomplete, so the message box.
    cases.push_back({"single one-bit distance code", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(14, 4);
                         // order 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1: 0 gets 1, 1 gets 1
                         for (int s : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1})
                             w.bits(s == 0 || s == 1 ? 1 : 0, 3);
                         for (int i = 0; i < 255; ++i)
                             w.code(0, 1);  // length 0
                         w.code(1, 1).code(1, 1);  // symbols 255 and 256: length 1
                         w.code(1, 1);             // distance 0: length 1
                         return w.code(0, 1).bytes({0, 0, 0, 0}).done();
                     }(),
                     10, false, 0, {}, 1});
    // Code-length symbol 16 first: the code cannot be built.
    cases.push_back({"repeat with no previous length", [] {
                         BitWriter w;
                         w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4);  // HCLEN 4: 16,17,18,0
                         w.bits(1, 3).bits(0, 3).bits(0, 3).bits(1, 3);             // 16 and 0: one bit each
                         return w.code(1, 1).bits(0, 2).bytes({0, 0, 0, 0}).done();    // '1' = symbol 16
                     }(),
                     10, false, 0, {}, 1});
    // The last code ends in missing bits that happen to be zeros: the end-of-block code 0000000
    // is cut to its first 5 bits. Decoded, with status 0.
    cases.push_back({"end-of-block code cut short", [] {
                         Bytes s = BitWriter().bits(1, 1).bits(1, 2).lit('k').lit(256).done();
                         s.pop_back();  // 3 + 8 + 7 bits: the last byte held the end-of-block code's last 2 bits
                         return s;
                     }(),
                     1, false, 0, {'k'}, 0});
    // A literal with no real bits left: -1 with the output so far.
    cases.push_back({"stream that ends before its final block", BitWriter().bits(0, 1).bits(1, 2).lit('m').lit(256).done(), 10, false,
                     -1, {'m'}, 0});
    return cases;
}

// Writes a dynamic block header for the given code lengths (the code-length code gives
// symbols 0..15 four bits each) and returns the canonical codes, for writing symbols.
std::vector<std::uint32_t> dynamicHeader(BitWriter &w, const std::vector<int> &lit, const std::vector<int> &dist) {
    w.bits(static_cast<std::uint32_t>(lit.size() - 257), 5).bits(static_cast<std::uint32_t>(dist.size() - 1), 5).bits(15, 4);
    for (int s : {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15})
        w.bits(s < 16 ? 4 : 0, 3);
    for (int n : lit)
        w.code(static_cast<std::uint32_t>(n), 4);
    for (int n : dist)
        w.code(static_cast<std::uint32_t>(n), 4);
    int count[16] = {}, next[16] = {};
    for (int n : lit)
        ++count[n];
    count[0] = 0;
    for (int n = 1, code = 0; n < 16; ++n)
        next[n] = code = (code + count[n - 1]) << 1;
    std::vector<std::uint32_t> codes(lit.size());
    for (std::size_t s = 0; s < lit.size(); ++s)
        if (lit[s])
            codes[s] = static_cast<std::uint32_t>(next[lit[s]]++);
    return codes;
}

// The check that a stored block's header is not too near the end counts the bytes that the
// byte-wise reader loaded while looking up the previous code: with an end-of-block code of
// one bit and a longest code of 15 bits, that reaches up to two bytes further than the bits
// used. Both outcomes occur here, each as the reference gives it.
TEST_F(InflateTest, StoredBlockCheckCountsTheLookAhead) {
    std::vector<int> lit(257, 0), dist{1, 1};
    lit[256] = 1;
    for (int s = 0; s < 14; ++s)
        lit[static_cast<std::size_t>(s)] = s + 2;  // lengths 2..15
    lit[14] = 15;
    int statuses[2] = {};
    for (int literals = 0; literals < 16; ++literals) {
        for (int trailing = 0; trailing < 4; ++trailing) {
            BitWriter w;
            w.bits(0, 1).bits(2, 2);
            const auto codes = dynamicHeader(w, lit, dist);
            for (int i = 0; i < literals; ++i)
                w.code(codes[static_cast<std::size_t>(i % 3)], lit[static_cast<std::size_t>(i % 3)]);
            w.code(codes[256], 1).bits(1, 1).bits(0, 2).bytes({0, 0, 0xFF, 0xFF});
            Bytes stream = repeat(w.done(), static_cast<std::size_t>(trailing), 0);
            expectSame(stream, 100);
            ++statuses[fast(stream, 100).status == 0];
        }
    }
    EXPECT_GT(statuses[0], 0);
    EXPECT_GT(statuses[1], 0);
}

TEST_F(InflateTest, EdgeCasesOfHandBuiltStreams) {
    for (const EdgeCase &c : edgeCases()) {
        SCOPED_TRACE(c.name);
        const Result got = fast(c.stream, c.size, c.deflate64);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.messages, c.messages);
        // After the message box, the output is the compressed input as it was.
        const Bytes &want = c.messages ? c.stream : c.out;
        EXPECT_EQ(got.out.size(), want.size());
        EXPECT_TRUE(got.out == want);
        expectSame(c.stream, c.size, c.deflate64);
    }
}

// The end-of-block code "cut short" case above relies on the layout of its bits; check it.
TEST(InflateBitLayout, ReverseBits) {
    EXPECT_EQ(png::ReverseBits(0b1101, 4), 0b1011u);
    EXPECT_EQ(png::ReverseBits(1, 15), 1u << 14);
    EXPECT_EQ(png::ReverseBits(0xFFFF, 0), 0u);
}

TEST_F(InflateTest, FixedTablesAreKeptAcrossCalls) {
    const Bytes stream = BitWriter().bits(0, 1).bits(1, 2).lit('a').lit(256).bits(1, 1).bits(1, 2).lit('b').lit(256).done();
    // Streams of stored and dynamic blocks build no fixed tables.
    Bytes mixed(3000);
    std::mt19937 rng(7);
    for (auto &b : mixed)
        b = static_cast<std::uint8_t>(rng() % 16);
    const Bytes dynamic = deflateRaw(mixed, 9, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(fast(deflateRaw(mixed, 0, Z_DEFAULT_STRATEGY), mixed.size()).status, 0);
    EXPECT_EQ(fast(dynamic, mixed.size()).status, 0);
    EXPECT_EQ(inflater.fixedTables(), nullptr);
    // Tables built again would be allocated while the kept ones still exist, at another
    // address; one fixed block a call, so no freed address can come back in between.
    const Bytes single = BitWriter().bits(1, 1).bits(1, 2).lit('c').lit(256).done();
    EXPECT_TRUE(fast(single, 1).out == (Bytes{'c'}));
    const png::HuffmanTables *built = inflater.fixedTables();
    ASSERT_NE(built, nullptr);
    for (int call = 0; call < 3; ++call) {
        EXPECT_TRUE(fast(single, 1).out == (Bytes{'c'}));
        EXPECT_EQ(inflater.fixedTables(), built) << "call " << call;
    }
    // The second fixed block of a stream decodes with them too.
    const Result got = fast(stream, 2);
    EXPECT_EQ(got.status, 0);
    EXPECT_TRUE(got.out == (Bytes{'a', 'b'}));
    EXPECT_EQ(inflater.fixedTables(), built);
    // A later stream of other blocks leaves them as they are.
    EXPECT_TRUE(fast(dynamic, mixed.size()).out == mixed);
    EXPECT_EQ(inflater.fixedTables(), built);
}

TEST_F(InflateTest, InputMayLiveInTheOutputVector) {
    Bytes data(5000);
    std::mt19937 rng(3);
    for (auto &b : data)
        b = static_cast<std::uint8_t>(rng() % 16);
    Bytes buffer = deflateRaw(data, 6, Z_DEFAULT_STRATEGY);
    EXPECT_EQ(inflater.Inflate(buffer, data.size(), false, buffer), 0);
    EXPECT_TRUE(buffer == data);
}

// The densest streams there are (one bit for a 258-byte match, one for its distance) still
// come back whole when the prediction is far larger than they can yield, in both modes.
TEST_F(InflateTest, DensestStreamsComeBackWholeUnderALargePrediction) {
    std::vector<int> lit(286, 0), dist{1, 1};
    lit[0] = 2;
    lit[256] = 2;
    lit[285] = 1;
    for (const bool deflate64 : {false, true}) {
        const int kMatches = deflate64 ? 400 : 40000;
        BitWriter w;
        w.bits(1, 1).bits(2, 2);
        const auto codes = dynamicHeader(w, lit, dist);
        w.code(codes[0], 2);
        for (int i = 0; i < kMatches; ++i) {
            w.code(codes[285], 1);
            if (deflate64)
                w.bits(0xFFFF, 16);
            w.code(0, 1);
        }
        w.code(codes[256], 2);
        const Bytes stream = w.done();
        const std::size_t length = deflate64 ? 3 + 0xFFFF : 258;
        const Result got = fast(stream, std::size_t{1} << 29, deflate64);
        EXPECT_EQ(got.status, 0);
        ASSERT_EQ(got.out.size(), 1 + length * std::size_t(kMatches)) << deflate64;
        EXPECT_TRUE(std::all_of(got.out.begin(), got.out.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST_F(InflateTest, OversizedPredictionIsRefused) {
    Bytes out{1, 2, 3};
    EXPECT_EQ(inflater.Inflate(Bytes{3, 0}, png::kInflateMaxPredicted + 1, false, out), png::kInflateError);
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------------------------
// Every PngSuite image: the joined IDAT data after the zlib header, predicted size = the size
// zlib inflates it to.

Bytes idatStream(const std::filesystem::path &file) {
    std::ifstream f(file, std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Bytes joined;
    for (std::size_t p = 8; p + 12 <= png.size();) {
        const std::size_t len = std::size_t{png[p]} << 24 | std::size_t{png[p + 1]} << 16 | std::size_t{png[p + 2]} << 8 | png[p + 3];
        if (len > png.size() - p - 12)
            break;
        if (std::memcmp(&png[p + 4], "IDAT", 4) == 0)
            joined.insert(joined.end(), png.begin() + static_cast<std::ptrdiff_t>(p + 8),
                          png.begin() + static_cast<std::ptrdiff_t>(p + 8 + len));
        p += len + 12;
    }
    return joined;
}

Bytes zlibInflate(const Bytes &stream) {
    z_stream z{};
    inflateInit(&z);
    Bytes out;
    std::uint8_t chunk[65536];
    z.next_in = const_cast<std::uint8_t *>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int rc;
    do {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : Bytes{};
}

TEST_F(InflateTest, EveryPngSuiteImageDataStream) {
    const std::filesystem::path dir = "../shared/testdata/pngsuite";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Bytes stream = idatStream(entry.path());
        const Bytes want = zlibInflate(stream);
        if (stream.size() < 2 || want.empty())
            continue;  // the broken files without image data
        const Bytes raw(stream.begin() + 2, stream.end());
        const Result got = fast(raw, want.size());
        EXPECT_EQ(got.status, 0);
        EXPECT_TRUE(got.out == want);
        EXPECT_EQ(inPieces(raw, want.size()), got);
        expectSame(raw, want.size());
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

}  // namespace
