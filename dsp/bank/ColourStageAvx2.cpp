#include "dsp/bank/ColourStageAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/LanesAvx2.h"

#include <cstring>
#include <immintrin.h>

// Only these functions are built for AVX2 with FMA (the file is not), so no inline helper outside
// them can carry those instructions into baseline code.
#define KZV_AVX2_FMA __attribute__ ((target ("avx2,fma")))

namespace colourStageAvx2
{
namespace
{
using lanesAvx2::join;

// The frame before each of a pair: last's high half, then now's low half.
KZV_AVX2_FMA inline __m256d previousFrames (__m256d last, __m256d now) noexcept
{
    return _mm256_permute2f128_pd (last, now, 0x21);
}

KZV_AVX2_FMA inline __m128d low (__m256d v) noexcept
{
    return _mm256_castpd256_pd128 (v);
}

KZV_AVX2_FMA inline __m128d high (__m256d v) noexcept
{
    return _mm256_extractf128_pd (v, 1);
}

// Everything the stage carries from one frame to the next. The three recursions (the low-pass,
// the hysteresis accumulator and the de-emphasis) keep one frame's state in a 128-bit vector;
// the stage's inputs, clipped inputs and hysteresis outputs keep the last pair, whose high half
// is the frame before the next pair.
struct State
{
    __m256d input, clipped, shaped;
    __m128d lowPassed, accumulated, output;
};

// Coefficients in both widths.
struct Constants
{
    __m256d lowB0, lowB1, gain, toClipped, toShaped, highB0, highB1, trim;
    __m128d lowA1, highA1;
};

// Two frames, x's low half first. Everything but the three recursions runs on both frames at once.
// The hysteresis q' = (q / (1 - p m) - (v - p)) (1 - m v) becomes q' = q A + B, with
// A = (1 - m v) / (1 - p m) and B = (p - v) (1 - m v) made ahead: |A| <= 1, so the rounding of A
// does not grow along the recursion. With both = false only the low frame counts: the states are
// left after it.
template <bool both>
KZV_AVX2_FMA inline __m256d step (__m256d x, State& s, const Constants& c) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);

    const __m256d lowIn = _mm256_fmadd_pd (c.lowB1, previousFrames (s.input, x), _mm256_mul_pd (c.lowB0, x));
    const __m128d lowA = _mm_fmadd_pd (c.lowA1, s.lowPassed, low (lowIn));
    const __m128d lowB = _mm_fmadd_pd (c.lowA1, lowA, high (lowIn));
    const __m256d d = _mm256_fmadd_pd (join ((StereoFrame) lowA, (StereoFrame) lowB), c.gain, x);

    // min (max (f / scale, -0.999), 0.999) with f = r d; in this operand order a NaN passes on.
    const __m256d scaled = _mm256_mul_pd (d, c.toClipped);
    const __m256d v = _mm256_min_pd (_mm256_set1_pd (0.999), _mm256_max_pd (_mm256_set1_pd (-0.999), scaled));
    const __m256d p = previousFrames (s.clipped, v);
    const __m256d m = _mm256_or_pd (_mm256_and_pd (_mm256_cmp_pd (v, p, _CMP_GT_OQ), one),
                                    _mm256_and_pd (_mm256_cmp_pd (v, p, _CMP_LT_OQ), _mm256_set1_pd (-1.0)));

    // m is -1, 0 or 1, so p m and m v are exact.
    const __m256d kept = _mm256_fnmadd_pd (m, v, one);
    const __m256d A = _mm256_div_pd (kept, _mm256_fnmadd_pd (p, m, one));
    const __m256d B = _mm256_mul_pd (_mm256_sub_pd (p, v), kept);
    const __m128d qA = _mm_fmadd_pd (s.accumulated, low (A), low (B));
    const __m128d qB = _mm_fmadd_pd (qA, high (A), high (B));

    // (2 f + q scale) / r.
    const __m256d shaped =
        _mm256_fmadd_pd (join ((StereoFrame) qA, (StereoFrame) qB), c.toShaped, _mm256_add_pd (d, d));

    const __m256d highIn =
        _mm256_fmadd_pd (c.highB1, previousFrames (s.shaped, shaped), _mm256_mul_pd (c.highB0, shaped));
    const __m128d highA = _mm_fmadd_pd (c.highA1, s.output, low (highIn));
    const __m128d highB = _mm_fmadd_pd (c.highA1, highA, high (highIn));

    if constexpr (both)
    {
        s.input = x;
        s.clipped = v;
        s.shaped = shaped;
        s.lowPassed = lowB;
        s.accumulated = qB;
        s.output = highB;
    }
    else
    {
        // The low halves moved up, where the next pair looks for the frame before it.
        s.input = _mm256_permute2f128_pd (x, x, 0x00);
        s.clipped = _mm256_permute2f128_pd (v, v, 0x00);
        s.shaped = _mm256_permute2f128_pd (shaped, shaped, 0x00);
        s.lowPassed = lowA;
        s.accumulated = qA;
        s.output = highA;
    }

    return _mm256_mul_pd (join ((StereoFrame) highA, (StereoFrame) highB), c.trim);
}

KZV_AVX2_FMA inline __m256d inHighHalf (StereoFrame frame) noexcept
{
    return _mm256_insertf128_pd (_mm256_setzero_pd(), (__m128d) frame, 1);
}

KZV_AVX2_FMA void run (ColourStage<StereoFrame>& stage, StereoFrame* frames, int count) noexcept
{
    const double r = gainPlus6Db / gainPlus38Db;

    Constants c;
    c.lowB0 = _mm256_set1_pd (stage.lowPass.b0);
    c.lowB1 = _mm256_set1_pd (stage.lowPass.b1);
    c.lowA1 = _mm_set1_pd (stage.lowPass.A1);
    c.gain = _mm256_set1_pd (stage.preEmphasisGain);
    c.toClipped = _mm256_set1_pd (r / stage.scale);
    c.toShaped = _mm256_set1_pd (stage.scale / r);
    c.highB0 = _mm256_set1_pd (stage.deEmphasis.b0);
    c.highB1 = _mm256_set1_pd (stage.deEmphasis.b1);
    c.highA1 = _mm_set1_pd (stage.deEmphasis.A1);
    c.trim = _mm256_set1_pd (stage.outputTrim);

    StereoFrame clipped, accumulated;
    std::memcpy (&clipped, stage.previousClipped, sizeof clipped);
    std::memcpy (&accumulated, stage.accumulator, sizeof accumulated);

    State s;
    s.input = inHighHalf (stage.lowPass.x1);
    s.clipped = inHighHalf (clipped);
    s.shaped = inHighHalf (stage.deEmphasis.x1);
    s.lowPassed = (__m128d) stage.lowPass.y1;
    s.accumulated = (__m128d) accumulated;
    s.output = (__m128d) stage.deEmphasis.y1;

    double* data = reinterpret_cast<double*> (frames);
    int i = 0;

    for (; i + 2 <= count; i += 2)
        _mm256_storeu_pd (data + 2 * i, step<true> (_mm256_loadu_pd (data + 2 * i), s, c));

    if (i < count)
    {
        const __m256d x = _mm256_castpd128_pd256 ((__m128d) frames[i]);
        frames[i] = (StereoFrame) low (step<false> (_mm256_insertf128_pd (x, _mm_setzero_pd(), 1), s, c));
    }

    stage.lowPass.x1 = (StereoFrame) high (s.input);
    stage.lowPass.y1 = (StereoFrame) s.lowPassed;
    stage.deEmphasis.x1 = (StereoFrame) high (s.shaped);
    stage.deEmphasis.y1 = (StereoFrame) s.output;
    clipped = (StereoFrame) high (s.clipped);
    accumulated = (StereoFrame) s.accumulated;
    std::memcpy (stage.previousClipped, &clipped, sizeof clipped);
    std::memcpy (stage.accumulator, &accumulated, sizeof accumulated);
}
} // namespace

void process (ColourStage<StereoFrame>& stage, StereoFrame* frames, int count) noexcept
{
    run (stage, frames, count);
}
} // namespace colourStageAvx2
#else
namespace colourStageAvx2
{
void process (ColourStage<StereoFrame>&, StereoFrame*, int) noexcept {}
} // namespace colourStageAvx2
#endif
