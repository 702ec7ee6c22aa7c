#include "dsp/bank/ColourStageAvx2.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <cstring>
#include <immintrin.h>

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

// The stage runs in three passes over up to passFrames frames, two frames (x's low half first) at
// a time: the low-pass and the pre-emphasis; everything of the hysteresis but its recursion; the
// recursion, the hysteresis output and the de-emphasis. Each pass keeps one short recursion in
// flight, so that the processor overlaps many pairs instead of waiting on one long chain per pair.
// With both = false only the low frame counts: the states are left after it.
constexpr int passFrames = 32;

// The hysteresis input and what its recursion needs of a pair of frames, made ahead of it.
struct Ahead
{
    __m256d d, A, B;
};

template <bool both>
KZV_AVX2_FMA inline __m256d preEmphasis (__m256d x, State& s, const Constants& c) noexcept
{
    const __m256d lowIn = _mm256_fmadd_pd (c.lowB1, previousFrames (s.input, x), _mm256_mul_pd (c.lowB0, x));
    const __m128d lowA = _mm_fmadd_pd (c.lowA1, s.lowPassed, low (lowIn));
    const __m128d lowB = _mm_fmadd_pd (c.lowA1, lowA, high (lowIn));

    if constexpr (both)
    {
        s.input = x;
        s.lowPassed = lowB;
    }
    else
    {
        // The low half moved up, where the next pair looks for the frame before it.
        s.input = _mm256_permute2f128_pd (x, x, 0x00);
        s.lowPassed = lowA;
    }

    return _mm256_fmadd_pd (join ((StereoFrame) lowA, (StereoFrame) lowB), c.gain, x);
}

// The hysteresis q' = (q / (1 - p m) - (v - p)) (1 - m v) becomes q' = q A + B, with
// A = (1 - m v) / (1 - p m) and B = (p - v) (1 - m v) made ahead: |A| <= 1, so the rounding of A
// does not grow along the recursion.
template <bool both>
KZV_AVX2_FMA inline Ahead hysteresisTerms (__m256d d, State& s, const Constants& c) noexcept
{
    const __m256d one = _mm256_set1_pd (1.0);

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
    s.clipped = both ? v : _mm256_permute2f128_pd (v, v, 0x00);
    return { d, A, B };
}

template <bool both>
KZV_AVX2_FMA inline __m256d hysteresisAndDeEmphasis (const Ahead& a, State& s, const Constants& c) noexcept
{
    const __m128d qA = _mm_fmadd_pd (s.accumulated, low (a.A), low (a.B));
    const __m128d qB = _mm_fmadd_pd (qA, high (a.A), high (a.B));

    // (2 f + q scale) / r.
    const __m256d shaped =
        _mm256_fmadd_pd (join ((StereoFrame) qA, (StereoFrame) qB), c.toShaped, _mm256_add_pd (a.d, a.d));

    const __m256d highIn =
        _mm256_fmadd_pd (c.highB1, previousFrames (s.shaped, shaped), _mm256_mul_pd (c.highB0, shaped));
    const __m128d highA = _mm_fmadd_pd (c.highA1, s.output, low (highIn));
    const __m128d highB = _mm_fmadd_pd (c.highA1, highA, high (highIn));

    if constexpr (both)
    {
        s.shaped = shaped;
        s.accumulated = qB;
        s.output = highB;
    }
    else
    {
        s.shaped = _mm256_permute2f128_pd (shaped, shaped, 0x00);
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
    __m256d lifted[passFrames / 2];
    Ahead ahead[passFrames / 2];

    for (int start = 0; start < count; start += passFrames)
    {
        const int n = count - start < passFrames ? count - start : passFrames;
        const int pairs = n / 2;
        double* pass = data + 2 * start;

        for (int k = 0; k < pairs; ++k)
            lifted[k] = preEmphasis<true> (_mm256_loadu_pd (pass + 4 * k), s, c);

        for (int k = 0; k < pairs; ++k)
            ahead[k] = hysteresisTerms<true> (lifted[k], s, c);

        for (int k = 0; k < pairs; ++k)
            _mm256_storeu_pd (pass + 4 * k, hysteresisAndDeEmphasis<true> (ahead[k], s, c));

        // Only the last pass can end on a single frame.
        if (n % 2 != 0)
        {
            StereoFrame& last = frames[start + n - 1];
            const __m256d x = _mm256_insertf128_pd (_mm256_castpd128_pd256 ((__m128d) last), _mm_setzero_pd(), 1);
            const Ahead terms = hysteresisTerms<false> (preEmphasis<false> (x, s, c), s, c);
            last = (StereoFrame) low (hysteresisAndDeEmphasis<false> (terms, s, c));
        }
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
