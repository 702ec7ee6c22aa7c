#include "dsp/bank/BandBank.h"
#include "dsp/bank/BankRowsAvx2.h"
#include "dsp/core/CpuFeatures.h"

#include <algorithm>
#include <type_traits>

namespace
{
// Scales every row of the table by its smoothed gain. With findLanes (for the "Musical" kernel)
// the vector rows also find each band's lanes at or above the wide gain on every frame and
// return true.
template <typename Frame>
bool scaleRows (BandGainTable<Frame>& table, const double* s, int n, bool findLanes, int* atOrAboveLanes) noexcept
{
    if constexpr (std::is_same_v<Frame, StereoFrame>)
    {
        if (kzv::dsp::cpuHasAvx2Fma())
        {
            bankRowsAvx2::scale (table[wideBand], n, s[wideBand]);

            for (int k = 0; k < bandCount; ++k)
            {
                if (findLanes)
                    atOrAboveLanes[k] = bankRowsAvx2::scaleAtOrAbove (table[k], n, s[k], table[wideBand]);
                else
                    bankRowsAvx2::scale (table[k], n, s[k]);
            }

            return findLanes;
        }
    }

    for (int k = 0; k < bandSlotCount; ++k)
        for (int i = 0; i < n; ++i)
            table[k][i] *= s[k];

    return false;
}
} // namespace

template <typename Frame>
void BandBank<Frame>::processCutPreFilter (Block& block) noexcept
{
    if (qualityMode == QualityMode::eco)
        highPass.process (block.frames, block.usedFrames());
}

template <typename Frame>
void BandBank<Frame>::filterCuts (Frame* frames, int count) noexcept
{
    // In "Eco" the engine has already run the high-pass at the base rate.
    if (qualityMode != QualityMode::eco)
        highPass.process (frames, count);

    lowPass.process (frames, count);
}

template <typename Frame>
void BandBank<Frame>::processBlock (Block& block, const Block& sidechain) noexcept
{
    filterCuts (block.frames, block.usedFrames());

    // The dynamics write every gain for the side chain's frames; frames the side chain lacks
    // keep gain 1.
    if (dynamics.isDynamic())
    {
        const int n = block.usedFrames();
        dynamics.process (sidechain, gainTable, stereoLink);

        for (int k = 0; k < bandSlotCount; ++k)
            std::fill (gainTable[k] + std::min (sidechain.usedFrames(), n), gainTable[k] + n,
                       broadcastFrame<Frame> (1.0));
    }

    processWithGains (block, gainTable);
}

template <typename Frame>
void BandBank<Frame>::runDynamicsAhead (const Frame* sidechain, int n, int count) noexcept
{
    dynamics.processBlocks (sidechain, n, count, aheadTables, stereoLink);
}

template <typename Frame>
void BandBank<Frame>::processAhead (Block& block, int index) noexcept
{
    processWithGains (block, aheadTables[index]);
}

template <typename Frame>
void BandBank<Frame>::processWithGains (Block& block, GainTable& table) noexcept
{
    const int n = block.usedFrames();

    // The band gains in effect are those the smoothers reached at the end of the last block.
    double s[bandSlotCount];

    for (int k = 0; k < bandSlotCount; ++k)
        s[k] = gainSmoothers[(size_t) k].y1;

    // The audio waits for the detector window whenever the engine reports that latency.
    const bool delayAudio = dynamics.hasAnyLookahead() || dynamics.isFixedLatencyOn();

    // The dry copy is taken after the cut filters and the delay, and only when it is mixed in.
    Frame dry[Block::capacity];
    const auto takeDryCopy = [&] {
        if (dryMix != 0.0)
            std::copy (block.frames, block.frames + n, dry);
    };

    if (! dynamics.isDynamic())
    {
        if (delayAudio)
            dynamics.delayAudio (block);

        takeDryCopy();

        if (surgical)
            runSurgicalStatic (block, s);
        else
            runMusicalStatic (block, s);

        // Without dynamics there is no dynamic difference to hear.
        if (deltaOn)
            std::fill (block.frames, block.frames + n, Frame {});
    }
    else
    {
        if (delayAudio)
            dynamics.delayAudio (block);

        takeDryCopy();

        if (deltaOn)
        {
            // What the dynamics alone change: the kernel with the detectors' gains, minus its input.
            const Block input = block;

            if (surgical)
                runSurgicalDynamic (block, table);
            else
                runMusicalDynamic (block, table);

            block.subtract (input);
        }
        else
        {
            int atOrAboveLanes[bandCount];
            const bool lanesFound = scaleRows (table, s, n, ! surgical, atOrAboveLanes);

            if (surgical)
                runSurgicalDynamic (block, table);
            else
                runMusicalDynamic (block, table, lanesFound ? atOrAboveLanes : nullptr);
        }
    }

    // Inactive bands keep their smoothed gain and resume from it when they return.
    for (int k = 0; k < bandCount; ++k)
        if (bands.bandActive[(size_t) k])
            gainSmoothers[(size_t) k].processSample (gainTargets[(size_t) k]);

    gainSmoothers[wideBand].processSample (gainTargets[wideBand]);

    const double v = outputSmoother.processSample (outputTarget());

    if (v != 1.0)
        block.scale (v);

    // The dry share keeps the cut filters; the auto-gain scales only the wet part.
    if (dryMix != 0.0)
        for (int i = 0; i < n; ++i)
            block[i] = dryMix * dry[i] + (1.0 - dryMix) * block[i];
}

template void BandBank<MonoFrame>::processCutPreFilter (Block&) noexcept;
template void BandBank<StereoFrame>::processCutPreFilter (Block&) noexcept;
template void BandBank<MonoFrame>::processBlock (Block&, const Block&) noexcept;
template void BandBank<StereoFrame>::processBlock (Block&, const Block&) noexcept;
template void BandBank<MonoFrame>::filterCuts (MonoFrame*, int) noexcept;
template void BandBank<StereoFrame>::filterCuts (StereoFrame*, int) noexcept;
template void BandBank<MonoFrame>::runDynamicsAhead (const MonoFrame*, int, int) noexcept;
template void BandBank<StereoFrame>::runDynamicsAhead (const StereoFrame*, int, int) noexcept;
template void BandBank<MonoFrame>::processAhead (Block&, int) noexcept;
template void BandBank<StereoFrame>::processAhead (Block&, int) noexcept;
