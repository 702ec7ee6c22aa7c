#include "dsp/dynamics/LoudnessLanes.h"

#include "dsp/core/QuadFrame.h"

// Every function here is built for AVX2 without FMA (KZV_AVX2), and the file without contraction
// into fused multiply-adds, so that every lane rounds as the baseline code does. A build for
// another processor has no wide form, which the dispatch never chooses there.
#if defined(__x86_64__) || defined(__i386__)
namespace
{
// Frames per pass: the input histories of one pass live in arrays of this many frames plus two.
constexpr int matchPassFrames = 32;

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

} // namespace

KZV_AVX2 void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                                 int frames) noexcept
{
    const QuadCoefficients shelf = quadCoefficients (lanes.sections[0]);
    const QuadCoefficients highPass = quadCoefficients (lanes.sections[1]);
    const QuadCoefficients power = quadCoefficients (lanes.sections[2]);
    alignas (32) Quad shelfIn[matchPassFrames + 2], highPassIn[matchPassFrames + 2], powerIn[matchPassFrames + 2];
    Quad* inputs[3] = { shelfIn, highPassIn, powerIn };
    Quad y1[3], y2[3];

    for (int s = 0; s < 3; ++s)
    {
        inputs[s][0] = join (lanes.dryState[s][1], lanes.processedState[s][1]);
        inputs[s][1] = join (lanes.dryState[s][0], lanes.processedState[s][0]);
        y1[s] = join (lanes.dryState[s][2], lanes.processedState[s][2]);
        y2[s] = join (lanes.dryState[s][3], lanes.processedState[s][3]);
    }

    Quad shelfY1 = y1[0], shelfY2 = y2[0], highPassY1 = y1[1], highPassY2 = y2[1], powerY1 = y1[2], powerY2 = y2[2];

    const double* c = lanes.smoother;
    const double b0 = c[0], b1 = c[1], b2 = c[2], A1 = c[3], A2 = c[4];
    double ratios[matchPassFrames + 2];
    ratios[0] = lanes.smootherState[1];
    ratios[1] = lanes.smootherState[0];
    double gainY1 = lanes.smootherState[2], gainY2 = lanes.smootherState[3];
    double running = lanes.running;
    const double threshold = lanes.threshold;

    for (int start = 0; start < frames; start += matchPassFrames)
    {
        const int count = frames - start < matchPassFrames ? frames - start : matchPassFrames;

        for (int i = 0; i < count; ++i)
        {
            const Quad x = join (dry[start + i], processed[start + i]);
            shelfIn[i + 2] = x;
            const Quad shelved = shelf.b0 * x + shelf.b1 * shelfIn[i + 1] + shelf.b2 * shelfIn[i] + shelf.A2 * shelfY2
                                 + shelf.A1 * shelfY1;
            shelfY2 = shelfY1;
            shelfY1 = shelved;

            highPassIn[i + 2] = shelved;
            const Quad weighted = highPass.b0 * shelved + highPass.b1 * highPassIn[i + 1] + highPass.b2 * highPassIn[i]
                                  + highPass.A2 * highPassY2 + highPass.A1 * highPassY1;
            highPassY2 = highPassY1;
            highPassY1 = weighted;

            const Quad squared = weighted * weighted;
            powerIn[i + 2] = squared;
            const Quad smoothed = power.b0 * squared + power.b1 * powerIn[i + 1] + power.b2 * powerIn[i]
                                  + power.A2 * powerY2 + power.A1 * powerY1;
            powerY2 = powerY1;
            powerY1 = smoothed;

            const Quad level = (Quad) _mm256_sqrt_pd ((__m256d) (smoothed < 0.0 ? Quad {} : smoothed));
            const double d = 0.5 * (level[0] + level[1]);
            const double p = 0.5 * (level[2] + level[3]);

            if (d > threshold && p > threshold)
                running = p / d;

            ratios[i + 2] = running;
        }

        // The gain smoother in a loop of its own, its recursion alone in registers.
        for (int i = 0; i < count; ++i)
        {
            const double y = b0 * ratios[i + 2] + b1 * ratios[i + 1] + b2 * ratios[i] + A2 * gainY2 + A1 * gainY1;
            gainY2 = gainY1;
            gainY1 = y;
        }

        for (int s = 0; s < 3; ++s)
        {
            inputs[s][0] = inputs[s][count];
            inputs[s][1] = inputs[s][count + 1];
        }

        ratios[0] = ratios[count];
        ratios[1] = ratios[count + 1];
    }

    y1[0] = shelfY1, y2[0] = shelfY2, y1[1] = highPassY1, y2[1] = highPassY2, y1[2] = powerY1, y2[2] = powerY2;

    for (int s = 0; s < 3; ++s)
    {
        const Quad state[4] = { inputs[s][1], inputs[s][0], y1[s], y2[s] };

        for (int k = 0; k < 4; ++k)
        {
            lanes.dryState[s][k] = lowHalf (state[k]);
            lanes.processedState[s][k] = highHalf (state[k]);
        }
    }

    lanes.smootherState[0] = ratios[1];
    lanes.smootherState[1] = ratios[0];
    lanes.smootherState[2] = gainY1;
    lanes.smootherState[3] = gainY2;
    lanes.running = running;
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

KZV_AVX2 void advancePass (PairSection& shelf, PairSection& highPass, PairSection& smoother, const StereoFrame* frames,
                           int count) noexcept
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
            smoother.process (weighted * weighted);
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
        smoother.process (weighted * weighted);
    }
}
} // namespace

KZV_AVX2 void advanceLoudnessAvx2 (LoudnessDetectorLanes& lanes, const StereoFrame* frames, int count) noexcept
{
    PairSection shelf (lanes.sections[0], lanes.state[0]);
    PairSection highPass (lanes.sections[1], lanes.state[1]);
    PairSection smoother (lanes.sections[2], lanes.state[2]);

    for (int start = 0; start < count; start += passFrames)
        advancePass (shelf, highPass, smoother, frames + start, smaller (passFrames, count - start));

    shelf.store (lanes.state[0]);
    highPass.store (lanes.state[1]);
    smoother.store (lanes.state[2]);
}
#else
void matchLoudnessAvx2 (LoudnessLanes&, const StereoFrame*, const StereoFrame*, int) noexcept {}
void advanceLoudnessAvx2 (LoudnessDetectorLanes&, const StereoFrame*, int) noexcept {}
#endif
