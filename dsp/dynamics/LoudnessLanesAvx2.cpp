#include "dsp/dynamics/LoudnessLanes.h"

// Every function here is built for AVX2 without FMA (KZV_AVX2), and the file without contraction
// into fused multiply-adds, so that every lane rounds as the baseline code does. A build for
// another processor has no wide form, which the dispatch never chooses there.
#if defined(__x86_64__) || defined(__i386__)
#define KZV_LOUDNESS_TARGET KZV_AVX2
#include "dsp/dynamics/LoudnessQuads.h"

KZV_AVX2 void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                                 int frames) noexcept
{
    matchStereoLoudness (lanes, dry, processed, frames);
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
