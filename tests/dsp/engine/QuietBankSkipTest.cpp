#include "dsp/engine/EngineFront.h"

#include "tests/dsp/engine/EngineTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The engine skips a quiet bank, and the decimation of a silent chain. An engine whose wide gain
// lies 1e-9 away from unity is never quiet and runs every stage; the two must agree to about
// that difference through a flat start, a band switched on, set to 0 dB and switched off, and
// the time the EQ auto-gain takes to glide back to unity. Without the auto-gain the bank turns
// quiet as soon as the band is off, while the decimators still ring with what it changed.
namespace
{
constexpr int blockSize = 32;

std::unique_ptr<EngineFront> flatFront (double rate, QualityMode quality, double wideGain, bool autoGain)
{
    auto front = std::make_unique<EngineFront>();
    front->setAutoGain (autoGain);
    front->setQualityMode (quality);
    front->prepare (rate);
    front->setFixedLatency (false);
    front->setWideBand (wideGain, 1.0);
    front->setBandMode (wideBand, { true, DynamicsMode::off, true, false });
    front->reset();
    return front;
}

void changeBand (EngineFront& front, int block, int blocks, double rate)
{
    const double f = 1000.0 / rate;
    BandSettings bell { f, 1.2, BandType::bell, 2.0, f, 1.2, SidechainLink::linked, 0.5 };

    if (block == blocks / 10)
    {
        front.setBandParameters (2, bell);
        front.setBandMode (2, { true, DynamicsMode::off, true, false });
    }
    else if (block == blocks / 5)
    {
        bell.gain = 1.0;
        front.setBandParameters (2, bell);
    }
    else if (block == blocks * 3 / 10)
    {
        front.setBandMode (2, { false, DynamicsMode::off, true, false });
    }
}
} // namespace

TEST (QuietBankSkip, SkippingMatchesRunningEveryStage)
{
    for (const bool autoGain : { true, false })
    {
        for (const double rate : { 48000.0, 96000.0 })
        {
            for (const auto quality : allModes<QualityMode>())
            {
                const auto skipping = flatFront (rate, quality, 1.0, autoGain);
                const auto running = flatFront (rate, quality, 1.0 + 1.0e-9, autoGain);
                ASSERT_TRUE (skipping->getStereoEngine().getBank().isQuiet());
                ASSERT_FALSE (running->getStereoEngine().getBank().isQuiet());

                const int blocks = (int) rate / blockSize;
                const auto input = stereoNoise (blocks * blockSize, 7, 0.3);
                double largest = 0.0;

                for (int b = 0; b < blocks; ++b)
                {
                    StereoBlock first, second, side;
                    first.count = second.count = side.count = blockSize;

                    for (int i = 0; i < blockSize; ++i)
                    {
                        first[i] = second[i] = input[(size_t) (b * blockSize + i)];
                        side[i] = StereoFrame {};
                    }

                    changeBand (*skipping, b, blocks, rate);
                    changeBand (*running, b, blocks, rate);
                    skipping->processBlock (first, side, false, AnalyserMode::off, ChannelMode::stereo);
                    running->processBlock (second, side, false, AnalyserMode::off, ChannelMode::stereo);

                    for (int i = 0; i < blockSize; ++i)
                        largest = std::max (
                            { largest, std::abs (first[i][0] - second[i][0]), std::abs (first[i][1] - second[i][1]) });
                }

                // The gains differ by 1e-9 (the output saturation of "Precise" and "Insane" adds a
                // little on the 0.3 peak); a stale filter or decimator state would differ by far more.
                EXPECT_LT (largest, 1.0e-8) << rate << " Hz, quality " << quality << ", auto gain " << autoGain;

                // With the band off the bank is quiet again, except where the colour stage of "Precise"
                // and "Insane" still holds what the band gave it.
                if (! isFullQuality (quality))
                {
                    EXPECT_TRUE (skipping->getStereoEngine().getBank().isQuiet())
                        << rate << " Hz, quality " << quality << ", auto gain " << autoGain;
                }
            }
        }
    }
}
