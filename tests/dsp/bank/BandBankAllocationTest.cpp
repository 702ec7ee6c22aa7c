/*
 * Counts heap activity while a mono and a stereo bank go through their setters and process audio,
 * and expects none in any of the four quality modes. The test prepares and resets both banks
 * first, then opens the counter, so memory taken during preparation is not counted.
 * exerciseEverything changes settings in rounds and calls runBlocks between the changes, because a
 * setter may leave work for the next block. State carries over from round to round, so each round
 * also covers the transition from the settings before it.
 */
#include "dsp/bank/BandBank.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

namespace
{
// 30 is an odd multiple of 6 that switches a cut filter off, so the list ends by leaving a running
// form for none.
const int slopes[] = { 6, 12, 18, 24, 48, 72, 96, 120, 30 };

template <typename Frame>
void runBlocks (BandBank<Frame>& bank, int blocks)
{
    SampleBlock<Frame> block, side;

    for (int j = 0; j < blocks; ++j)
    {
        // Lengths vary but stay within 1 to 32: j = 0, 1, 2, 3 gives 1, 8, 15, 22.
        block.count = side.count = 1 + (j * 7) % 32;

        for (int i = 0; i < block.count; ++i)
        {
            block[i] = broadcastFrame<Frame> (std::sin (0.05 * (32 * j + i)));
            side[i] = block[i] * 0.5;
        }

        // Odd blocks get a separate side chain, even ones serve as their own, so both ways of
        // calling are covered.
        bank.processBlock (block, j % 2 ? side : block);
        bank.processCutPreFilter (block);
    }
}

// Every setter with a spread of values, each followed by some blocks, in both filter modes.
template <typename Frame>
void exerciseEverything (BandBank<Frame>& bank)
{
    auto& dynamics = bank.getDynamics();
    const bool selected[6] = { true, false, true, false, false, true };

    // Listing the modes twice makes the bank switch in both directions, with filters already in
    // use.
    for (const auto filterMode :
         { FilterMode::musical, FilterMode::surgical, FilterMode::musical, FilterMode::surgical })
    {
        bank.setFilterMode (filterMode);

        for (int b = 0; b < 6; ++b)
        {
            bank.setBandParameters (b, { 0.002 * (b + 1), 0.5 + b, BandType (b % 3), b % 2 ? 0.25 : 4.0, 0.3, 0.1,
                                         (b % 2 == 0) ? SidechainLink::unlinked : SidechainLink::linked, 0.1 });
            dynamics.setAttack (b, 2.0 * b);
            dynamics.setRelease (b, 30.0, ReleaseType (b % 2));
            dynamics.setRatio (b, 0.5 + b, b == 5);
            dynamics.setDirection (b, Direction (b % 2));
            bank.setBandMode (b, { true, DynamicsMode (b % 3), b % 2 == 1, b == 3 });
        }

        dynamics.setAttack (wideBand, 1.0);
        dynamics.setRelease (wideBand, 100.0, ReleaseType::dynamicRelease);
        dynamics.setRatio (wideBand, 3.0, false);
        dynamics.setDirection (wideBand, Direction::below);
        dynamics.setLookahead (wideBand, true);
        bank.setWideBand (0.8, 0.2);

        for (int slope : slopes)
        {
            bank.setHighPass (0.001, true, slope);
            bank.setLowPass (0.2, true, slope);
            runBlocks (bank, 3);
        }

        for (bool on : { true, false })
        {
            bank.setBandMode (wideBand, { true, on ? DynamicsMode::on : DynamicsMode::off, true, true });
            bank.setDelta (on);
            runBlocks (bank, 4);
            // Delta goes off before solo goes on, so each runs by itself.
            bank.setDelta (false);
            bank.setSelectedBands (selected);
            bank.setSoloActive (on);
            runBlocks (bank, 4);
            bank.setSoloActive (false);
            bank.setAutoGainOn (! on);
            bank.setDryMix (on ? 0.3 : 0.0);
            bank.setStereoLink (on);
            dynamics.setSlopeOn (on);
            dynamics.setFixedLatency (on);
            runBlocks (bank, 4);
        }

        // With the bands' dynamics and the cut filters off, the last blocks cover the nearly idle
        // bank, from which the next round starts.
        for (int b = 0; b < 7; ++b)
            bank.setBandMode (b, { b % 2 == 0, DynamicsMode::off, false });

        bank.setHighPass (0.001, false, 12);
        bank.setLowPass (0.2, false, 12);
        bank.updateAutoGain();
        bank.reset();
        runBlocks (bank, 4);
    }
}
} // namespace

TEST (BandBankAllocation, SettersAndProcessingNeverAllocate)
{
    for (const auto qualityMode :
         { QualityMode::eco, QualityMode::precise, QualityMode::insane, QualityMode::preciseMinus })
    {
        StereoBandBank stereo;
        MonoBandBank mono;
        stereo.prepare (192000.0, qualityMode, qualityMode == QualityMode::eco ? 4.0 : 1.0);
        mono.prepare (192000.0, qualityMode, qualityMode == QualityMode::eco ? 4.0 : 1.0);
        stereo.reset();
        mono.reset();

        // Declared after the banks, so it is destroyed before them and their own clean-up stays
        // outside its scope.
        ScopedAllocationCount counter;
        exerciseEverything (stereo);
        exerciseEverything (mono);
        (void) mono.responseAt (0.01);

        EXPECT_EQ (counter.allocations(), 0) << qualityMode;
        EXPECT_EQ (counter.deallocations(), 0) << qualityMode;
    }
}
