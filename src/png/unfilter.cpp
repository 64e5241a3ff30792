#include "png/unfilter.h"
#include "png/cpu_paths.h"
#include "png/unfilter_steps.h"

#include <cstring>

namespace png {
namespace {

using u8 = std::uint8_t;

// Branch-free Paeth on ints: the same choice as PaethPredictor.
inline int paeth(int a, int b, int c)
{
    int pa = b - c, pb = a - c, pc = pa + pb;
    pa = pa < 0 ? -pa : pa;
    pb = pb < 0 ? -pb : pb;
    pc = pc < 0 ? -pc : pc;
    const int ab = pb < pa ? b : a;
    const int m = pb < pa ? pb : pa;
    return pc < m ? c : ab;
}

template <int B>
void sub(const u8 *src, u8 *out, std::size_t n)
{
    std::size_t i = 0;
    for (; i < n && i < std::size_t(B); ++i)
        out[i] = src[i];
    for (; i < n; ++i)
        out[i] = u8(src[i] + out[i - B]);
}

template <int B>
void avg(const u8 *src, const u8 *prior, u8 *out, std::size_t n)
{
    std::size_t i = 0;
    for (; i < n && i < std::size_t(B); ++i)
        out[i] = u8(src[i] + (prior[i] >> 1));
    for (; i < n; ++i)
        out[i] = u8(src[i] + ((out[i - B] + prior[i]) >> 1));
}

// From byte begin on, the bytes before it done.
template <int B>
void paethRow(const u8 *src, const u8 *prior, u8 *out, std::size_t begin, std::size_t n)
{
    std::size_t i = begin;
    for (; i < n && i < std::size_t(B); ++i)
        out[i] = u8(src[i] + prior[i]); // left and upper-left are 0: the predictor gives up
    for (; i < n; ++i)
        out[i] = u8(src[i] + paeth(out[i - B], prior[i], prior[i - B]));
}

#if defined(__SSE2__)
using namespace simd;

// Whole pixels of 3 to 8 bytes at once; the chain through the left pixel stays, but each step
// handles all channels.
template <int B>
void paethSimd(const u8 *src, const u8 *prior, u8 *out, std::size_t n)
{
    // Whole 4- or 8-byte loads and stores: a 3- or 6-byte pixel also moves bytes of the next
    // pixel, which that pixel's own step then overwrites (out is a separate buffer).
    constexpr std::size_t W = B <= 4 ? 4 : 8;
    const __m128i z = _mm_setzero_si128();
    __m128i a = z, c = z;
    std::size_t i = 0;
    for (; i + W <= n; i += B) {
        const __m128i b = _mm_unpacklo_epi8(W == 4 ? load4(prior + i) : load8(prior + i), z);
        const __m128i x = _mm_unpacklo_epi8(W == 4 ? load4(src + i) : load8(src + i), z);
        a = paethStep(a, b, c, x);
        c = b;
        if constexpr (W == 4)
            store4(out + i, _mm_packus_epi16(a, a));
        else
            store8(out + i, _mm_packus_epi16(a, a));
    }
    paethRow<B>(src, prior, out, i, n);
}

// paethSimd on the SSE4.1 step, for CPUs that have it. The loop is repeated rather than shared:
// the step inlines only into a function built for SSE4.1, and a template built so would let the
// compiler use SSE4.1 in the base build too.
template <int B>
__attribute__((target("sse4.1"))) void paethSimdSse41(const u8 *src, const u8 *prior, u8 *out, std::size_t n)
{
    constexpr std::size_t W = B <= 4 ? 4 : 8;
    const __m128i z = _mm_setzero_si128();
    __m128i a = z, c = z;
    std::size_t i = 0;
    for (; i + W <= n; i += B) {
        const __m128i b = _mm_unpacklo_epi8(W == 4 ? load4(prior + i) : load8(prior + i), z);
        a = paethStepSse41(a, b, c, _mm_unpacklo_epi8(W == 4 ? load4(src + i) : load8(src + i), z));
        c = b;
        W == 4 ? store4(out + i, _mm_packus_epi16(a, a)) : store8(out + i, _mm_packus_epi16(a, a));
    }
    paethRow<B>(src, prior, out, i, n);
}

// Sub and Average a whole pixel a step, the left pixel kept in a register: the byte-wise loops
// wait on the store of the byte they have just written. Loads and stores are whole, as in
// paethSimd.
template <int B>
void subSimd(const u8 *src, u8 *out, std::size_t n)
{
    constexpr std::size_t W = B <= 4 ? 4 : 8;
    __m128i a = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + W <= n; i += B) {
        a = _mm_add_epi8(W == 4 ? load4(src + i) : load8(src + i), a);
        W == 4 ? store4(out + i, a) : store8(out + i, a);
    }
    for (; i < n; ++i)
        out[i] = u8(src[i] + (i >= std::size_t(B) ? out[i - B] : 0));
}

// Sub on 1- and 2-byte pixels, 16 bytes a step: running sums inside the block by doubling
// shifts, plus the last pixel before it in every lane.
template <int B>
void subPrefix(const u8 *src, u8 *out, std::size_t n)
{
    __m128i carry = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if constexpr (B == 1)
            x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, carry);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), x);
        const __m128i last = B == 1 ? _mm_unpackhi_epi8(x, x) : x; // last pixel in word 7
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(last, 0xFF), 0xFF);
    }
    u8 left[B];
    for (int k = 0; k < B; ++k)
        left[k] = i >= std::size_t(B) ? out[i - B + k] : 0;
    for (int k = 0; i < n; ++i, k = (k + 1) % B)
        out[i] = left[k] = u8(src[i] + left[k]);
}

// Average keeps the complement of the left pixel (see averageStep).
template <int B>
void avgSimd(const u8 *src, const u8 *prior, u8 *out, std::size_t n)
{
    constexpr std::size_t W = B <= 4 ? 4 : 8;
    const __m128i ones = _mm_set1_epi8(-1);
    __m128i na = ones; // the complement of a left pixel of zeros
    std::size_t i = 0;
    for (; i + W <= n; i += B) {
        const __m128i nb = _mm_xor_si128(W == 4 ? load4(prior + i) : load8(prior + i), ones);
        na = averageStep(na, nb, W == 4 ? load4(src + i) : load8(src + i));
        const __m128i a = _mm_xor_si128(na, ones);
        W == 4 ? store4(out + i, a) : store8(out + i, a);
    }
    for (; i < n; ++i)
        out[i] = u8(src[i] + (((i >= std::size_t(B) ? out[i - B] : 0) + prior[i]) >> 1));
}
#endif

template <int B>
void unfilter(int type, const u8 *src, const u8 *prior, u8 *out, std::size_t n)
{
#if defined(__SSE2__)
    if constexpr (B <= 2) {
        if (type == 1) {
            subPrefix<B>(src, out, n);
            return;
        }
    }
    if constexpr (B >= 3) {
        if (out != src && (type == 1 || type == 3 || type == 4)) {
            if (type == 1)
                subSimd<B>(src, out, n);
            else if (type == 3)
                avgSimd<B>(src, prior, out, n);
            else if (UseSse41())
                paethSimdSse41<B>(src, prior, out, n);
            else
                paethSimd<B>(src, prior, out, n);
            return;
        }
    }
#endif
    switch (type) {
    case 1:
        sub<B>(src, out, n);
        break;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = u8(src[i] + prior[i]);
        break;
    case 3:
        avg<B>(src, prior, out, n);
        break;
    case 4:
        paethRow<B>(src, prior, out, 0, n);
        break;
    default:
        if (out != src)
            std::memmove(out, src, n);
        break;
    }
}

} // namespace

void UnfilterRowTail(int type, const u8 *src, const u8 *prior, u8 *out, std::size_t begin, std::size_t n, int bpp)
{
    for (std::size_t i = begin; i < n; ++i) {
        const int left = i >= std::size_t(bpp) ? out[i - bpp] : 0;
        const int ul = i >= std::size_t(bpp) ? prior[i - bpp] : 0;
        const int pred = type == 1   ? left
                         : type == 3 ? (left + prior[i]) >> 1
                         : type == 4 ? paeth(left, prior[i], ul)
                         : type == 2 ? prior[i]
                                     : 0;
        out[i] = u8(src[i] + pred);
    }
}

void UnfilterRow(int type, const u8 *src, const u8 *prior, u8 *out, std::size_t n, int bpp)
{
    switch (bpp) {
    case 1:
        unfilter<1>(type, src, prior, out, n);
        break;
    case 2:
        unfilter<2>(type, src, prior, out, n);
        break;
    case 3:
        unfilter<3>(type, src, prior, out, n);
        break;
    case 4:
        unfilter<4>(type, src, prior, out, n);
        break;
    case 6:
        unfilter<6>(type, src, prior, out, n);
        break;
    case 8:
        unfilter<8>(type, src, prior, out, n);
        break;
    default: // only for header values outside the PNG tables
        if (type == 1 || type == 3 || type == 4) {
            UnfilterRowTail(type, src, prior, out, 0, n, bpp);
        } else {
            unfilter<1>(type, src, prior, out, n);
        }
        break;
    }
}

} // namespace png
