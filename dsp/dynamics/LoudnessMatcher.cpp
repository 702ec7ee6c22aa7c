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

// The lanes of both detectors side by side: the dry signal's lanes, then the processed
// signal's. Every operation on them works lane by lane, so each lane computes exactly what its
// detector computes on its own. The four-lane type lives inside this file's inlined helpers
// only, so the calling convention GCC warns about for it never applies.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double QuadFrame __attribute__ ((vector_size (32)));

template <typename Frame>
struct PairedLanes;

template <>
struct PairedLanes<MonoFrame>
{
    using Lanes = StereoFrame;

    static Lanes pack (MonoFrame dry, MonoFrame processed) noexcept { return Lanes { dry, processed }; }
    static MonoFrame dry (Lanes lanes) noexcept { return lanes[0]; }
    static MonoFrame processed (Lanes lanes) noexcept { return lanes[1]; }
    static Lanes squareRoot (Lanes lanes) noexcept { return frameSqrt (lanes); }
};

template <>
struct PairedLanes<StereoFrame>
{
    using Lanes = QuadFrame;

    static Lanes pack (StereoFrame dry, StereoFrame processed) noexcept
    {
        return Lanes { dry[0], dry[1], processed[0], processed[1] };
    }

    static StereoFrame dry (Lanes lanes) noexcept { return StereoFrame { lanes[0], lanes[1] }; }
    static StereoFrame processed (Lanes lanes) noexcept { return StereoFrame { lanes[2], lanes[3] }; }

    static Lanes squareRoot (Lanes lanes) noexcept
    {
        const StereoFrame low = frameSqrt (dry (lanes)), high = frameSqrt (processed (lanes));
        return Lanes { low[0], low[1], high[0], high[1] };
    }
};

// One stage of both detectors as one section on the paired lanes, with the arithmetic of
// BiquadSection in the same order; load() and store() move the two states in and out.
template <typename Frame>
struct PairedSection
{
    using Paired = PairedLanes<Frame>;
    using Lanes = typename Paired::Lanes;

    Lanes b0, b1, b2, A1, A2;
    Lanes x1, x2, y1, y2;

    void load (const BiquadSection<Frame>& dry, const BiquadSection<Frame>& processed) noexcept
    {
        b0 = Paired::pack (broadcastFrame<Frame> (dry.b0), broadcastFrame<Frame> (processed.b0));
        b1 = Paired::pack (broadcastFrame<Frame> (dry.b1), broadcastFrame<Frame> (processed.b1));
        b2 = Paired::pack (broadcastFrame<Frame> (dry.b2), broadcastFrame<Frame> (processed.b2));
        A1 = Paired::pack (broadcastFrame<Frame> (dry.A1), broadcastFrame<Frame> (processed.A1));
        A2 = Paired::pack (broadcastFrame<Frame> (dry.A2), broadcastFrame<Frame> (processed.A2));
        x1 = Paired::pack (dry.x1, processed.x1);
        x2 = Paired::pack (dry.x2, processed.x2);
        y1 = Paired::pack (dry.y1, processed.y1);
        y2 = Paired::pack (dry.y2, processed.y2);
    }

    void store (BiquadSection<Frame>& dry, BiquadSection<Frame>& processed) const noexcept
    {
        dry.x1 = Paired::dry (x1);
        dry.x2 = Paired::dry (x2);
        dry.y1 = Paired::dry (y1);
        dry.y2 = Paired::dry (y2);
        processed.x1 = Paired::processed (x1);
        processed.x2 = Paired::processed (x2);
        processed.y1 = Paired::processed (y1);
        processed.y2 = Paired::processed (y2);
    }

    Lanes process (Lanes x) noexcept
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 + A2 * y2 + A1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};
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

// Both detectors and the gain smoother run in one pass, frame by frame, so that their
// recursions overlap instead of running one after the other; every lane computes exactly what
// LoudnessDetector::process() computes for its signal.
template <typename Frame>
void LoudnessMatcher<Frame>::process (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed) noexcept
{
    using Paired = PairedLanes<Frame>;
    using Lanes = typename Paired::Lanes;

    const int n = std::min (dry.usedFrames(), processed.usedFrames());

    if (n == 0)
        return;

    PairedSection<Frame> shelf, highPass, smoother;
    shelf.load (dryDetector.highShelf, processedDetector.highShelf);
    highPass.load (dryDetector.highPass, processedDetector.highPass);
    smoother.load (dryDetector.powerSmoother, processedDetector.powerSmoother);

    auto gainPole = gainSmoother;
    double running = gain;

    for (int i = 0; i < n; ++i)
    {
        const Lanes weighted = highPass.process (shelf.process (Paired::pack (dry[i], processed[i])));
        const Lanes power = smoother.process (weighted * weighted);
        const Lanes levels = Paired::squareRoot (power < 0.0 ? Lanes {} : power);
        const double d = laneMean (Paired::dry (levels));
        const double p = laneMean (Paired::processed (levels));

        if (d > gainMinus60Db && p > gainMinus60Db)
            running = p / d;

        gainPole.processSample (running);
    }

    shelf.store (dryDetector.highShelf, processedDetector.highShelf);
    highPass.store (dryDetector.highPass, processedDetector.highPass);
    smoother.store (dryDetector.powerSmoother, processedDetector.powerSmoother);
    gainSmoother = gainPole;
    gain = gainSmoother.y1;
}

template struct LoudnessDetector<MonoFrame>;
template struct LoudnessDetector<StereoFrame>;
template class LoudnessMatcher<MonoFrame>;
template class LoudnessMatcher<StereoFrame>;
