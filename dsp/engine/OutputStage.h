#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/dynamics/LoudnessMatcher.h"
#include "dsp/engine/OutputSaturator.h"

// The last step of an engine's block at the base rate: output saturation, loudness matching of
// the dry signal, output gain and the click-free bypass crossfade. The dry block is the engine's
// input delayed by exactly the engine's latency; the processed block is the equaliser's result.
// A stereo stage saturates each lane with its own saturator; a mono stage uses the first.
template <typename Frame>
struct OutputStage
{
    // Samples of the crossfade between the processed and the bypassed signal.
    static constexpr int crossfadeLength = 1600;

    OutputSaturator saturators[2];
    LoudnessMatcher<Frame> loudnessMatcher;
    double outputGain = 1.0;
    double frozenOutputGain = 1.0;
    double frozenLoudnessGain = 1.0;

    // 0 fully processed .. crossfadeLength fully bypassed, one step per sample.
    int crossfadeCounter = 0;

    // Saturator corners at 5 Hz (their states kept) and the loudness matcher at the base rate
    // (which allocates when its backlog's size changes).
    void prepare (double sampleRate);

    // Saturator states, the loudness matcher and the crossfade back to fully processed.
    void reset() noexcept;

    // Takes the gains the bypassed signal keeps while bypass lasts.
    void freezeBypassGains() noexcept;

    // Past the crossfade: the engine outputs the delayed dry signal times bypassedGain() and
    // skips everything else.
    bool isFullyBypassed (bool bypassing) const noexcept { return bypassing && crossfadeCounter >= crossfadeLength; }
    double bypassedGain() const noexcept { return frozenLoudnessGain * frozenOutputGain; }

    // Works on processed in place. With listening (the bank's delta or solo signal) the block
    // passes unsaturated, unmeasured and without output gain; saturate selects the saturation.
    void process (const SampleBlock<Frame>& dry, SampleBlock<Frame>& processed, bool bypassing, bool listening,
                  bool saturate) noexcept;

    // process() for a block that is its own dry signal (the equaliser left it as it came):
    // without a copy where nothing changes it.
    void processUnchanged (SampleBlock<Frame>& block, bool bypassing, bool listening, bool saturate) noexcept;

private:
    void saturate (SampleBlock<Frame>& block) noexcept;
    void crossfade (const SampleBlock<Frame>& dry, SampleBlock<Frame>& processed, bool bypassing) noexcept;
};

extern template struct OutputStage<MonoFrame>;
extern template struct OutputStage<StereoFrame>;
