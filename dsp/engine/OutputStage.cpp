/*
 * Finishes a block in place: saturation, loudness matching against the dry signal, output gain,
 * then the bypass crossfade. The order matters, as the matcher sees the saturated signal before
 * the output gain. Saturator states, the matcher and the crossfade counter carry over from block
 * to block until reset.
 */
#include "dsp/engine/OutputStage.h"

#include <type_traits>

template <typename Frame>
void OutputStage<Frame>::prepare (double sampleRate)
{
    // setCorner rather than design, which would also clear the state.
    for (auto& saturator : saturators)
        saturator.setCorner (5.0 / sampleRate);

    loudnessMatcher.prepare (sampleRate);
}

template <typename Frame>
void OutputStage<Frame>::reset() noexcept
{
    for (auto& saturator : saturators)
        saturator.reset();

    loudnessMatcher.reset();
    crossfadeCounter = 0;
}

template <typename Frame>
void OutputStage<Frame>::freezeBypassGains() noexcept
{
    frozenOutputGain = outputGain;
    frozenLoudnessGain = loudnessMatcher.getGain();
}

template <typename Frame>
void OutputStage<Frame>::saturate (SampleBlock<Frame>& block) noexcept
{
    const int n = block.usedFrames();

    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        OutputSaturator::processLanes (saturators[0], saturators[1], block.frames, n);
    }
    else
    {
        for (int i = 0; i < n; ++i)
            block[i] = saturators[0].process (block[i]);
    }
}

template <typename Frame>
void OutputStage<Frame>::process (const SampleBlock<Frame>& dry, SampleBlock<Frame>& processed, bool bypassing,
                                  bool listening, bool saturateOutput) noexcept
{
    if (! listening)
    {
        if (saturateOutput)
            saturate (processed);

        loudnessMatcher.process (dry, processed);

        // Times one is every sample itself.
        if (outputGain != 1.0)
            processed.scale (outputGain);
    }

    crossfade (dry, processed, bypassing);
}

template <typename Frame>
void OutputStage<Frame>::processUnchanged (SampleBlock<Frame>& block, bool bypassing, bool listening,
                                           bool saturateOutput) noexcept
{
    // Saturation, an output gain and a crossfade change the block but not the dry signal.
    if (saturateOutput || outputGain != 1.0 || bypassing || crossfadeCounter != 0)
    {
        // process() changes the block in place while still reading the dry signal, so it needs a
        // copy taken beforehand.
        const auto dry = block;
        process (dry, block, bypassing, listening, saturateOutput);
        return;
    }

    // The crossfade rests at 0 here and would return at once, so only the matcher still has to
    // run.
    if (! listening)
        loudnessMatcher.process (block, block);
}

template <typename Frame>
void OutputStage<Frame>::crossfade (const SampleBlock<Frame>& dry, SampleBlock<Frame>& processed,
                                    bool bypassing) noexcept
{
    int c = crossfadeCounter;

    // At rest at either end the block stays as it is; once fully bypassed, the engine outputs the
    // scaled dry signal itself.
    if ((c == 0 && ! bypassing) || (c == crossfadeLength && bypassing))
        return;

    const auto scaledDry = dry.scaledCopy (loudnessMatcher.getGain() * frozenOutputGain);

    for (int i = 0, n = processed.usedFrames(); i < n; ++i)
    {
        // The dry share before the step: the first frame after a switch is unchanged.
        const double m = (double) c / (double) crossfadeLength;
        // The shares sum to one: at c = 400, m is 0.25, a quarter dry and three quarters
        // processed.
        processed[i] = scaledDry[i] * m + processed[i] * (1.0 - m);

        // Stops at either end, even mid-block, and a switch during the fade turns back from the
        // current share without a jump.
        if (bypassing)
            c += c < crossfadeLength ? 1 : 0;
        else
            c -= c > 0 ? 1 : 0;
    }

    crossfadeCounter = c;
}

template struct OutputStage<MonoFrame>;
template struct OutputStage<StereoFrame>;
