#include "dsp/dynamics/CurveGainsWide.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"

#include <cstdint>
#include <immintrin.h>

namespace
{
// Four lanes in 256-bit registers; masks are registers of all-ones and zero lanes.
struct Lanes
{
    using V = __m256d;
    using U = std::uint64_t __attribute__ ((vector_size (32)));
    using M = __m256d;

    static constexpr int size = 4;

    KZV_AVX2 static V all (double value) noexcept { return _mm256_set1_pd (value); }

    KZV_AVX2 static M below (V a, double limit) noexcept
    {
        return _mm256_cmp_pd (a, _mm256_set1_pd (limit), _CMP_LT_OQ);
    }

    KZV_AVX2 static int bitsOf (M mask) noexcept { return _mm256_movemask_pd (mask); }

    // g where mask is clear, piece where it is set.
    KZV_AVX2 static V take (V g, V piece, M mask) noexcept { return _mm256_blendv_pd (g, piece, mask); }

    // The lanes set in mask but not in clear.
    KZV_AVX2 static M andNot (M clear, M mask) noexcept { return _mm256_andnot_pd (clear, mask); }

    KZV_AVX2 static M both (M a, M b) noexcept { return _mm256_and_pd (a, b); }

    KZV_AVX2 static M either (M a, M b) noexcept { return _mm256_or_pd (a, b); }

    KZV_AVX2 static V load (const double* p) noexcept { return _mm256_loadu_pd (p); }

    KZV_AVX2 static void store (double* p, V v) noexcept { _mm256_storeu_pd (p, v); }

    // The first n (below size) values through masked loads and stores, the other lanes 0.
    KZV_AVX2 static __m256i firstLanes (int n) noexcept
    {
        return _mm256_cmpgt_epi64 (_mm256_set1_epi64x (n), _mm256_set_epi64x (3, 2, 1, 0));
    }

    KZV_AVX2 static V loadFirst (const double* p, int n) noexcept { return _mm256_maskload_pd (p, firstLanes (n)); }

    KZV_AVX2 static void storeFirst (double* p, int n, V v) noexcept { _mm256_maskstore_pd (p, firstLanes (n), v); }

    // {L0 R0 L1 R1} and {L2 R2 L3 R3} into {L0 L2 L1 L3} and {R0 R2 R1 R3}, and back.
    KZV_AVX2 static void unzip (V first, V second, V& left, V& right) noexcept
    {
        left = _mm256_unpacklo_pd (first, second);
        right = _mm256_unpackhi_pd (first, second);
    }

    KZV_AVX2 static void zip (V left, V right, double* first, double* second) noexcept
    {
        store (first, _mm256_unpacklo_pd (left, right));
        store (second, _mm256_unpackhi_pd (left, right));
    }
};
} // namespace

#define KZV_CURVE_TARGET KZV_AVX2
#include "dsp/dynamics/CurvePieces.h"

const WideCurveGains curveGainsAvx2 { curvePieces::aboveThreshold, curvePieces::belowThreshold };

#else

// Never called where the processor lacks the instructions.
const WideCurveGains curveGainsAvx2 { nullptr, nullptr };

#endif
