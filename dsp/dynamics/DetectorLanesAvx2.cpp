#include "dsp/dynamics/DetectorLanes.h"

#include "dsp/core/CpuFeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include "dsp/core/Avx2Target.h"
#include "dsp/core/LanesAvx2.h"

#include <immintrin.h>

namespace
{
using lanesAvx2::halves;
using lanesAvx2::highHalf;
using lanesAvx2::join;
using lanesAvx2::lowHalf;

using Quad = __m256d;

constexpr double pi = 3.141592653589793;
constexpr int maximumPairs = 4;

// Each pair's detectors: the same one twice for an odd count's last detector, whose copy in the
// high half computes the same results as the low half.
struct Pairing
{
    DetectorLanes* low[maximumPairs];
    DetectorLanes* high[maximumPairs];
    int pairs;

    Pairing (DetectorLanes* lanes, int count) noexcept : pairs ((count + 1) / 2)
    {
        for (int p = 0; p < pairs; ++p)
        {
            low[p] = &lanes[2 * p];
            high[p] = 2 * p + 1 < count ? &lanes[2 * p + 1] : &lanes[2 * p];
        }
    }
};

KZV_AVX2_FMA inline void split (Quad q, StereoFrame& low, StereoFrame& high) noexcept
{
    low = lowHalf (q);
    high = highHalf (q);
}

// Each half's two lanes added (either order gives the same sum), in both lanes of the half.
KZV_AVX2_FMA inline Quad halfSums (Quad q) noexcept
{
    return _mm256_add_pd (q, _mm256_permute_pd (q, 0b0101));
}

KZV_AVX2_FMA inline bool allSet (Quad mask) noexcept
{
    return _mm256_movemask_pd (mask) == 0b1111;
}

// The step of a quotient q over offset for width, times top: top where u = (q - offset) / width
// exceeds 1, top times the seventh-order smooth step of u where it lies in (0, 1], 0 at and below 0
// and for NaN. top is 1 or 0.5, so the scaled coefficients give top times the unscaled result
// exactly. u comes from one fused multiply-add and the polynomial is taken in two halves that run
// at once, so the recursions' chains are short; within rounding of the baseline's form.
KZV_AVX2_FMA inline Quad scaledStepOf (Quad u, double top) noexcept
{
    const Quad zero = _mm256_setzero_pd();
    const Quad u2 = _mm256_mul_pd (u, u);
    const Quad low = _mm256_fmadd_pd (u, _mm256_set1_pd (-84.0 * top), _mm256_set1_pd (35.0 * top));
    const Quad high = _mm256_fmadd_pd (u, _mm256_set1_pd (-20.0 * top), _mm256_set1_pd (70.0 * top));
    const Quad smooth = _mm256_mul_pd (_mm256_mul_pd (u2, u2), _mm256_fmadd_pd (u2, high, low));
    const Quad inside = _mm256_and_pd (smooth, _mm256_cmp_pd (u, zero, _CMP_GT_OQ));
    return _mm256_blendv_pd (inside, _mm256_set1_pd (top), _mm256_cmp_pd (u, _mm256_set1_pd (1.0), _CMP_GT_OQ));
}

struct FollowerPair
{
    Quad b0, b1, A1, x1, y1;
};

// One pair's smoothing over the block, its state in registers: the recursions are chains of fused
// multiply-adds with y1 entering last, one multiply-add per frame. A second-order section (both
// detectors with lookahead: b3 = A3 = 0) leaves out the third order's two products, which add
// exact zeros; the slow average runs only where a detector of the pair reads it (dynamic
// release), the other pairs reading zeros.
template <bool thirdOrder, bool slowAverage>
KZV_AVX2_FMA void smoothPair (DetectorLanes& l, DetectorLanes& h, int frames) noexcept
{
    const double* a = l.smoothing;
    const double* b = h.smoothing;
    const StereoFrame* u = l.smoothingState;
    const StereoFrame* v = h.smoothingState;
    const Quad b0 = halves (a[0], b[0]), b1 = halves (a[1], b[1]), b2 = halves (a[2], b[2]);
    const Quad b3 = halves (a[3], b[3]), A1 = halves (a[4], b[4]), A2 = halves (a[5], b[5]);
    const Quad A3 = halves (a[6], b[6]);
    const Quad slowB0 = halves (l.slowPole[0], h.slowPole[0]), slowB1 = halves (l.slowPole[1], h.slowPole[1]);
    const Quad slowA1 = halves (l.slowPole[2], h.slowPole[2]);
    Quad x1 = join (u[0], v[0]), x2 = join (u[1], v[1]), x3 = join (u[2], v[2]);
    Quad y1 = join (u[3], v[3]), y2 = join (u[4], v[4]), y3 = join (u[5], v[5]);
    Quad slowX1 = join (l.slowState[0], h.slowState[0]), slowY1 = join (l.slowState[1], h.slowState[1]);

    for (int i = 0; i < frames; ++i)
    {
        const Quad x = join (l.power[i], h.power[i]);
        Quad feedForward = _mm256_fmadd_pd (b2, x2, _mm256_fmadd_pd (b1, x1, _mm256_mul_pd (b0, x)));

        if constexpr (thirdOrder)
            feedForward = _mm256_fmadd_pd (A3, y3, _mm256_fmadd_pd (b3, x3, feedForward));

        const Quad y = _mm256_fmadd_pd (A1, y1, _mm256_fmadd_pd (A2, y2, feedForward));
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        split (y, l.power[i], h.power[i]);

        if constexpr (slowAverage)
        {
            const Quad slow =
                _mm256_fmadd_pd (slowA1, slowY1, _mm256_fmadd_pd (slowB1, slowX1, _mm256_mul_pd (slowB0, y)));
            slowX1 = y;
            slowY1 = slow;
            split (slow, l.slow[i], h.slow[i]);
        }
        else
        {
            split (_mm256_setzero_pd(), l.slow[i], h.slow[i]);
        }
    }

    split (x1, l.smoothingState[0], h.smoothingState[0]);
    split (x2, l.smoothingState[1], h.smoothingState[1]);
    split (y1, l.smoothingState[3], h.smoothingState[3]);
    split (y2, l.smoothingState[4], h.smoothingState[4]);

    if constexpr (thirdOrder)
    {
        split (x3, l.smoothingState[2], h.smoothingState[2]);
        split (y3, l.smoothingState[5], h.smoothingState[5]);
    }

    if constexpr (slowAverage)
    {
        split (slowX1, l.slowState[0], h.slowState[0]);
        split (slowY1, l.slowState[1], h.slowState[1]);
    }
}

inline bool isSecondOrder (const DetectorLanes& l) noexcept
{
    return l.smoothing[3] == 0.0 && l.smoothing[6] == 0.0;
}
} // namespace

KZV_AVX2_FMA void smoothPowersAvx2 (DetectorLanes* lanes, int count, int frames) noexcept
{
    const Pairing pairing (lanes, count);

    for (int p = 0; p < pairing.pairs; ++p)
    {
        DetectorLanes& l = *pairing.low[p];
        DetectorLanes& h = *pairing.high[p];
        const bool thirdOrder = ! (isSecondOrder (l) && isSecondOrder (h));

        if (l.dynamicRelease || h.dynamicRelease)
        {
            if (thirdOrder)
                smoothPair<true, true> (l, h, frames);
            else
                smoothPair<false, true> (l, h, frames);
        }
        else
        {
            if (thirdOrder)
                smoothPair<true, false> (l, h, frames);
            else
                smoothPair<false, false> (l, h, frames);
        }
    }
}

namespace
{
KZV_AVX2_FMA inline FollowerPair loadFollower (const DetectorLanes& l, const DetectorLanes& h) noexcept
{
    return { halves (l.followerB0, h.followerB0), halves (l.followerB1, h.followerB1),
             halves (l.followerA1, h.followerA1), join (l.followerX1, h.followerX1),
             join (l.followerY1, h.followerY1) };
}

// The follower's rise step: scaledStepOf for u = x / y1 over offset 1 and width riseWidth, skipped by one
// integer comparison. Where x's bits do not exceed y1's as signed integers the step is exactly 0:
// for y1 >= +0 that means x <= y1 or x negative (a quotient of at most 1, or 0 / 0, x / 0 or x / NaN:
// NaN or at most 0), for a negative y1 that x lies in [y1, -0] or is a NaN of y1's sign (a quotient
// in [0, 1] or NaN); denormals treated as zero give 0 / 0, x / 0 or 0 / y1 alike.
KZV_AVX2_FMA inline Quad riseStep (Quad x, Quad y1, Quad inverseWidth) noexcept
{
    const __m256i above = _mm256_cmpgt_epi64 (_mm256_castpd_si256 (x), _mm256_castpd_si256 (y1));

    if (_mm256_testz_si256 (above, above))
        return _mm256_setzero_pd();

    return scaledStepOf (_mm256_fmsub_pd (_mm256_div_pd (x, y1), inverseWidth, inverseWidth), 1.0);
}

// Rises of more than 2.5 % per sample pass at once, falls decay with 1 ms: the output is
// filtered + w (x - filtered) for the step w of the rise.
KZV_AVX2_FMA inline void followStep (FollowerPair& s, DetectorLanes& l, DetectorLanes& h, int i) noexcept
{
    const Quad inverseWidth = _mm256_set1_pd (1.0 / detectorSteps::riseWidth);
    const Quad x = join (l.power[i], h.power[i]);
    const Quad w = riseStep (x, s.y1, inverseWidth);
    const Quad filtered = _mm256_fmadd_pd (s.A1, s.y1, _mm256_fmadd_pd (s.b1, s.x1, _mm256_mul_pd (s.b0, x)));
    const Quad y = _mm256_fmadd_pd (w, _mm256_sub_pd (x, filtered), filtered);
    s.x1 = x;
    s.y1 = y;
    split (y, l.power[i], h.power[i]);
}

// sqrt (max (power, 0)), a NaN passing as std::max passes it: the exact square root.
KZV_AVX2_FMA inline Quad exactAmplitudes (Quad power) noexcept
{
    return _mm256_sqrt_pd (_mm256_andnot_pd (_mm256_cmp_pd (power, _mm256_setzero_pd(), _CMP_LT_OQ), power));
}

// exactAmplitudes without the divider, which square roots share with the follower's divisions,
// within about one unit in the last place. From the float reciprocal square root estimate r
// (relative error below 2^-11), s = power r and e = s r - 1 (|e| < 2^-10, one fused multiply-add),
// the root is s (1 + e)^(-1/2), whose series taken to e^4 leaves less than 2^-53 relative. Lanes
// outside the float range with a margin (zeros, negative numbers, denormals, large numbers,
// infinities, NaNs) take the exact root, so each lane's result depends on its own power only:
// as signed integers the bits of a double are ordered as its value for positive numbers and lie
// below every positive number's for negative ones, NaNs of either sign lying beyond both ends.
KZV_AVX2_FMA inline Quad estimatedAmplitudes (Quad power) noexcept
{
    const Quad r = _mm256_cvtps_pd (_mm_rsqrt_ps (_mm256_cvtpd_ps (power)));
    const Quad s = _mm256_mul_pd (power, r);
    const Quad e = _mm256_fmsub_pd (s, r, _mm256_set1_pd (1.0));
    Quad series = _mm256_fmadd_pd (e, _mm256_set1_pd (35.0 / 128.0), _mm256_set1_pd (-5.0 / 16.0));
    series = _mm256_fmadd_pd (series, e, _mm256_set1_pd (3.0 / 8.0));
    series = _mm256_fmadd_pd (series, e, _mm256_set1_pd (-0.5));
    const Quad estimate = _mm256_fmadd_pd (_mm256_mul_pd (s, e), series, s);

    const __m256i bits = _mm256_castpd_si256 (power);
    const __m256i lowest = _mm256_castpd_si256 (_mm256_set1_pd (0x1p-124));
    const __m256i highest = _mm256_castpd_si256 (_mm256_set1_pd (0x1p124));
    const __m256i outside = _mm256_or_si256 (_mm256_cmpgt_epi64 (lowest, bits), _mm256_cmpgt_epi64 (bits, highest));

    if (_mm256_testz_si256 (outside, outside))
        return estimate;

    return _mm256_blendv_pd (estimate, exactAmplitudes (power), _mm256_castsi256_pd (outside));
}

// One detector's levels from its follower's output by the estimate, two frames to a register,
// from frame i on.
KZV_AVX2_FMA void estimatedAmplitudeBlock (const StereoFrame* power, StereoFrame* levels, int frames,
                                           int i = 0) noexcept
{
    for (; i + 2 <= frames; i += 2)
        split (estimatedAmplitudes (join (power[i], power[i + 1])), levels[i], levels[i + 1]);

    if (i < frames)
        levels[i] = lowHalf (estimatedAmplitudes (join (power[i], power[i])));
}

// Two detectors' levels in one loop, the first's from the divider and the second's from the
// estimate, so that the divider and the multipliers share the work; four frames to a register
// where the processor has 512-bit ones.
KZV_AVX2_FMA void amplitudeBlocks (DetectorLanes& first, DetectorLanes& second, int frames, bool wide) noexcept
{
    int i =
        wide ? exactAndEstimatedAmplitudesAvx512 (first.power, first.levels, second.power, second.levels, frames) : 0;

    for (; i + 2 <= frames; i += 2)
    {
        split (exactAmplitudes (join (first.power[i], first.power[i + 1])), first.levels[i], first.levels[i + 1]);
        split (estimatedAmplitudes (join (second.power[i], second.power[i + 1])), second.levels[i],
               second.levels[i + 1]);
    }

    if (i < frames)
    {
        first.levels[i] = lowHalf (exactAmplitudes (join (first.power[i], first.power[i])));
        second.levels[i] = lowHalf (estimatedAmplitudes (join (second.power[i], second.power[i])));
    }
}

// The pairs side by side, frame by frame, so that their chains overlap; a count known when
// compiling keeps the states in registers.
template <int pairs>
KZV_AVX2_FMA void followPairs (const Pairing& pairing, int frames) noexcept
{
    FollowerPair state[pairs];

    for (int p = 0; p < pairs; ++p)
        state[p] = loadFollower (*pairing.low[p], *pairing.high[p]);

    for (int i = 0; i < frames; ++i)
        for (int p = 0; p < pairs; ++p)
            followStep (state[p], *pairing.low[p], *pairing.high[p], i);

    // An odd count's last detector stores its copy's identical results over its own.
    for (int p = 0; p < pairs; ++p)
    {
        split (state[p].x1, pairing.low[p]->followerX1, pairing.high[p]->followerX1);
        split (state[p].y1, pairing.low[p]->followerY1, pairing.high[p]->followerY1);
    }
}
} // namespace

KZV_AVX2_FMA void amplitudesAvx2 (const StereoFrame* power, StereoFrame* levels, int frames) noexcept
{
    estimatedAmplitudeBlock (power, levels, frames);
}

KZV_AVX2_FMA void followPeaksAvx2 (DetectorLanes* lanes, int count, int frames) noexcept
{
    const Pairing pairing (lanes, count);

    switch (pairing.pairs)
    {
        case 1:
            followPairs<1> (pairing, frames);
            break;
        case 2:
            followPairs<2> (pairing, frames);
            break;
        case 3:
            followPairs<3> (pairing, frames);
            break;
        case 4:
            followPairs<4> (pairing, frames);
            break;
        default:
            break;
    }

    // The levels after the recursions, detector by detector: an odd count's last detector is
    // computed once, and the divider is free for the square roots.
    const bool wide = kzv::dsp::cpuHasAvx512();
    int j = 0;

    for (; j + 2 <= count; j += 2)
        amplitudeBlocks (lanes[j], lanes[j + 1], frames, wide);

    if (j < count)
        estimatedAmplitudeBlock (lanes[j].power, lanes[j].levels, frames,
                                 wide ? amplitudesAvx512 (lanes[j].power, lanes[j].levels, frames) : 0);
}

namespace
{
struct SmootherPair
{
    Quad rising, dynamicRelease; // masks, per half
    Quad attackFrequency, releaseFrequency, fastMinusRelease;
    Quad attackB0, attackB1, attackA1;
    Quad b0, b1, A1, frequency;
    Quad x1, y1, previousGain;

    // The cut-off a frame without attack or transient asks for, and whether the pole in use has
    // it (every lane): such a frame then only runs the pole.
    Quad resting;
    bool settled;
    bool transientsPossible; // in this block
    bool quiet;              // settled without possible transients

    const StereoFrame *lowTargets, *highTargets, *lowPower, *highPower, *lowSlow, *highSlow;
    StereoFrame *lowGains, *highGains;
};

KZV_AVX2_FMA inline Quad halfMask (bool low, bool high) noexcept
{
    return _mm256_castsi256_pd (_mm256_setr_epi64x (low ? -1 : 0, low ? -1 : 0, high ? -1 : 0, high ? -1 : 0));
}

KZV_AVX2_FMA inline Quad select (Quad mask, Quad ifSet, Quad ifClear) noexcept
{
    return _mm256_blendv_pd (ifClear, ifSet, mask);
}

// A mask set in both lanes of a half where it is set in either.
KZV_AVX2_FMA inline Quad halfAny (Quad mask) noexcept
{
    return _mm256_or_pd (mask, _mm256_permute_pd (mask, 0b0101));
}

// A lane's power may stand more than 10 dB above its slow average (transientBound says how this
// test is exact); NaN counts as a transient.
KZV_AVX2_FMA inline Quad unbounded (Quad power, Quad slow, Quad transientBound) noexcept
{
    const Quad bounded =
        _mm256_and_pd (_mm256_cmp_pd (slow, _mm256_set1_pd (detectorSteps::smallestBoundedPower), _CMP_GT_OQ),
                       _mm256_cmp_pd (power, _mm256_mul_pd (slow, transientBound), _CMP_LE_OQ));
    return _mm256_xor_pd (bounded, _mm256_castsi256_pd (_mm256_set1_epi64x (-1)));
}

// Whether a detector with dynamic release may meet a transient anywhere in the block: the frame
// test, two frames at a time, so that blocks without one skip it frame by frame.
KZV_AVX2_FMA inline bool mayMeetTransients (const DetectorLanes& d, int frames, Quad transientBound) noexcept
{
    if (! d.dynamicRelease)
        return false;

    Quad any = _mm256_setzero_pd();
    int i = 0;

    for (; i + 1 < frames; i += 2)
        any = _mm256_or_pd (
            any, unbounded (join (d.power[i], d.power[i + 1]), join (d.slow[i], d.slow[i + 1]), transientBound));

    if (i < frames)
        any =
            _mm256_or_pd (any, unbounded (join (d.power[i], d.power[i]), join (d.slow[i], d.slow[i]), transientBound));

    return _mm256_movemask_pd (any) != 0;
}

KZV_AVX2_FMA inline bool allEqual (Quad a, Quad b) noexcept
{
    return allSet (_mm256_cmp_pd (a, b, _CMP_EQ_OQ));
}

// Filled in place: the state is large, and a copy of it would cost more than a short block.
KZV_AVX2_FMA inline void loadSmoother (SmootherPair& s, const DetectorLanes& l, const DetectorLanes& h, int frames,
                                       Quad transientBound) noexcept
{
    s.rising = halfMask (l.rising, h.rising);
    s.dynamicRelease = halfMask (l.dynamicRelease, h.dynamicRelease);
    s.attackFrequency = halves (l.attackFrequency, h.attackFrequency);
    s.releaseFrequency = halves (l.releaseFrequency, h.releaseFrequency);
    s.fastMinusRelease =
        halves (l.fastReleaseFrequency - l.releaseFrequency, h.fastReleaseFrequency - h.releaseFrequency);
    s.attackB0 = halves (l.attackB0, h.attackB0);
    s.attackB1 = halves (l.attackB1, h.attackB1);
    s.attackA1 = halves (l.attackA1, h.attackA1);
    s.b0 = halves (l.b0, h.b0);
    s.b1 = halves (l.b1, h.b1);
    s.A1 = halves (l.A1, h.A1);
    s.frequency = halves (l.frequency, h.frequency);
    s.x1 = join (l.x1, h.x1);
    s.y1 = join (l.y1, h.y1);
    s.previousGain = join (l.previousGain, h.previousGain);

    // As a frame computes the cut-off for an attack step of 0.
    s.resting = _mm256_fmadd_pd (_mm256_setzero_pd(), _mm256_sub_pd (s.attackFrequency, s.releaseFrequency),
                                 s.releaseFrequency);
    s.settled = allEqual (s.resting, s.frequency);
    s.transientsPossible =
        mayMeetTransients (l, frames, transientBound) || mayMeetTransients (h, frames, transientBound);
    s.quiet = s.settled && ! s.transientsPossible;
    s.lowTargets = l.targets;
    s.highTargets = h.targets;
    s.lowPower = l.power;
    s.highPower = h.power;
    s.lowSlow = l.slow;
    s.highSlow = h.slow;
    s.lowGains = l.gains;
    s.highGains = h.gains;
}

// Half the step of a quotient (scaledStepOf with top 0.5): the halves' lanes then add to
// their mean step exactly, halving being exact. The quotient is skipped where every lane either
// has 0 < denominator and numerator <= denominator (the step is 0 for an offset of at least 1)
// or numerator > denominator x above with a denominator large enough for the product to be a
// normal number: above exceeds (1 + offset) / width-reciprocal by 2^-40, far more than the few
// roundings between the product and the quotient, so u is then surely above 1.
struct HalfStep
{
    Quad inverseWidth, offsetOverWidth, above;
};

KZV_AVX2_FMA inline HalfStep halfStepFor (double inverseWidth, double offsetOverWidth) noexcept
{
    return { _mm256_set1_pd (inverseWidth), _mm256_set1_pd (offsetOverWidth),
             _mm256_set1_pd ((1.0 + offsetOverWidth) / inverseWidth * (1.0 + 0x1p-40)) };
}

KZV_AVX2_FMA inline Quad atMostOneMask (Quad numerator, Quad denominator) noexcept
{
    return _mm256_and_pd (_mm256_cmp_pd (numerator, denominator, _CMP_LE_OQ),
                          _mm256_cmp_pd (denominator, _mm256_setzero_pd(), _CMP_GT_OQ));
}

KZV_AVX2_FMA inline Quad halfStepOfQuotient (Quad numerator, Quad denominator, Quad atMostOne,
                                             const HalfStep& h) noexcept
{
    const Quad zero = _mm256_setzero_pd();
    const Quad half = _mm256_set1_pd (0.5);

    if (allSet (atMostOne))
        return zero;

    const Quad normal = _mm256_cmp_pd (denominator, _mm256_set1_pd (detectorSteps::smallestBoundedPower), _CMP_GE_OQ);
    const Quad surelyAbove =
        _mm256_and_pd (normal, _mm256_cmp_pd (numerator, _mm256_mul_pd (denominator, h.above), _CMP_GT_OQ));

    if (allSet (_mm256_or_pd (atMostOne, surelyAbove)))
        return _mm256_and_pd (surelyAbove, half);

    return scaledStepOf (_mm256_fmsub_pd (_mm256_div_pd (numerator, denominator), h.inverseWidth, h.offsetOverWidth),
                         0.5);
}

// The gain smoother's constants, taken once per block.
struct SmootherConstants
{
    HalfStep transientStep, riseStep;
    Quad transientBound;
};

// The pole in use, without gliding.
KZV_AVX2_FMA inline Quad runPole (const SmootherPair& s, Quad g) noexcept
{
    return _mm256_fmadd_pd (s.A1, s.y1, _mm256_fmadd_pd (s.b1, s.x1, _mm256_mul_pd (s.b0, g)));
}

// A frame whose cut-off glides between attack and release (or leaves the pole in use).
template <bool anyRising>
KZV_AVX2_FMA inline Quad glide (SmootherPair& s, Quad g, Quad release, Quad numerator, Quad denominator, Quad atMostOne,
                                const SmootherConstants& c) noexcept
{
    const Quad one = _mm256_set1_pd (1.0);
    const Quad half = _mm256_set1_pd (0.5);
    const Quad a = halfSums (halfStepOfQuotient (numerator, denominator, atMostOne, c.riseStep));

    // A falling curve attacking fully runs the attack's pole and keeps the blended one.
    const Quad attacksFully = _mm256_cmp_pd (a, one, _CMP_EQ_OQ);
    const Quad fullAttack = anyRising ? _mm256_andnot_pd (s.rising, attacksFully) : attacksFully;
    const Quad attackMinusRelease = _mm256_sub_pd (s.attackFrequency, release);
    const Quad f = _mm256_fmadd_pd (a, attackMinusRelease, release);
    const Quad changed = _mm256_andnot_pd (fullAttack, _mm256_cmp_pd (f, s.frequency, _CMP_NEQ_UQ));
    const Quad b0 = select (fullAttack, s.attackB0, s.b0);
    const Quad b1 = select (fullAttack, s.attackB1, s.b1);
    const Quad A1 = select (fullAttack, s.attackA1, s.A1);
    const Quad y = _mm256_fmadd_pd (A1, s.y1, _mm256_fmadd_pd (b1, s.x1, _mm256_mul_pd (b0, g)));

    if (_mm256_movemask_pd (changed) == 0)
        return y;

    // The one-pole without pre-warping; it passes its input at and above Nyquist.
    const Quad k = _mm256_mul_pd (_mm256_set1_pd (pi), f);
    const Quad scale = _mm256_div_pd (one, _mm256_add_pd (one, k));
    const Quad below = _mm256_cmp_pd (f, half, _CMP_LT_OQ);
    const Quad b = _mm256_and_pd (below, _mm256_mul_pd (k, scale));
    s.b0 = select (changed, select (below, b, one), s.b0);
    s.b1 = select (changed, b, s.b1);
    s.A1 = select (changed, _mm256_and_pd (below, _mm256_mul_pd (_mm256_sub_pd (one, k), scale)), s.A1);
    s.frequency = select (changed, f, s.frequency);
    s.settled = allEqual (s.resting, s.frequency);
    s.quiet = s.settled && ! s.transientsPossible;
    return _mm256_fmadd_pd (select (fullAttack, s.attackA1, s.A1), s.y1,
                            _mm256_fmadd_pd (select (fullAttack, s.attackB1, s.b1), s.x1,
                                             _mm256_mul_pd (select (fullAttack, s.attackB0, s.b0), g)));
}

// A frame that may meet a transient or glide.
template <bool anyRising>
KZV_AVX2_FMA inline Quad glideOrRun (SmootherPair& s, const SmootherConstants& c, Quad g, Quad numerator,
                                     Quad denominator, Quad atMostOne, int i) noexcept
{
    // A transient standing more than 10 dB above its 20 ms average releases with 1 ms; a
    // half whose power is provably within 10 dB of its average keeps its release.
    Quad release = s.releaseFrequency;
    bool transient = false;

    if (s.transientsPossible)
    {
        const Quad power = join (s.lowPower[i], s.highPower[i]);
        const Quad slow = join (s.lowSlow[i], s.highSlow[i]);
        const Quad mask = _mm256_and_pd (s.dynamicRelease, halfAny (unbounded (power, slow, c.transientBound)));

        if (_mm256_movemask_pd (mask) != 0)
        {
            const Quad v = halfSums (halfStepOfQuotient (power, slow, atMostOneMask (power, slow), c.transientStep));
            const Quad blended = _mm256_fmadd_pd (v, s.fastMinusRelease, s.releaseFrequency);
            release = select (mask, blended, release);
            transient = true;
        }
    }

    return ! transient && s.settled && allSet (atMostOne)
               ? runPole (s, g)
               : glide<anyRising> (s, g, release, numerator, denominator, atMostOne, c);
}

// Where the gain moves towards its target at a rising level: a rising gain for a rising curve, a
// falling one otherwise (attack is the response to a rising level). Blocks where every curve is
// falling leave out the choice of orientation.
template <bool anyRising>
KZV_AVX2_FMA inline Quad atMostOneFor (const SmootherPair& s, Quad g, Quad previousGain, Quad& numerator,
                                       Quad& denominator) noexcept
{
    numerator = anyRising ? select (s.rising, g, previousGain) : previousGain;
    denominator = anyRising ? select (s.rising, previousGain, g) : g;
    return atMostOneMask (numerator, denominator);
}

// One frame of the gain smoother, whose cut-off glides between attack and release; whether the
// frame only ran the pole.
template <bool anyRising>
KZV_AVX2_FMA inline bool smoothStep (SmootherPair& s, const SmootherConstants& c, int i) noexcept
{
    const Quad g = join (s.lowTargets[i], s.highTargets[i]);
    Quad numerator, denominator;
    const Quad atMostOne = atMostOneFor<anyRising> (s, g, s.previousGain, numerator, denominator);

    // Without attack or transient, a pole already at the resting cut-off runs as it is.
    const bool quiet = s.quiet && allSet (atMostOne);
    const Quad y = quiet ? runPole (s, g) : glideOrRun<anyRising> (s, c, g, numerator, denominator, atMostOne, i);
    s.x1 = g;
    s.y1 = y;
    s.previousGain = y;
    split (y, s.lowGains[i], s.highGains[i]);
    return quiet;
}

// The frames from i on in which every pair only runs its pole, as smoothStep () would, up to the
// first frame in which a pair may not; returns that frame. Only after a frame in which every pair
// ran its pole, so that each pair's previous gain is its y1. Quiet pairs keep their poles, so the
// running states fit the registers, and one test per frame serves every pair.
template <int pairs, bool anyRising>
KZV_AVX2_FMA int runQuietFrames (SmootherPair* state, int i, int frames) noexcept
{
    Quad x1[pairs], y1[pairs];

    for (int p = 0; p < pairs; ++p)
    {
        x1[p] = state[p].x1;
        y1[p] = state[p].y1;
    }

    for (; i < frames; ++i)
    {
        Quad g[pairs];
        Quad quiet = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));

        for (int p = 0; p < pairs; ++p)
        {
            Quad numerator, denominator;
            g[p] = join (state[p].lowTargets[i], state[p].highTargets[i]);
            quiet = _mm256_and_pd (quiet, atMostOneFor<anyRising> (state[p], g[p], y1[p], numerator, denominator));
        }

        if (! allSet (quiet))
            break;

        for (int p = 0; p < pairs; ++p)
        {
            const SmootherPair& s = state[p];
            const Quad y = _mm256_fmadd_pd (s.A1, y1[p], _mm256_fmadd_pd (s.b1, x1[p], _mm256_mul_pd (s.b0, g[p])));
            x1[p] = g[p];
            y1[p] = y;
            split (y, s.lowGains[i], s.highGains[i]);
        }
    }

    for (int p = 0; p < pairs; ++p)
    {
        state[p].x1 = x1[p];
        state[p].y1 = y1[p];
        state[p].previousGain = y1[p];
    }

    return i;
}

template <int pairs, bool anyRising>
KZV_AVX2_FMA void smoothPairs (const Pairing& pairing, int frames) noexcept
{
    const double inverseRiseWidth = 1.0 / detectorSteps::riseWidth;
    const SmootherConstants constants { halfStepFor (1.0 / gainPlus10DbSquared, 1.0),
                                        halfStepFor (inverseRiseWidth, inverseRiseWidth),
                                        _mm256_set1_pd (detectorSteps::transientBound) };
    SmootherPair state[pairs];

    for (int p = 0; p < pairs; ++p)
        loadSmoother (state[p], *pairing.low[p], *pairing.high[p], frames, constants.transientBound);

    for (int i = 0; i < frames;)
    {
        bool quiet = true;

        // GCC leaves this loop over the large states rolled unless asked; unrolled, each pair's
        // state lies at a fixed place.
#pragma GCC unroll 4
        for (int p = 0; p < pairs; ++p)
            quiet = smoothStep<anyRising> (state[p], constants, i) && quiet;

        ++i;

        if (quiet)
            i = runQuietFrames<pairs, anyRising> (state, i, frames);
    }

    for (int p = 0; p < pairs; ++p)
    {
        const SmootherPair& s = state[p];
        DetectorLanes& l = *pairing.low[p];
        DetectorLanes& h = *pairing.high[p];
        split (s.x1, l.x1, h.x1);
        split (s.y1, l.y1, h.y1);
        split (s.previousGain, l.previousGain, h.previousGain);
        l.b0 = s.b0[0];
        l.b1 = s.b1[0];
        l.A1 = s.A1[0];
        l.frequency = s.frequency[0];
        h.b0 = s.b0[2];
        h.b1 = s.b1[2];
        h.A1 = s.A1[2];
        h.frequency = s.frequency[2];
    }
}

template <bool anyRising>
KZV_AVX2_FMA void smoothPairsOf (const Pairing& pairing, int frames) noexcept
{
    switch (pairing.pairs)
    {
        case 1:
            smoothPairs<1, anyRising> (pairing, frames);
            break;
        case 2:
            smoothPairs<2, anyRising> (pairing, frames);
            break;
        case 3:
            smoothPairs<3, anyRising> (pairing, frames);
            break;
        case 4:
            smoothPairs<4, anyRising> (pairing, frames);
            break;
        default:
            break;
    }
}
} // namespace

KZV_AVX2_FMA void smoothGainsAvx2 (DetectorLanes* lanes, int count, int frames) noexcept
{
    const Pairing pairing (lanes, count);
    bool anyRising = false;

    for (int j = 0; j < count; ++j)
        anyRising = anyRising || lanes[j].rising;

    if (anyRising)
        smoothPairsOf<true> (pairing, frames);
    else
        smoothPairsOf<false> (pairing, frames);
}

#else

// Never called where cpuHasAvx2Fma () is false.
void smoothPowersAvx2 (DetectorLanes*, int, int) noexcept {}

void followPeaksAvx2 (DetectorLanes*, int, int) noexcept {}

void amplitudesAvx2 (const StereoFrame*, StereoFrame*, int) noexcept {}

void smoothGainsAvx2 (DetectorLanes*, int, int) noexcept {}

#endif
