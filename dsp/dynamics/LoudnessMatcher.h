#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/filters/BiquadSection.h"

// Short-term loudness: a +4 dB high shelf at 1500 Hz and a 45 Hz high-pass weight the signal,
// whose power is then smoothed by a 20 Hz low-pass; the result is the RMS level per frame.
template <typename Frame>
struct LoudnessDetector
{
    void prepare (double rate) noexcept;
    void reset() noexcept;

    // Replaces the block by its per-frame, per-lane loudness level.
    void process (SampleBlock<Frame>& block) noexcept;

    BiquadSection<Frame> highShelf;
    BiquadSection<Frame> highPass;
    BiquadSection<Frame> powerSmoother;
};

// The gain that brings the dry signal to the processed signal's loudness: the ratio of the two
// loudness levels, smoothed by a 1/3 Hz low-pass and frozen while either side is below -60 dB,
// so quiet passages, fades and digital silence never divide by zero. The output stage applies
// it to the dry signal in the equal-loudness bypass.
template <typename Frame>
class LoudnessMatcher
{
public:
    // Designs both detectors and the gain smoother for the base sample rate.
    void prepare (double rate) noexcept;

    // Clears the detectors and settles the gain smoother on unity.
    void reset() noexcept;

    // Updates the gain from one block of each signal; the blocks are left unchanged.
    void process (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed) noexcept;

    double getGain() const noexcept { return gain; }

private:
    // Steps the dry detector's state over frames whose levels nothing reads (equal signals, the
    // gain smoother holding): in wide vectors where the processor has them (stereo).
    void advanceDryDetector (const Frame* frames, int count) noexcept;
    void advanceWithWideVectors (const Frame* frames, int count) noexcept;

    // The general step with both detectors side by side in wide vectors (stereo, AVX2 only).
    void matchWithWideVectors (const SampleBlock<Frame>& dry, const SampleBlock<Frame>& processed, int frames) noexcept;

    LoudnessDetector<Frame> dryDetector;
    LoudnessDetector<Frame> processedDetector;
    BiquadSection<MonoFrame> gainSmoother;
    double gain = 1.0;

    // The processed detector took the dry one's state after the last block: both are known to
    // be alike without comparing them.
    bool detectorsInStep = false;
};

extern template struct LoudnessDetector<MonoFrame>;
extern template struct LoudnessDetector<StereoFrame>;
extern template class LoudnessMatcher<MonoFrame>;
extern template class LoudnessMatcher<StereoFrame>;
