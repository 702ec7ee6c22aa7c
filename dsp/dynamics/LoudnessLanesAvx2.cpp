#include "dsp/dynamics/LoudnessLanes.h"

#include "dsp/core/QuadFrame.h"

// Built with AVX2 enabled and without contraction into fused multiply-adds, so that every lane
// rounds as the baseline code does. It uses nothing inline from other headers, whose copies
// built here could stand in for the baseline's. A build for another processor has no wide form,
// which the dispatch never chooses there.
#if defined(__AVX2__)
namespace
{
// A section's coefficients and both detectors' states, with BiquadSection's arithmetic in its order.
struct QuadSection
{
    double b0, b1, b2, A1, A2;
    Quad x1, x2, y1, y2;

    QuadSection (const double* c, const StereoFrame* dry, const StereoFrame* processed) noexcept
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

    void store (StereoFrame* dry, StereoFrame* processed) const noexcept
    {
        const Quad state[4] = { x1, x2, y1, y2 };

        for (int k = 0; k < 4; ++k)
        {
            dry[k] = lowHalf (state[k]);
            processed[k] = highHalf (state[k]);
        }
    }

    Quad process (Quad x) noexcept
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

void matchLoudnessAvx2 (LoudnessLanes& lanes, const StereoFrame* dry, const StereoFrame* processed, int frames) noexcept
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
#else
void matchLoudnessAvx2 (LoudnessLanes&, const StereoFrame*, const StereoFrame*, int) noexcept {}
#endif
