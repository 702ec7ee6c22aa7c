// The stereo loudness matcher's step on four lanes (the dry detector's two low, the processed
// one's two high) with the arithmetic of the plain forms in their order, and the pieces the mono
// form shares with it. Each file that builds it (LoudnessLanesAvx2.cpp, LoudnessLanesAvx512.cpp)
// defines KZV_LOUDNESS_TARGET, the target attribute of its instruction set, and then includes
// this file: every function here carries that target, so that each file's copy is built for its
// own instruction set. The definitions sit in an unnamed namespace, so that each copy stays its
// own file's. Both files are built without contraction into fused multiply-adds, so
// every lane rounds as the baseline does in either.
#ifndef KZV_LOUDNESS_TARGET
#error "Define KZV_LOUDNESS_TARGET before including LoudnessQuads.h"
#endif

#include "dsp/core/QuadFrame.h"
#include "dsp/dynamics/LoudnessLanes.h"

namespace
{
// Frames whose ratios one packed division computes, and whose gain smoother inputs one packed
// multiply computes.
constexpr int groupFrames = 4;
constexpr int wholeGroup = (1 << groupFrames) - 1;

// One section's coefficients, each in every lane.
struct QuadCoefficients
{
    Quad b0, b1, b2, A1, A2;
};

KZV_LOUDNESS_TARGET Quad broadcast (double value) noexcept
{
    return Quad { value, value, value, value };
}

KZV_LOUDNESS_TARGET QuadCoefficients quadCoefficients (const double* c) noexcept
{
    return { broadcast (c[0]), broadcast (c[1]), broadcast (c[2]), broadcast (c[3]), broadcast (c[4]) };
}

// A detector section on four lanes, with BiquadSection's arithmetic in its order.
struct QuadSection
{
    QuadCoefficients c;
    Quad x1, x2, y1, y2;

    KZV_LOUDNESS_TARGET QuadSection (const double* coefficients, StereoFrame low[4], StereoFrame high[4]) noexcept
        : c (quadCoefficients (coefficients)),
          x1 (join (low[0], high[0])),
          x2 (join (low[1], high[1])),
          y1 (join (low[2], high[2])),
          y2 (join (low[3], high[3]))
    {
    }

    KZV_LOUDNESS_TARGET void store (StereoFrame low[4], StereoFrame high[4]) const noexcept
    {
        const Quad state[4] = { x1, x2, y1, y2 };

        for (int k = 0; k < 4; ++k)
        {
            low[k] = lowHalf (state[k]);
            high[k] = highHalf (state[k]);
        }
    }

    KZV_LOUDNESS_TARGET Quad process (Quad x) noexcept
    {
        const Quad y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.A2 * y2 + c.A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// sqrt (max (power, 0)) lane by lane, as the baseline's choice (a NaN passes): the packed maximum
// takes its second operand unless the first is greater, which is the baseline's power < 0 ? 0 : power.
KZV_LOUDNESS_TARGET Quad squareRootOfPositive (Quad power) noexcept
{
    return (Quad) _mm256_sqrt_pd (_mm256_max_pd (_mm256_setzero_pd(), (__m256d) power));
}

// The dry and the processed stereo detector side by side, the dry lanes low.
struct QuadDetector
{
    QuadSection shelf, highPass, power;

    KZV_LOUDNESS_TARGET explicit QuadDetector (LoudnessLanes& lanes) noexcept
        : shelf (lanes.sections[0], lanes.dryState[0], lanes.processedState[0]),
          highPass (lanes.sections[1], lanes.dryState[1], lanes.processedState[1]),
          power (lanes.sections[2], lanes.dryState[2], lanes.processedState[2])
    {
    }

    KZV_LOUDNESS_TARGET void store (LoudnessLanes& lanes) const noexcept
    {
        shelf.store (lanes.dryState[0], lanes.processedState[0]);
        highPass.store (lanes.dryState[1], lanes.processedState[1]);
        power.store (lanes.dryState[2], lanes.processedState[2]);
    }

    // The levels of one frame of each signal.
    KZV_LOUDNESS_TARGET Quad level (StereoFrame dry, StereoFrame processed) noexcept
    {
        const Quad weighted = highPass.process (shelf.process (join (dry, processed)));
        return squareRootOfPositive (power.process (weighted * weighted));
    }
};

// The same detector over a block with its stages a frame apart: while a frame enters the shelf,
// the high-pass takes the frame before it, the power smoother the one before that and the square
// root the one before that. A step's stages then read only what earlier steps left, instead of
// one long path from the input to the level holding up the frames behind it; every section sees
// the same inputs in the same order as in the plain detector.
struct SkewedDetector
{
    QuadDetector sections;
    const StereoFrame* dry;
    const StereoFrame* processed;
    int frames;

    // The shelf's output for the frame the high-pass takes next, the high-pass's for the frame the
    // power smoother takes next, and the power the square root takes next.
    Quad shelved, weighted, smoothed;

    // Takes the block's first three frames into the stages (it has three or more).
    KZV_LOUDNESS_TARGET SkewedDetector (LoudnessLanes& lanes, const StereoFrame* dryFrames,
                                        const StereoFrame* processedFrames, int count) noexcept
        : sections (lanes), dry (dryFrames), processed (processedFrames), frames (count)
    {
        const Quad first = sections.shelf.process (join (dry[0], processed[0]));
        const Quad second = sections.shelf.process (join (dry[1], processed[1]));
        const Quad firstWeighted = sections.highPass.process (first);
        shelved = sections.shelf.process (join (dry[2], processed[2]));
        weighted = sections.highPass.process (second);
        smoothed = sections.power.process (firstWeighted * firstWeighted);
    }

    // The level of frame k; frames in order from 0. Each stage takes the next frame while the
    // block has one for it.
    KZV_LOUDNESS_TARGET Quad levelOf (int k) noexcept
    {
        const Quad level = squareRootOfPositive (smoothed);

        if (k + 1 < frames)
            smoothed = sections.power.process (weighted * weighted);

        if (k + 2 < frames)
            weighted = sections.highPass.process (shelved);

        if (k + 3 < frames)
            shelved = sections.shelf.process (join (dry[k + 3], processed[k + 3]));

        return level;
    }
};

// The ratios p / d of a group's frames, in one packed division, and which of them the smoother
// takes (both levels above the threshold): bit j for frame j.
struct GroupRatios
{
    Quad ratios;
    int taken;
};

// From the dry and processed lane means, in frame order (the lane means as
// 0.5 * (left + right), which a horizontal add sums alike).
KZV_LOUDNESS_TARGET GroupRatios ratiosOfMeans (Quad dry, Quad processed, Quad threshold) noexcept
{
    const __m256d above = _mm256_and_pd (_mm256_cmp_pd ((__m256d) dry, (__m256d) threshold, _CMP_GT_OQ),
                                         _mm256_cmp_pd ((__m256d) processed, (__m256d) threshold, _CMP_GT_OQ));
    return { processed / dry, _mm256_movemask_pd (above) };
}

// Of four stereo frames' levels (the dry lanes low).
KZV_LOUDNESS_TARGET GroupRatios stereoRatios (const Quad* levels, Quad threshold) noexcept
{
    const __m256d first = _mm256_hadd_pd ((__m256d) levels[0], (__m256d) levels[1]);
    const __m256d second = _mm256_hadd_pd ((__m256d) levels[2], (__m256d) levels[3]);
    const Quad dry = 0.5 * (Quad) _mm256_permute2f128_pd (first, second, 0x20);
    const Quad processed = 0.5 * (Quad) _mm256_permute2f128_pd (first, second, 0x31);
    return ratiosOfMeans (dry, processed, threshold);
}

// The 1/3 Hz gain smoother, a group at a time: the part of its sum that reads inputs only,
// (b0 x + b1 x1) + b2 x2, for all frames of a group in packed multiplies; the recursion on its
// outputs frame by frame.
struct GroupSmoother
{
    Quad b0, b1, b2;
    double A1, A2;

    // The last group's inputs, the newest in the high lane.
    Quad inputs;
    double y1, y2;

    // The input held while a level is at or below the threshold.
    double running;

    KZV_LOUDNESS_TARGET GroupSmoother (const double* c, const double* state, double held) noexcept
        : b0 (broadcast (c[0])),
          b1 (broadcast (c[1])),
          b2 (broadcast (c[2])),
          A1 (c[3]),
          A2 (c[4]),
          inputs (Quad { 0.0, 0.0, state[1], state[0] }),
          y1 (state[2]),
          y2 (state[3]),
          running (held)
    {
    }

    KZV_LOUDNESS_TARGET void store (double* state, double& held) const noexcept
    {
        state[0] = inputs[3];
        state[1] = inputs[2];
        state[2] = y1;
        state[3] = y2;
        held = running;
    }

    // Steps over the first frames frames of a group.
    KZV_LOUDNESS_TARGET void process (GroupRatios group, int frames) noexcept
    {
        const int taken = group.taken & ((1 << frames) - 1);
        Quad in;

        if (taken == wholeGroup)
        {
            in = group.ratios;
            running = in[3];
        }
        else if (taken == 0)
        {
            in = broadcast (running);
        }
        else
        {
            double held[groupFrames];

            for (int j = 0; j < groupFrames; ++j)
            {
                if ((taken >> j) & 1)
                    running = group.ratios[j];

                held[j] = running;
            }

            in = Quad { held[0], held[1], held[2], held[3] };
        }

        const Quad older = (Quad) _mm256_permute2f128_pd ((__m256d) inputs, (__m256d) in, 0x21);
        const Quad previous = (Quad) _mm256_shuffle_pd ((__m256d) older, (__m256d) in, 0x5);
        const Quad feed = b0 * in + b1 * previous + b2 * older;

        for (int j = 0; j < frames; ++j)
        {
            const double y = feed[j] + A2 * y2 + A1 * y1;
            y2 = y1;
            y1 = y;
        }

        if (frames == groupFrames)
            inputs = in;
        else
            inputs = Quad { 0.0, 0.0, frames > 1 ? in[frames - 2] : inputs[3], in[frames - 1] };
    }
};
// The stereo matcher's step over a block. The smoother runs one group behind the detectors, so
// that its serial recursion overlaps the next group's detector work instead of waiting for it.
KZV_LOUDNESS_TARGET inline void matchStereoLoudness (LoudnessLanes& lanes, const StereoFrame* dry,
                                                     const StereoFrame* processed, int frames) noexcept
{
    GroupSmoother smoother (lanes.smoother, lanes.smootherState, lanes.running);
    const Quad threshold = broadcast (lanes.threshold);
    Quad levels[groupFrames];

    if (frames < 3)
    {
        // Too short to skew: one group, filled up with copies of its last level.
        QuadDetector detector (lanes);

        for (int j = 0; j < groupFrames; ++j)
            levels[j] = j < frames ? detector.level (dry[j], processed[j]) : levels[j - 1];

        smoother.process (stereoRatios (levels, threshold), frames);
        detector.store (lanes);
        smoother.store (lanes.smootherState, lanes.running);
        return;
    }

    SkewedDetector detector (lanes, dry, processed, frames);
    int i = 0;

    if (frames >= groupFrames)
    {
        for (int j = 0; j < groupFrames; ++j)
            levels[j] = detector.levelOf (j);

        GroupRatios pending = stereoRatios (levels, threshold);

        for (i = groupFrames; i + groupFrames <= frames; i += groupFrames)
        {
            for (int j = 0; j < groupFrames; ++j)
                levels[j] = detector.levelOf (i + j);

            smoother.process (pending, groupFrames);
            pending = stereoRatios (levels, threshold);
        }

        smoother.process (pending, groupFrames);
    }

    if (i < frames)
    {
        // The last frames' group, filled up with copies of its last level.
        const int rest = frames - i;

        for (int j = 0; j < groupFrames; ++j)
            levels[j] = j < rest ? detector.levelOf (i + j) : levels[j - 1];

        smoother.process (stereoRatios (levels, threshold), rest);
    }

    detector.sections.store (lanes);
    smoother.store (lanes.smootherState, lanes.running);
}
} // namespace
