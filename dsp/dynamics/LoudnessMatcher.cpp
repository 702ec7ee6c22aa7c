#include "dsp/dynamics/LoudnessMatcher.h"

#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FilterDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double butterworthQ = 0.7071067811865476;

// sqrt (max (power, 0)) lane by lane, with std::max's choice (a NaN passes).
template <typename Frame>
Frame squareRootOfPositive (Frame power) noexcept
{
    return frameSqrt (power < 0.0 ? Frame {} : power);
}

double laneMean (MonoFrame frame) noexcept { return frame; }
double laneMean (StereoFrame frame) noexcept { return 0.5 * (frame[0] + frame[1]); }
} // namespace

template <typename Frame>
void LoudnessDetector<Frame>::prepare (double rate) noexcept
{
    highShelf.copyCoefficientsFrom (designHighShelf (1500.0 / rate, butterworthQ, decibelsToGain (4.0)));
    highPass.copyCoefficientsFrom (designHighPass (45.0 / rate, 0.5));
    powerSmoother.copyCoefficientsFrom (designLowPass2 (20.0 / rate, butterworthQ));
}

template <typename Frame>
void LoudnessDetector<Frame>::reset() noexcept
{
    highShelf.reset();
    highPass.reset();
    powerSmoother.reset();
}

template <typename Frame>
void LoudnessDetector<Frame>::process (SampleBlock<Frame>& block) noexcept
{
    const int n = block.usedFrames();
    highShelf.processBlock (block.frames, block.frames, n);
    highPass.processBlock (block.frames, block.frames, n);

    for (int i = 0; i < n; ++i)
        block[i] *= block[i];

    powerSmoother.processBlock (block.frames, block.frames, n);

    for (int i = 0; i < n; ++i)
        block[i] = squareRootOfPositive (block[i]);
}

template <typename Frame>
void LoudnessMatcher<Frame>::prepare (double rate) noexcept
{
    dryDetector.prepare (rate);
    processedDetector.prepare (rate);
    gainSmoother.copyCoefficientsFrom (designLowPass2 ((1.0 / 3.0) / rate, 0.5));
}

template <typename Frame>
void LoudnessMatcher<Frame>::reset() noexcept
{
    dryDetector.reset();
    processedDetector.reset();

    // Steady state for a constant input of 1; a section without one is cleared.
    const double denominator = 1.0 - gainSmoother.A1 - gainSmoother.A2;
    const double steady = denominator != 0.0 ? (gainSmoother.b0 + gainSmoother.b1 + gainSmoother.b2) / denominator : 0.0;
    gainSmoother.x1 = gainSmoother.x2 = denominator != 0.0 ? 1.0 : 0.0;
    gainSmoother.y1 = gainSmoother.y2 = steady;
    gain = 1.0;
}

template <typename Frame>
void LoudnessMatcher<Frame>::process (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed) noexcept
{
    const int n = std::min (dry.usedFrames(), processed.usedFrames());

    if (n == 0)
        return;

    auto dryLevels = dry;
    auto processedLevels = processed;
    dryDetector.process (dryLevels);
    processedDetector.process (processedLevels);

    double rawGains[SampleBlock<Frame>::capacity];
    double running = gain;

    for (int i = 0; i < n; ++i)
    {
        const double d = laneMean (dryLevels[i]);
        const double p = laneMean (processedLevels[i]);

        if (d > gainMinus60Db && p > gainMinus60Db)
            running = p / d;

        rawGains[i] = running;
    }

    gainSmoother.advance (rawGains, n);
    gain = gainSmoother.y1;
}

template struct LoudnessDetector<MonoFrame>;
template struct LoudnessDetector<StereoFrame>;
template class LoudnessMatcher<MonoFrame>;
template class LoudnessMatcher<StereoFrame>;
