// The vector steps of reversing the Paeth and Average filters, one pixel a step, shared by the
// row unfilter and the decoder's paths that unfilter and convert a row at once. SSE2 only:
// these are inline and compiled for the base instruction set wherever they are not inlined.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>

#include <cstdint>
#include <cstring>

namespace png::simd {

inline __m128i load4(const std::uint8_t *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(int(v));
}
inline __m128i load8(const std::uint8_t *p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)); }
inline void store8(std::uint8_t *p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i *>(p), v); }
inline void store4(std::uint8_t *p, __m128i v)
{
    const std::uint32_t x = std::uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, 4);
}
inline __m128i abs16(__m128i x)
{
    const __m128i neg = _mm_sub_epi16(_mm_setzero_si128(), x);
    return _mm_max_epi16(x, neg);
}

// a (left), b (up), c (upper left), x (the filtered bytes): 16-bit lanes whose high bytes are
// 0. Returns x + the Paeth predictor the same way: an 8-bit add keeps the high bytes 0. The
// sums with x are taken before the choice, so that the add is off the chain through a.
inline __m128i paethStep(__m128i a, __m128i b, __m128i c, __m128i x)
{
    __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
    __m128i pc = _mm_add_epi16(pa, pb);
    pa = abs16(pa);
    pb = abs16(pb);
    pc = abs16(pc);
    const __m128i useB = _mm_cmplt_epi16(pb, pa);
    const __m128i xab =
        _mm_or_si128(_mm_and_si128(useB, _mm_add_epi8(x, b)), _mm_andnot_si128(useB, _mm_add_epi8(x, a)));
    const __m128i useC = _mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb));
    return _mm_or_si128(_mm_and_si128(useC, _mm_add_epi8(x, c)), _mm_andnot_si128(useC, xab));
}

// The same with one-step absolute values and selections: the chain through a is 5 steps
// instead of 7.
__attribute__((target("sse4.1"))) inline __m128i paethStepSse41(__m128i a, __m128i b, __m128i c, __m128i x)
{
    const __m128i d = _mm_sub_epi16(b, c), t = _mm_sub_epi16(a, c);
    const __m128i pa = _mm_abs_epi16(d), pb = _mm_abs_epi16(t), pc = _mm_abs_epi16(_mm_add_epi16(t, d));
    const __m128i xab = _mm_blendv_epi8(_mm_add_epi8(x, a), _mm_add_epi8(x, b), _mm_cmplt_epi16(pb, pa));
    const __m128i useC = _mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb));
    return _mm_blendv_epi8(xab, _mm_add_epi8(x, c), useC);
}

// Average on complements, 8-bit lanes: with na = ~left and nb = ~up, (left + up) >> 1 is
// ~avg(~left, ~up) for the rounding-up mean avg, so ~(x + that) is avg(na, nb) - x: two steps a
// pixel on the chain through the left pixel.
inline __m128i averageStep(__m128i na, __m128i nb, __m128i x)
{
    return _mm_sub_epi8(_mm_avg_epu8(na, nb), x);
}

} // namespace png::simd

#endif
