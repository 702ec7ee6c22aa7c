#include "dsp/dynamics/LoudnessLanes.h"

#include "dsp/core/QuadFrame.h"

// Every function here is built for AVX2 without FMA (KZV_AVX2), and the file without contraction
// into fused multiply-adds, so that every lane rounds as the baseline code does. A build for
// another processor has no wide form, which the dispatch never chooses there.
#if defined(__x86_64__) || defined(__i386__)
namespace
{
// A section's coefficients and both detectors' states, with BiquadSection's arithmetic in its order.
struct QuadSection
{
    double b0, b1, b2, A1, A2;
    Quad x1, x2, y1, y2;

    KZV_AVX2 QuadSection (const double* c, const StereoFrame* dry, const StereoFrame* processed) noexcept
        : b0 (c[0]),
          b1 (c[1]),
          b2 (c[2]),
          A1 (c[3]),
          A2 (c[4]),
          x1 (join (dry[0], processed[0])),
          x2 (join (dry[1], processed[1])),
          y1 (join (dry[2], processed[2])),
          y2 (join (dry[3], processed[3]))
    {
    }

    KZV_AVX2 void store (StereoFrame* dry, StereoFrame* processed) const noexcept
    {
        const Quad state[4] = { x1, x2, y1, y2 };

        for (int k = 0; k < 4; ++k)
        {
            dry[k] = lowHalf (state[k]);
            processed[k] = highHalf (state[k]);
        }
    }

    KZV_AVX2 Quad process (Quad x) noexcept
    {
        const Quad y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

KZV_AVX2 void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed,
                                 int frames) noexcept
{
    QuadSection highShelf (lanes.sections[0], lanes.dryState[0], lanes.processedState[0]);
    QuadSection highPass (lanes.sections[1], lanes.dryState[1], lanes.processedState[1]);
    QuadSection powerSmoother (lanes.sections[2], lanes.dryState[2], lanes.processedState[2]);

    const double* c = lanes.smoother;
    const double b0 = c[0], b1 = c[1], b2 = c[2], A1 = c[3], A2 = c[4];
    double x1 = lanes.smootherState[0], x2 = lanes.smootherState[1];
    double y1 = lanes.smootherState[2], y2 = lanes.smootherState[3];
    double running = lanes.running;
    const double threshold = lanes.threshold;

    for (int i = 0; i < frames; ++i)
    {
        const Quad weighted = highPass.process (highShelf.process (join (dry[i], processed[i])));
        const Quad power = powerSmoother.process (weighted * weighted);
        const Quad level = (Quad) _mm256_sqrt_pd ((__m256d) (power < 0.0 ? Quad {} : power));

        const double d = 0.5 * (level[0] + level[1]);
        const double p = 0.5 * (level[2] + level[3]);

        if (d > threshold && p > threshold)
            running = p / d;

        const double y = b0 * running + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = running;
        y2 = y1;
        y1 = y;
    }

    highShelf.store (lanes.dryState[0], lanes.processedState[0]);
    highPass.store (lanes.dryState[1], lanes.processedState[1]);
    powerSmoother.store (lanes.dryState[2], lanes.processedState[2]);
    lanes.smootherState[0] = x1;
    lanes.smootherState[1] = x2;
    lanes.smootherState[2] = y1;
    lanes.smootherState[3] = y2;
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
