/*
 * Picks an oversampling chain from quality mode and base rate, then routes blocks through its
 * halfband stages. select() sets the factor and points the selection at prebuilt stages;
 * upsampling, decimation and latency all branch on that factor, and a factor of 1 copies frames
 * straight through. Main signal and side chain have separate upsamplers but share the scratch
 * buffers, so their calls must not run at the same time. A block may hold at most maximumBlock
 * base-rate frames, the size the scratch buffers are built for.
 */
#include "dsp/oversampling/HalfbandOversampler.h"

#include <algorithm>

// Each mode aims at a similar inner rate whatever the base rate: the precise modes reach 192 kHz
// from 48 kHz by 4x and from 96 kHz by 2x, and the modes beyond them 384 kHz by 8x and 4x. A rate
// just above a limit falls into the next group.
OversamplingChain chooseOversamplingChain (QualityMode qualityMode, double sampleRate) noexcept
{
    const bool eco = qualityMode == QualityMode::eco;
    const bool precise = qualityMode == QualityMode::precise || qualityMode == QualityMode::preciseMinus;

    if (sampleRate <= 48000.0)
        return eco       ? OversamplingChain::twice345
               : precise ? OversamplingChain::fourTimes345And51
                         : OversamplingChain::eightTimes345And51And23;

    if (sampleRate <= 96000.0)
        return eco       ? OversamplingChain::none
               : precise ? OversamplingChain::twice51
                         : OversamplingChain::fourTimes51And23;

    return eco || precise ? OversamplingChain::none : OversamplingChain::twice23;
}

int oversamplingFactorOf (OversamplingChain chain) noexcept
{
    switch (chain)
    {
        case OversamplingChain::twice345:
        case OversamplingChain::twice51:
        case OversamplingChain::twice23:
            return 2;
        case OversamplingChain::fourTimes345And51:
        case OversamplingChain::fourTimes51And23:
            return 4;
        case OversamplingChain::eightTimes345And51And23:
            return 8;
        case OversamplingChain::none:
        default:
            return 1;
    }
}

// All six pointers start on real stages although the factor is 1, because upsample() dereferences
// the selection and reset() follows every pointer before any select() call.
template <typename Frame>
HalfbandOversampler<Frame>::HalfbandOversampler()
    : selection { &mainUp.taps345,      &sidechainUp.taps345,      &down345,
                  &mainUp.taps345And51, &sidechainUp.taps345And51, &down345And51 }
{
}

// Sets only the pointers the new chain uses; the others keep their former targets and are ignored
// through the factor. Stages keep old frames from their last use, so call reset() after selecting
// to start from silence.
template <typename Frame>
void HalfbandOversampler<Frame>::select (OversamplingChain newChain) noexcept
{
    factor = oversamplingFactorOf (newChain);

    switch (newChain)
    {
        case OversamplingChain::twice345:
            selection.firstUp = &mainUp.taps345;
            selection.firstUpSidechain = &sidechainUp.taps345;
            selection.firstDown = &down345;
            break;
        case OversamplingChain::twice51:
            selection.firstUp = &mainUp.taps51;
            selection.firstUpSidechain = &sidechainUp.taps51;
            selection.firstDown = &down51;
            break;
        case OversamplingChain::twice23:
            selection.firstUp = &mainUp.taps23;
            selection.firstUpSidechain = &sidechainUp.taps23;
            selection.firstDown = &down23;
            break;
        case OversamplingChain::fourTimes345And51:
            selection.chainUp = &mainUp.taps345And51;
            selection.chainUpSidechain = &sidechainUp.taps345And51;
            selection.chainDown = &down345And51;
            break;
        case OversamplingChain::fourTimes51And23:
            selection.chainUp = &mainUp.taps51And23;
            selection.chainUpSidechain = &sidechainUp.taps51And23;
            selection.chainDown = &down51And23;
            break;
        case OversamplingChain::eightTimes345And51And23:
            selection.firstUp = &mainUp.taps345;
            selection.firstUpSidechain = &sidechainUp.taps345;
            selection.firstDown = &down345;
            selection.chainUp = &mainUp.taps51And23;
            selection.chainUpSidechain = &sidechainUp.taps51And23;
            selection.chainDown = &down51And23;
            break;
        case OversamplingChain::none:
        default:
            break;
    }
}

// Gives 171 frames for twice345 and 184 for fourTimes345And51.
template <typename Frame>
int HalfbandOversampler<Frame>::getLatency() const noexcept
{
    switch (factor)
    {
        case 2:
            return selection.firstDown->getChainLatency();
        case 4:
            return selection.chainDown->getChainLatency();
        case 8:
            // The inner chain takes 31 frames at the 2x rate and the register adds one, making 32,
            // or 16 base-rate frames. With 171 for the 345-tap pair of stages that is 187,
            // computed here as 172 + (31 >> 1).
            return selection.firstDown->getOffCentreTapCount() + (selection.chainDown->getChainLatency() >> 1);
        default:
            return 0;
    }
}

template <typename Frame>
void HalfbandOversampler<Frame>::runUpsampling (HalfbandFir<Frame>& first, UpChain& twoStage, const Frame* input,
                                                Frame* output, int count, bool zeroStuffed) noexcept
{
    const auto up = [zeroStuffed] (HalfbandFir<Frame>& stage, const Frame* in, Frame* out, int n) {
        if (zeroStuffed)
            stage.upsampleZeroStuffed (in, out, n);
        else
            stage.upsample (in, out, n);
    };

    switch (factor)
    {
        case 2:
            up (first, input, output, count);
            break;
        case 4:
            // Zero stuffing in both stages turns a frame x into 4x, 0, 0, 0, which keeps the
            // average at x.
            up (twoStage.lower, input, lowerScratch, count);
            up (twoStage.upper, lowerScratch, output, 2 * count);
            break;
        case 8:
            // Each stage doubles the count: 2 count frames in lowerScratch, 4 count in
            // upperScratch, 8 count in output.
            first.upsample (input, lowerScratch, count);
            twoStage.lower.upsample (lowerScratch, upperScratch, 2 * count);
            twoStage.upper.upsample (upperScratch, output, 4 * count);
            break;
        default:
            std::copy_n (input, count, output);
            break;
    }
}

template <typename Frame>
void HalfbandOversampler<Frame>::upsample (const Frame* input, Frame* output, int count, bool zeroStuffed) noexcept
{
    runUpsampling (*selection.firstUp, *selection.chainUp, input, output, count, zeroStuffed);
}

// Has its own filter histories with the same tap counts as the main path, so both signals stay
// aligned as long as the main one passes through the same chain.
template <typename Frame>
void HalfbandOversampler<Frame>::upsampleSidechain (const Frame* input, Frame* output, int count) noexcept
{
    runUpsampling (*selection.firstUpSidechain, *selection.chainUpSidechain, input, output, count, false);
}

template <typename Frame>
void HalfbandOversampler<Frame>::decimate (const Frame* input, Frame* output, int count) noexcept
{
    switch (factor)
    {
        case 2:
            selection.firstDown->decimate (input, output, count);
            break;
        case 4:
            selection.chainDown->decimate (input, output, count);
            break;
        case 8:
            // Down to the 2x rate, one frame later through the register, then the last stage.
            selection.chainDown->decimate (input, lowerScratch + 1, 2 * count);
            // The old register must go into slot 0 before the newest 2x frame replaces it. The
            // last stage then reads slots 0 to 2 count - 1, and slot 2 count waits for the next
            // call, which is why lowerScratch has one frame more than 2 * maximumBlock. A count of
            // 0 leaves the register unchanged.
            lowerScratch[0] = decimationRegister;
            decimationRegister = lowerScratch[2 * count];
            selection.firstDown->decimate (lowerScratch, output, count);
            break;
        default:
            std::copy_n (input, count, output);
            break;
    }
}

// Clears all six selected targets whatever the factor, including any left from an earlier chain.
// Stages outside the selection keep their histories.
template <typename Frame>
void HalfbandOversampler<Frame>::reset() noexcept
{
    selection.firstUp->reset();
    selection.firstUpSidechain->reset();
    selection.firstDown->reset();
    selection.chainUp->reset();
    selection.chainUpSidechain->reset();
    selection.chainDown->reset();
    decimationRegister = Frame {};
}

template class HalfbandOversampler<MonoFrame>;
template class HalfbandOversampler<StereoFrame>;
