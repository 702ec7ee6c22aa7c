#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/FrameLanes.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/FirstOrderSection.h"

// The analogue-style stage of the "Musical" kernels in the "Precise" and "Insane" quality modes,
// run on the difference the bands make: a 5.5 Hz pre-emphasis that lifts low frequencies by
// 1000 (2000 above 48 kHz), a magnetic-style hysteresis, the matching de-emphasis high-pass at
// 5500 Hz (11000 Hz) and a small output trim. Small signals pass nearly unchanged apart from a
// 5.5 Hz high-pass and the trim; the hysteresis colours larger ones.
template <typename Frame>
struct ColourStage
{
    static constexpr int lanes = frameLaneCount<Frame>;

    // Per lane: the previous clipped hysteresis input and the hysteresis accumulator.
    double previousClipped[lanes] {};
    double accumulator[lanes] {};

    double scale = decibelsToGain (42.0);
    FirstOrderSection<Frame> lowPass;
    double preEmphasisGain = 1000.0;
    FirstOrderSection<Frame> deEmphasis;
    double outputTrim = 1.0;

    void prepare (double rate) noexcept;

    // In place. Stereo frames take the AVX2 form (ColourStageAvx2.h) where the processor has it.
    void process (Frame* frames, int count) noexcept;

    // In place, one frame after another on every processor: the form the vector one follows.
    void processFrameByFrame (Frame* frames, int count) noexcept;

    void reset() noexcept;
};

extern template struct ColourStage<MonoFrame>;
extern template struct ColourStage<StereoFrame>;
