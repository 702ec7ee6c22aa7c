#include "dsp/dynamics/CurveGainsWide.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx512Target.h"

#include <cstdint>
#include <immintrin.h>

namespace
{
// Eight lanes in 512-bit registers; masks are bits.
struct Lanes
{
    using V = __m512d;
    using U = std::uint64_t __attribute__ ((vector_size (64)));
    using M = __mmask8;

    static constexpr int size = 8;

    KZV_AVX512 static V all (double value) noexcept { return _mm512_set1_pd (value); }

    KZV_AVX512 static M below (V a, double limit) noexcept
    {
        return _mm512_cmp_pd_mask (a, _mm512_set1_pd (limit), _CMP_LT_OQ);
    }

    KZV_AVX512 static int bitsOf (M mask) noexcept { return mask; }

    // g where mask is clear, piece where it is set.
    KZV_AVX512 static V take (V g, V piece, M mask) noexcept { return _mm512_mask_blend_pd (mask, g, piece); }

    // The lanes set in mask but not in clear.
    KZV_AVX512 static M andNot (M clear, M mask) noexcept { return (M) (~clear & mask); }

    KZV_AVX512 static M both (M a, M b) noexcept { return (M) (a & b); }

    KZV_AVX512 static M either (M a, M b) noexcept { return (M) (a | b); }

    KZV_AVX512 static V load (const double* p) noexcept { return _mm512_loadu_pd (p); }

    KZV_AVX512 static void store (double* p, V v) noexcept { _mm512_storeu_pd (p, v); }

    // The first n (below size) values, the other lanes 0.
    KZV_AVX512 static V loadFirst (const double* p, int n) noexcept
    {
        return _mm512_maskz_loadu_pd ((M) ((1 << n) - 1), p);
    }

    KZV_AVX512 static void storeFirst (double* p, int n, V v) noexcept
    {
        _mm512_mask_storeu_pd (p, (M) ((1 << n) - 1), v);
    }

    // {L0 R0 .. L3 R3} and {L4 R4 .. L7 R7} into {L0 L4 L1 L5 L2 L6 L3 L7} and the same of R,
    // and back: the pairs of each 128-bit lane unpacked.
    KZV_AVX512 static void unzip (V first, V second, V& left, V& right) noexcept
    {
        left = __builtin_shufflevector (first, second, 0, 8, 2, 10, 4, 12, 6, 14);
        right = __builtin_shufflevector (first, second, 1, 9, 3, 11, 5, 13, 7, 15);
    }

    KZV_AVX512 static void zip (V left, V right, double* first, double* second) noexcept
    {
        store (first, __builtin_shufflevector (left, right, 0, 8, 2, 10, 4, 12, 6, 14));
        store (second, __builtin_shufflevector (left, right, 1, 9, 3, 11, 5, 13, 7, 15));
    }
};
} // namespace

#define KZV_CURVE_TARGET KZV_AVX512
#include "dsp/dynamics/CurvePieces.h"

const WideCurveGains curveGainsAvx512 { curvePieces::aboveThreshold, curvePieces::belowThreshold };

#else

// Never called where the processor lacks the instructions.
const WideCurveGains curveGainsAvx512 { nullptr, nullptr };

#endif
