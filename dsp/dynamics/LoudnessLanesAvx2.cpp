#include "dsp/dynamics/LoudnessLanes.h"

#include "dsp/core/QuadFrame.h"

// Every function here is built for AVX2 without FMA (KZV_AVX2), and the file without contraction
// into fused multiply-adds, so that every lane rounds as the baseline code does. A build for
// another processor has no wide form, which the dispatch never chooses there.
#if defined(__x86_64__) || defined(__i386__)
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

KZV_AVX2 Quad broadcast (double value) noexcept
{
    return Quad { value, value, value, value };
}

KZV_AVX2 QuadCoefficients quadCoefficients (const double* c) noexcept
{
    return { broadcast (c[0]), broadcast (c[1]), broadcast (c[2]), broadcast (c[3]), broadcast (c[4]) };
}

// A detector section on four lanes, with BiquadSection's arithmetic in its order.
struct QuadSection
{
    QuadCoefficients c;
    Quad x1, x2, y1, y2;

    KZV_AVX2 QuadSection (const double* coefficients, StereoFrame low[4], StereoFrame high[4]) noexcept
        : c (quadCoefficients (coefficients)),
          x1 (join (low[0], high[0])),
          x2 (join (low[1], high[1])),
          y1 (join (low[2], high[2])),
          y2 (join (low[3], high[3]))
    {
    }

    KZV_AVX2 void store (StereoFrame low[4], StereoFrame high[4]) const noexcept
    {
        const Quad state[4] = { x1, x2, y1, y2 };

        for (int k = 0; k < 4; ++k)
        {
            low[k] = lowHalf (state[k]);
            high[k] = highHalf (state[k]);
        }
    }

    KZV_AVX2 Quad process (Quad x) noexcept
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
KZV_AVX2 Quad squareRootOfPositive (Quad power) noexcept
{
    return (Quad) _mm256_sqrt_pd (_mm256_max_pd (_mm256_setzero_pd(), (__m256d) power));
}

// The dry and the processed stereo detector side by side, the dry lanes low.
struct QuadDetector
{
    QuadSection shelf, highPass, power;

    KZV_AVX2 explicit QuadDetector (LoudnessLanes& lanes) noexcept
        : shelf (lanes.sections[0], lanes.dryState[0], lanes.processedState[0]),
          highPass (lanes.sections[1], lanes.dryState[1], lanes.processedState[1]),
          power (lanes.sections[2], lanes.dryState[2], lanes.processedState[2])
    {
    }

    KZV_AVX2 void store (LoudnessLanes& lanes) const noexcept
    {
        shelf.store (lanes.dryState[0], lanes.processedState[0]);
        highPass.store (lanes.dryState[1], lanes.processedState[1]);
        power.store (lanes.dryState[2], lanes.processedState[2]);
    }

    // The levels of one frame of each signal.
    KZV_AVX2 Quad level (StereoFrame dry, StereoFrame processed) noexcept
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
    KZV_AVX2 SkewedDetector (LoudnessLanes& lanes, const StereoFrame* dryFrames, const StereoFrame* processedFrames,
                             int count) noexcept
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
    KZV_AVX2 Quad levelOf (int k) noexcept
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
KZV_AVX2 GroupRatios ratiosOfMeans (Quad dry, Quad processed, Quad threshold) noexcept
{
    const __m256d above = _mm256_and_pd (_mm256_cmp_pd ((__m256d) dry, (__m256d) threshold, _CMP_GT_OQ),
                                         _mm256_cmp_pd ((__m256d) processed, (__m256d) threshold, _CMP_GT_OQ));
    return { processed / dry, _mm256_movemask_pd (above) };
}

// Of four stereo frames' levels (the dry lanes low).
KZV_AVX2 GroupRatios stereoRatios (const Quad* levels, Quad threshold) noexcept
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

    KZV_AVX2 GroupSmoother (const double* c, const double* state, double held) noexcept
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

    KZV_AVX2 void store (double* state, double& held) const noexcept
    {
        state[0] = inputs[3];
        state[1] = inputs[2];
        state[2] = y1;
        state[3] = y2;
        held = running;
    }

    // Steps over the first frames frames of a group.
    KZV_AVX2 void process (GroupRatios group, int frames) noexcept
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
} // namespace

// The smoother runs one group behind the detectors, so that its serial recursion overlaps the
// next group's detector work instead of waiting for it.
KZV_AVX2 void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                                 int frames) noexcept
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

namespace
{
// A section on one stereo frame, with BiquadSection's arithmetic in its order.
struct PairSection
{
    double b0, b1, b2, A1, A2;
    StereoFrame x1, x2, y1, y2;

    KZV_AVX2 PairSection (const double* c, const StereoFrame* state) noexcept
        : b0 (c[0]),
          b1 (c[1]),
          b2 (c[2]),
          A1 (c[3]),
          A2 (c[4]),
          x1 (state[0]),
          x2 (state[1]),
          y1 (state[2]),
          y2 (state[3])
    {
    }

    KZV_AVX2 void store (StereoFrame* state) const noexcept
    {
        state[0] = x1;
        state[1] = x2;
        state[2] = y1;
        state[3] = y2;
    }

    KZV_AVX2 StereoFrame process (StereoFrame x) noexcept
    {
        const StereoFrame y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// How many frames the high-pass half runs behind the high shelf's. The high-pass takes what
// the shelf gave that many frames earlier, so the long path from a section's input to its
// output spreads over as many frames instead of holding up every one.
constexpr int highPassLag = 4;

// Frames per pass over the shelf's outputs.
constexpr int passFrames = 64;

KZV_AVX2 int smaller (int a, int b) noexcept
{
    return a < b ? a : b;
}

KZV_AVX2 Quad pairOf (double low, double high) noexcept
{
    return Quad { low, low, high, high };
}

// A stereo detector's frames.
struct StereoInput
{
    const StereoFrame* frames;

    KZV_AVX2 StereoFrame operator[] (int i) const noexcept { return frames[i]; }
};

// Two mono signals as the lanes of one, the dry lane low.
struct PairedInput
{
    const double* dry;
    const double* processed;

    KZV_AVX2 StereoFrame operator[] (int i) const noexcept { return StereoFrame { dry[i], processed[i] }; }
};

// Where a pass puts the smoothed powers, frame by frame: nowhere, or in an array.
struct DropPowers
{
    KZV_AVX2 void operator() (int, StereoFrame) const noexcept {}
};

struct KeepPowers
{
    StereoFrame* powers;

    KZV_AVX2 void operator() (int i, StereoFrame power) const noexcept { powers[i] = power; }
};

template <typename Input, typename Output>
KZV_AVX2 void advancePass (PairSection& shelf, PairSection& highPass, PairSection& smoother, Input frames, int count,
                           Output output) noexcept
{
    StereoFrame shelved[passFrames];
    const int lead = smaller (highPassLag, count);

    for (int i = 0; i < lead; ++i)
        shelved[i] = shelf.process (frames[i]);

    if (count > highPassLag)
    {
        const Quad b0 = pairOf (shelf.b0, highPass.b0), b1 = pairOf (shelf.b1, highPass.b1);
        const Quad b2 = pairOf (shelf.b2, highPass.b2), A1 = pairOf (shelf.A1, highPass.A1);
        const Quad A2 = pairOf (shelf.A2, highPass.A2);
        Quad x1 = join (shelf.x1, highPass.x1), x2 = join (shelf.x2, highPass.x2);
        Quad y1 = join (shelf.y1, highPass.y1), y2 = join (shelf.y2, highPass.y2);

        // The low half steps the shelf through frame i, the high half the high-pass through
        // frame i - highPassLag; the power smoother follows the high-pass.
        for (int i = highPassLag; i < count; ++i)
        {
            const Quad x = join (frames[i], shelved[i - highPassLag]);
            const Quad y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            shelved[i] = lowHalf (y);
            const StereoFrame weighted = highHalf (y);
            output (i - highPassLag, smoother.process (weighted * weighted));
        }

        shelf.x1 = lowHalf (x1);
        shelf.x2 = lowHalf (x2);
        shelf.y1 = lowHalf (y1);
        shelf.y2 = lowHalf (y2);
        highPass.x1 = highHalf (x1);
        highPass.x2 = highHalf (x2);
        highPass.y1 = highHalf (y1);
        highPass.y2 = highHalf (y2);
    }

    for (int i = count > highPassLag ? count - highPassLag : 0; i < count; ++i)
    {
        const StereoFrame weighted = highPass.process (shelved[i]);
        output (i, smoother.process (weighted * weighted));
    }
}

// The ratios of four frames of a mono matcher from their smoothed powers (the dry lane low):
// the square roots of two frames in one register.
KZV_AVX2 GroupRatios pairedRatios (const StereoFrame* powers, Quad threshold) noexcept
{
    // d0 p0 d1 p1 and d2 p2 d3 p3, unpacked as d0 d2 d1 d3 and p0 p2 p1 p3, then put in order.
    const __m256d first = (__m256d) squareRootOfPositive (join (powers[0], powers[1]));
    const __m256d second = (__m256d) squareRootOfPositive (join (powers[2], powers[3]));
    const Quad dry = (Quad) _mm256_permute4x64_pd (_mm256_unpacklo_pd (first, second), 0xd8);
    const Quad processed = (Quad) _mm256_permute4x64_pd (_mm256_unpackhi_pd (first, second), 0xd8);
    return ratiosOfMeans (dry, processed, threshold);
}
} // namespace

KZV_AVX2 void advanceLoudnessAvx2 (LoudnessDetectorLanes& lanes, const StereoFrame* frames, int count) noexcept
{
    PairSection shelf (lanes.sections[0], lanes.state[0]);
    PairSection highPass (lanes.sections[1], lanes.state[1]);
    PairSection smoother (lanes.sections[2], lanes.state[2]);

    for (int start = 0; start < count; start += passFrames)
        advancePass (shelf, highPass, smoother, StereoInput { frames + start }, smaller (passFrames, count - start),
                     DropPowers {});

    shelf.store (lanes.state[0]);
    highPass.store (lanes.state[1]);
    smoother.store (lanes.state[2]);
}

// The detectors' pass first, its powers kept; then their square roots, ratios and the gain
// smoother a group at a time.
KZV_AVX2 void matchMonoLoudnessAvx2 (MonoLoudnessLanes& lanes, const double* dry, const double* processed,
                                     int frames) noexcept
{
    PairSection shelf (lanes.sections[0], lanes.state[0]);
    PairSection highPass (lanes.sections[1], lanes.state[1]);
    PairSection power (lanes.sections[2], lanes.state[2]);
    GroupSmoother smoother (lanes.smoother, lanes.smootherState, lanes.running);
    const Quad threshold = broadcast (lanes.threshold);
    StereoFrame powers[passFrames + groupFrames - 1];

    for (int start = 0; start < frames; start += passFrames)
    {
        const int count = smaller (passFrames, frames - start);
        advancePass (shelf, highPass, power, PairedInput { dry + start, processed + start }, count,
                     KeepPowers { powers });

        // The last group filled up with copies of the last power.
        for (int i = count; i % groupFrames != 0; ++i)
            powers[i] = powers[count - 1];

        for (int i = 0; i < count; i += groupFrames)
            smoother.process (pairedRatios (powers + i, threshold), smaller (groupFrames, count - i));
    }

    shelf.store (lanes.state[0]);
    highPass.store (lanes.state[1]);
    power.store (lanes.state[2]);
    smoother.store (lanes.smootherState, lanes.running);
}
#else
void matchLoudnessAvx2 (LoudnessLanes&, const StereoFrame*, const StereoFrame*, int) noexcept {}
void matchMonoLoudnessAvx2 (MonoLoudnessLanes&, const double*, const double*, int) noexcept {}
void advanceLoudnessAvx2 (LoudnessDetectorLanes&, const StereoFrame*, int) noexcept {}
#endif
