#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/filters/FirstOrderSection.h"

// 20 log10 |x|, and -200 dB for magnitudes below 1e-10.
double levelToDecibels (double x) noexcept;

// 20 log10 x by a degree-6 polynomial on [0.1, 1.01] (within 0.09 dB; 1 reads -0.053 dB) and
// the exact conversion elsewhere, floored at 1e-5 (-100 dB).
double gainToDecibelsFast (double x) noexcept;

// A decibel follower stepped once per block: it jumps at once in one direction and glides back
// in the other with a 0.3 s time constant for 32-frame blocks. The band dynamics keep one per
// band for the detector level (rising at once, floor -200 dB) and one for the gain change.
class LevelMeter
{
public:
    static LevelMeter detectorLevelMeter() noexcept { return LevelMeter (-200.0); }
    static LevelMeter gainChangeMeter() noexcept { return LevelMeter (0.0); }

    // Sets the smoothing pole (0.5 ms) and the meter pole (0.3 s at one step per 32 frames).
    void prepare (double rate) noexcept;

    // Peak step towards the decibel level of the block's mean level (both lanes averaged).
    template <typename Frame>
    void updateBlockLevel (const SampleBlock<Frame>& levels) noexcept;

    // Step towards the smallest smoothed gain of the block. With rising off (the gain falls as
    // the level rises, as in a compressor) falls show at once and rises glide; with rising on
    // the other way round.
    template <typename Frame>
    void updateGainChange (const SampleBlock<Frame>& gains, bool rising) noexcept;

    // The same for frames levels or gains in an array.
    template <typename Frame>
    void updateBlockLevel (const Frame* levels, int frames) noexcept;
    template <typename Frame>
    void updateGainChange (const Frame* gains, int frames, bool rising) noexcept;

    // One meter's part in updateSideBySide(): a block's levels and its gains (either may be null
    // for a meter that takes only the other), their frame count, and the gain's direction.
    template <typename Frame>
    struct Work
    {
        LevelMeter* levelMeter;
        const Frame* levels;
        LevelMeter* gainMeter;
        const Frame* gains;
        int frames;
        bool rising;
    };

    // updateBlockLevel() and updateGainChange() for several distinct meters, with the same
    // results as calling them for each in turn. With equal frame counts and at most eight
    // meters, the per-frame sums and smoothing poles of all of them run side by side, so that
    // their recursions overlap instead of each waiting for its own previous frame.
    template <typename Frame>
    static void updateSideBySide (const Work<Frame>* work, int count) noexcept;

    // Steps of a band whose detector does not run: glide down to -200 dB, or back to 0 dB
    // (1e-5 dB, reached at once from above).
    void fallToFloor() noexcept;
    void returnToUnity() noexcept;

    // Instant rise and glide down; instant fall and glide up.
    void updatePeak (double decibels) noexcept;
    void updateValley (double decibels) noexcept;

    void reset() noexcept;
    void resetGainMeter() noexcept;

    double getValue() const noexcept { return value; }
    void setValue (double decibels) noexcept { value = decibels; }

private:
    static constexpr int maximumSideBySide = 8;

    explicit LevelMeter (double initialValue) noexcept : value (initialValue) {}

    double glide (double target) const noexcept { return b0 * target + b1 * x1 + A1 * y1; }
    void step (double target, double next) noexcept;
    void finishGainChange (StereoFrame smallest, bool rising) noexcept;

    template <typename Frame>
    static void updateAlone (const Work<Frame>& work, int frames) noexcept;
    static bool stepWide (const Work<MonoFrame>* work, int count, int frames) noexcept;
    static bool stepWide (const Work<StereoFrame>* work, int count, int frames) noexcept;

    FirstOrderSection<StereoFrame> smoothing;
    double b0 = 1.0, b1 = 0.0, A1 = 0.0;
    double x1 = 0.0, y1 = 0.0;
    double value;
};

extern template void LevelMeter::updateBlockLevel (const SampleBlock<MonoFrame>&) noexcept;
extern template void LevelMeter::updateBlockLevel (const SampleBlock<StereoFrame>&) noexcept;
extern template void LevelMeter::updateGainChange (const SampleBlock<MonoFrame>&, bool) noexcept;
extern template void LevelMeter::updateGainChange (const SampleBlock<StereoFrame>&, bool) noexcept;
extern template void LevelMeter::updateSideBySide (const Work<MonoFrame>*, int) noexcept;
extern template void LevelMeter::updateSideBySide (const Work<StereoFrame>*, int) noexcept;
