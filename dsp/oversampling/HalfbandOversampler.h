#pragma once

#include "dsp/core/Frame.h"
#include "dsp/core/Modes.h"
#include "dsp/core/SampleBlock.h"
#include "dsp/oversampling/HalfbandFir.h"

// The oversampling chains an engine can run, named by factor and tap counts (first the stage
// next to the base rate).
enum class OversamplingChain
{
    none,
    twice345,
    twice51,
    twice23,
    fourTimes345And51,
    fourTimes51And23,
    eightTimes345And51And23
};

// The chain of a quality mode at a base rate ("Insane" and "Insane-" for any value beyond the
// list); the limits 48000 and 96000 Hz are inclusive.
OversamplingChain chooseOversamplingChain (QualityMode qualityMode, double sampleRate) noexcept;

int oversamplingFactorOf (OversamplingChain chain) noexcept;

// The halfband stages of one engine: upsamplers (gain 2) for the main signal and the side chain
// and decimators (gain 1), built once for every chain, of which one is selected. 4x runs two
// upsamplers one after the other and a decimating pair; 8x runs the 345-tap upsampler in front
// of the 51-then-23 chain, and on the way down the pair, a one-frame register at the 2x rate and
// the 345-tap decimator.
template <typename Frame>
class HalfbandOversampler
{
public:
    // Base-rate frames per call: whatever a block can hold.
    static constexpr int maximumBlock = SampleBlock<Frame>::capacity;
    static constexpr int maximumFactor = 8;

    // Base-rate frames after which any decimation chain fed only zeros holds only zeros: each
    // N-tap decimator remembers (N >> 1) + 1 of its output frames (its history; its centre delay
    // is shorter), none longer than a base-rate frame, and the 8x register one more.
    static constexpr int decimatorMemory = ((345 >> 1) + 1) + ((51 >> 1) + 1) + ((23 >> 1) + 1) + 1;

    HalfbandOversampler();

    // Selects the stages; their histories are kept (reset() clears the selected ones).
    void select (OversamplingChain newChain) noexcept;

    int getFactor() const noexcept { return factor; }

    // The delay of upsampling followed by decimation, in base-rate frames.
    int getLatency() const noexcept;

    // count base-rate frames to factor x count frames. With zeroStuffed the 2x and 4x chains only
    // insert zeros (the 8x chain always interpolates). Without oversampling the input is copied.
    void upsample (const Frame* input, Frame* output, int count, bool zeroStuffed) noexcept;
    void upsampleSidechain (const Frame* input, Frame* output, int count) noexcept;

    // factor x count frames back to count base-rate frames.
    void decimate (const Frame* input, Frame* output, int count) noexcept;

    // Clears the selected stages and the 8x register.
    void reset() noexcept;

private:
    struct UpChain
    {
        HalfbandFir<Frame> lower, upper;

        void reset() noexcept
        {
            lower.reset();
            upper.reset();
        }
    };

    struct Upsamplers
    {
        HalfbandFir<Frame> taps345 { 345, 2.0 }, taps51 { 51, 2.0 }, taps23 { 23, 2.0 };
        UpChain taps345And51 { { 345, 2.0 }, { 51, 2.0 } };
        UpChain taps51And23 { { 51, 2.0 }, { 23, 2.0 } };
    };

    struct Selection
    {
        HalfbandFir<Frame>* firstUp;
        HalfbandFir<Frame>* firstUpSidechain;
        HalfbandDecimator<Frame>* firstDown;
        UpChain* chainUp;
        UpChain* chainUpSidechain;
        HalfbandFirPair<Frame>* chainDown;
    };

    void runUpsampling (HalfbandFir<Frame>& first, UpChain& twoStage, const Frame* input, Frame* output, int count,
                        bool zeroStuffed) noexcept;

    Upsamplers mainUp, sidechainUp;
    HalfbandDecimator<Frame> down345 { 345 }, down51 { 51 }, down23 { 23 };
    HalfbandFirPair<Frame> down345And51 { 345, 51 }, down51And23 { 51, 23 };

    int factor = 1;
    Selection selection;
    Frame decimationRegister {};

    alignas (16) Frame lowerScratch[2 * maximumBlock + 1];
    alignas (16) Frame upperScratch[4 * maximumBlock];
};

extern template class HalfbandOversampler<MonoFrame>;
extern template class HalfbandOversampler<StereoFrame>;
