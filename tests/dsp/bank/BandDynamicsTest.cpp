#include "dsp/bank/BandDynamics.h"
#include "dsp/bank/BandBank.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FrameLanes.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using Bank = StereoBandBank;
using Dynamics = BandDynamics<StereoFrame>;

// Two bells with low thresholds, so that noise drives every detector hard; quick attacks.
void setUpDynamicBank (Bank& bank)
{
    prepareBareBank (bank, 48000.0);

    for (int b = 0; b < 6; ++b)
    {
        const double f = 0.01 * (b + 1);
        bank.setBandParameters (b, { f, 1.0, BandType::bell, 1.0, f, 1.0, SidechainLink::linked, 0.02 });
        bank.getDynamics().setAttack (b, 1.0);
        bank.getDynamics().setRelease (b, 50.0, ReleaseType::staticRelease);
        bank.getDynamics().setRatio (b, 4.0, false);
    }

    bank.setWideBand (1.0, 0.02);
    bank.getDynamics().setAttack (wideBand, 1.0);
    bank.getDynamics().setRelease (wideBand, 50.0, ReleaseType::staticRelease);
    bank.getDynamics().setRatio (wideBand, 4.0, false);
}

// The side chain: different noise in each lane.
StereoBlock sidechainBlock (unsigned seed, int count = 32)
{
    StereoBlock block;
    block.count = count;
    const auto left = noiseSignal (count, seed), right = noiseSignal (count, seed + 1000);

    for (int i = 0; i < count; ++i)
        block[i] = StereoFrame { left[(size_t) i], 0.5 * right[(size_t) i] };

    return block;
}

// Runs the dynamics over blocks of noise and returns the table of the last block.
BandGainTable<StereoFrame> runDynamics (Dynamics& dynamics, int blocks, bool stereoLink, unsigned seed = 1)
{
    BandGainTable<StereoFrame> table;

    for (int j = 0; j < blocks; ++j)
    {
        table.fill (-1.0);
        dynamics.process (sidechainBlock (seed + (unsigned) j), table, stereoLink);
    }

    return table;
}

bool lanesEqual (StereoFrame a, StereoFrame b)
{
    return a[0] == b[0] && a[1] == b[1];
}

// Equal lanes, or within rounding where stereo detectors side by side run in wide lanes with
// fused multiply-adds (BandDetector::processSideBySide).
bool lanesMatchSideBySide (StereoFrame a, StereoFrame b)
{
    if (! kzv::dsp::cpuHasAvx2Fma())
        return lanesEqual (a, b);

    for (int lane = 0; lane < 2; ++lane)
        if (! (std::abs (a[lane] - b[lane]) <= 1e-11 * std::max (std::abs (a[lane]), std::abs (b[lane]))))
            return false;

    return true;
}
} // namespace

TEST (BandDynamics, BandsWithoutADetectorGiveExactlyOneInEveryFrameAndLane)
{
    Bank bank;
    setUpDynamicBank (bank);
    bank.setBandMode (0, { false, DynamicsMode::on, true });
    bank.setBandMode (1, { true, DynamicsMode::off, true });
    bank.setBandMode (2, { true, DynamicsMode::sticky, true });

    BandGainTable<StereoFrame> table;
    table.fill (-1.0);
    bank.getDynamics().process (sidechainBlock (1, 7), table, false);

    for (int k = 0; k < 7; ++k)
        for (int i = 0; i < 7; ++i)
            ASSERT_TRUE (lanesEqual (table[k][i], StereoFrame { 1.0, 1.0 })) << k << " " << i;

    EXPECT_EQ (table[0][7][0], -1.0);
}

TEST (BandDynamics, OffBandsFollowTheWideBandLaneByLaneAndStickyBandsGiveOne)
{
    Bank bank;
    setUpDynamicBank (bank);
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    bank.setBandMode (1, { true, DynamicsMode::sticky, false });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });

    for (bool link : { false, true })
    {
        const auto table = runDynamics (bank.getDynamics(), 20, link);

        for (int i = 0; i < 32; ++i)
        {
            ASSERT_TRUE (lanesEqual (table[1][i], StereoFrame { 1.0, 1.0 }));
            ASSERT_LT (table[0][i][0], 0.9);
            ASSERT_NE (table[0][i][0], table[0][i][1]);

            // With the link the wide band's own entry holds the lane mean; the band keeps the lanes apart.
            if (link)
                ASSERT_TRUE (lanesEqual (table[6][i], broadcastFrame<StereoFrame> (frameLaneMean (table[0][i]))));
            else
                ASSERT_TRUE (lanesEqual (table[6][i], table[0][i]));
        }

        EXPECT_EQ (bank.getDynamics().getGainMeterValue (0), bank.getDynamics().getGainMeterValue (wideBand));
    }

    // With the wide band's dynamics off, an off band gives 1.
    bank.setBandMode (wideBand, { true, DynamicsMode::off, true });
    bank.setBandMode (3, { true, DynamicsMode::on, true });
    const auto table = runDynamics (bank.getDynamics(), 2, false);
    EXPECT_TRUE (lanesEqual (table[0][5], StereoFrame { 1.0, 1.0 }));
    EXPECT_TRUE (lanesEqual (table[6][5], StereoFrame { 1.0, 1.0 }));
}

TEST (BandDynamics, SharedDetectorsCarryTheWideBandsSettings)
{
    // Band 2 without "Split" uses the wide band's attack, release and ratio with its own filter
    // and threshold: exactly what its own detector gives with those settings.
    Bank shared, own;
    setUpDynamicBank (shared);
    setUpDynamicBank (own);

    shared.getDynamics().setRatio (wideBand, 10.0, false);
    shared.getDynamics().setAttack (wideBand, 5.0);
    shared.getDynamics().setRelease (wideBand, 200.0, ReleaseType::dynamicRelease);
    shared.setBandMode (2, { true, DynamicsMode::on, false });

    own.getDynamics().setRatio (2, 10.0, false);
    own.getDynamics().setAttack (2, 5.0);
    own.getDynamics().setRelease (2, 200.0, ReleaseType::dynamicRelease);
    own.setBandMode (2, { true, DynamicsMode::on, true });

    // The band's own settings do not reach the shared detector.
    shared.getDynamics().setRatio (2, 1.5, false);
    shared.getDynamics().setAttack (2, 50.0);

    const auto a = runDynamics (shared.getDynamics(), 30, false);
    const auto b = runDynamics (own.getDynamics(), 30, false);

    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE (lanesEqual (a[2][i], b[2][i])) << i;

    EXPECT_LT (a[2][31][0], 0.9);
}

TEST (BandDynamics, StereoLinkGivesBothLanesTheirMean)
{
    Bank bank;
    setUpDynamicBank (bank);
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    bank.setBandMode (1, { true, DynamicsMode::on, false });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });

    const auto unlinked = runDynamics (bank.getDynamics(), 20, false);

    for (int k : { 0, 1, 6 })
        EXPECT_NE (unlinked[k][31][0], unlinked[k][31][1]) << k;

    bank.reset();
    const auto linked = runDynamics (bank.getDynamics(), 20, true);

    for (int k : { 0, 1, 6 })
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (linked[k][i][0], linked[k][i][1]) << k;
}

TEST (BandDynamics, FixedLatencyDelaysTheBandsSideChainsButNotTheWideBands)
{
    Bank bank;
    setUpDynamicBank (bank);
    bank.getDynamics().setAttack (0, 0.0);
    bank.getDynamics().setAttack (wideBand, 0.0);
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
    bank.getDynamics().setFixedLatency (true);
    bank.reset();

    const int window = bank.getLookaheadLength();
    ASSERT_EQ (window, 24);

    // A loud tone at band 0's centre from the first frame.
    StereoBlock tone;
    tone.count = 32;

    for (int i = 0; i < 32; ++i)
        tone[i] = broadcastFrame<StereoFrame> (std::sin (2.0 * M_PI * 0.01 * i));

    BandGainTable<StereoFrame> table;
    bank.getDynamics().process (tone, table, false);

    for (int i = 0; i < window; ++i)
        ASSERT_NEAR (table[0][i][0], 1.0, 1e-12) << i;

    EXPECT_LT (table[0][31][0], 0.999);
    EXPECT_LT (table[6][window / 2][0], 0.999);

    // Without the option the band hears the tone at once too.
    bank.getDynamics().setFixedLatency (false);
    bank.reset();
    bank.getDynamics().process (tone, table, false);
    EXPECT_LT (table[0][window / 2][0], 0.999);
}

TEST (BandDynamics, StickyAndDynamicBandsTakeTheirRegionOutOfTheWideSideChain)
{
    // A tone at band 0's centre: the wide band hears it fully until band 0 handles the region.
    StereoBlock tone;
    tone.count = 32;

    const auto wideGainAfterTone = [&] (DynamicsMode band0Dynamics) {
        Bank bank;
        setUpDynamicBank (bank);
        bank.setBandMode (0, { true, band0Dynamics, true });
        bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
        BandGainTable<StereoFrame> table;

        for (int j = 0; j < 400; ++j)
        {
            for (int i = 0; i < 32; ++i)
                tone[i] = broadcastFrame<StereoFrame> (std::sin (2.0 * M_PI * 0.01 * (32 * j + i)));

            bank.getDynamics().process (tone, table, false);
        }

        return table[6][31][0];
    };

    const double alone = wideGainAfterTone (DynamicsMode::off);
    EXPECT_LT (alone, 0.5);
    EXPECT_GT (wideGainAfterTone (DynamicsMode::sticky), 0.99);
    EXPECT_GT (wideGainAfterTone (DynamicsMode::on), 0.99);

    // With no band handling a region, the wide band's side chain is unfiltered and unnormalised.
    Bank bank;
    setUpDynamicBank (bank);
    EXPECT_NEAR (bank.getDynamics().getNormalisation (6), 1.0, 1e-12);
}

TEST (BandDynamics, ASilentSideChainLetsTheLevelMeterFallTowardsTheFloor)
{
    Bank bank;
    setUpDynamicBank (bank);
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    runDynamics (bank.getDynamics(), 20, false);
    const double loud = bank.getDynamics().getLevelMeterValue (0);
    ASSERT_GT (loud, -60.0);

    StereoBlock silence;
    silence.count = 32;
    BandGainTable<StereoFrame> table;
    double previous = loud;

    for (int j = 0; j < 2000; ++j)
    {
        bank.getDynamics().process (silence, table, false);
        const double value = bank.getDynamics().getLevelMeterValue (0);
        ASSERT_LE (value, previous);
        ASSERT_GE (value, -200.0);
        previous = value;
    }

    EXPECT_LT (previous, -150.0);
}

// Three band detectors (two side-chain filters that run as a pair and one alone), a sticky band
// and the wide band behind the chain of four complements: each gain row is what a copy of its
// detector gives on the side chain filtered, scaled and chained one filter at a time (exactly, or
// within rounding where the detectors run in wide lanes).
TEST (BandDynamics, EachDetectorHearsItsOwnFilteredSideChain)
{
    Bank bank;
    setUpDynamicBank (bank);
    auto& dynamics = bank.getDynamics();
    dynamics.setSlopeOn (false);
    dynamics.setFixedLatency (false);
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    bank.setBandMode (2, { true, DynamicsMode::on, false });
    bank.setBandMode (3, { true, DynamicsMode::sticky, true });
    bank.setBandMode (5, { true, DynamicsMode::on, true });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
    bank.reset();

    const int detectorBands[] = { 0, 2, 5 };
    const double emphasis = decibelsToGain (3.0);
    BandDetector<StereoFrame> detectors[] = { dynamics.getOwnDetector (0), dynamics.getSharedDetector (2),
                                              dynamics.getOwnDetector (5), dynamics.getOwnDetector (wideBand) };
    BiquadSection<StereoFrame> filters[3], complements[4];

    for (int j = 0; j < 3; ++j)
        filters[j].copyCoefficientsFrom (dynamics.getSidechainFilter (detectorBands[j]));

    const int chained[] = { 0, 2, 3, 5 };

    for (int j = 0; j < 4; ++j)
        complements[j].copyCoefficientsFrom (dynamics.getComplementFilter (chained[j]));

    BandGainTable<StereoFrame> table;

    for (unsigned block = 0; block < 40; ++block)
    {
        const auto sidechain = sidechainBlock (block + 3, block % 5 == 0 ? 17 : 32);
        dynamics.process (sidechain, table, false);

        for (int j = 0; j < 4; ++j)
        {
            const int slot = j < 3 ? detectorBands[j] : wideBand;
            StereoBlock heard = sidechain, levels, gains;

            if (j < 3)
                filters[j].processBlock (heard.frames, heard.frames, heard.count);
            else
                for (auto& complement : complements)
                    complement.processBlock (heard.frames, heard.frames, heard.count);

            heard.scale (emphasis * dynamics.getNormalisation (slot));
            detectors[j].process (heard, 1.0 / dynamics.getThreshold (slot), j == 3, levels, gains);

            for (int i = 0; i < sidechain.count; ++i)
                ASSERT_TRUE (lanesMatchSideBySide (table[slot][i], gains[i])) << block << " " << slot << " " << i;
        }
    }

    EXPECT_LT (table[0][31][0], 0.99);
    EXPECT_LT (table[wideBand][31][0], 0.99);
}

// Several blocks at once give what as many calls of process() give, bit for bit: every table and
// both meters of every slot after each block of a run, with the tilt, lookahead beside bands
// without it, an off band following the wide band, a sticky band, a shared detector, below and
// above threshold, and stereo link. The last run leaves the wide dynamics off.
TEST (BandDynamics, BlocksAtOnceGiveWhatBlockByBlockGives)
{
    struct Case
    {
        int n, count;
        bool stereoLink;
    };

    for (const Case c : { Case { 32, 8, false }, Case { 32, 8, true }, Case { 7, 3, false }, Case { 1, 5, true } })
    {
        SCOPED_TRACE (testing::Message() << c.n << " frames x " << c.count << (c.stereoLink ? ", linked" : ""));
        auto oneByOne = std::make_unique<Bank>(), atOnce = std::make_unique<Bank>();

        for (Bank* bank : { oneByOne.get(), atOnce.get() })
        {
            setUpDynamicBank (*bank);
            bank->setBandMode (0, { true, DynamicsMode::on, true, true });
            bank->setBandMode (1, { true, DynamicsMode::off, true });
            bank->setBandMode (2, { true, DynamicsMode::sticky, true });
            bank->setBandMode (3, { true, DynamicsMode::on, false });
            bank->setBandMode (4, { true, DynamicsMode::on, true });
            bank->setBandMode (5, { true, DynamicsMode::on, true, true });
            bank->setBandMode (wideBand, { true, DynamicsMode::on, true });
            bank->getDynamics().setDirection (4, Direction::below);
        }

        for (int run = 0; run < 4; ++run)
        {
            if (run == 3)
                for (Bank* bank : { oneByOne.get(), atOnce.get() })
                    bank->setBandMode (wideBand, { true, DynamicsMode::off, true });

            std::vector<StereoFrame> sidechain;

            for (int k = 0; k < c.count; ++k)
            {
                const auto block = sidechainBlock (100u * (unsigned) run + (unsigned) k, c.n);
                sidechain.insert (sidechain.end(), block.frames, block.frames + c.n);
            }

            BandGainTable<StereoFrame> expected[Dynamics::maximumBlocks], actual[Dynamics::maximumBlocks];

            for (int k = 0; k < c.count; ++k)
            {
                StereoBlock block;
                block.count = c.n;
                std::copy_n (sidechain.data() + k * c.n, c.n, block.frames);
                oneByOne->getDynamics().process (block, expected[k], c.stereoLink);
            }

            atOnce->getDynamics().processBlocks (sidechain.data(), c.n, c.count, actual, c.stereoLink);

            for (int k = 0; k < c.count; ++k)
                for (int b = 0; b < bandSlotCount; ++b)
                    for (int i = 0; i < c.n; ++i)
                        ASSERT_TRUE (lanesEqual (actual[k][b][i], expected[k][b][i]))
                            << "run " << run << ", block " << k << ", slot " << b << ", frame " << i;

            // The meters step once per block, so they glide as far as block by block.
            for (int b = 0; b < bandSlotCount; ++b)
            {
                EXPECT_EQ (atOnce->getDynamics().getLevelMeterValue (b),
                           oneByOne->getDynamics().getLevelMeterValue (b));
                EXPECT_EQ (atOnce->getDynamics().getGainMeterValue (b), oneByOne->getDynamics().getGainMeterValue (b));
            }
        }
    }
}

// The bank's three steps over chunks give what processBlock() gives chunk by chunk, bit for bit:
// with cut filters, so that a chunk heard as its own side chain is heard after them, with delta,
// "Surgical" and stereo link, and with an external side chain.
TEST (BandDynamics, TheBanksChunksAheadGiveWhatProcessBlockGives)
{
    constexpr int n = 32, chunks = 8;

    for (const bool surgical : { false, true })
    {
        for (const bool external : { false, true })
        {
            SCOPED_TRACE (testing::Message() << (surgical ? "Surgical" : "Musical") << (external ? ", external" : ""));
            auto oneByOne = std::make_unique<Bank>(), ahead = std::make_unique<Bank>();

            for (Bank* bank : { oneByOne.get(), ahead.get() })
            {
                setUpDynamicBank (*bank);
                bank->setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);
                bank->setHighPass (0.002, true, 48);
                bank->setLowPass (0.3, true, 24);
                bank->setBandMode (0, { true, DynamicsMode::on, true, true });
                bank->setBandMode (3, { true, DynamicsMode::on, false });
                bank->setBandMode (wideBand, { true, DynamicsMode::on, true });
                bank->setStereoLink (surgical);
                bank->setDelta (external);
            }

            ASSERT_TRUE (ahead->hasDynamicBands());

            for (int run = 0; run < 3; ++run)
            {
                StereoBlock expected[chunks], actual[chunks], sidechains[chunks];
                std::vector<StereoFrame> sidechain;

                for (int c = 0; c < chunks; ++c)
                {
                    expected[c] = actual[c] = sidechainBlock (10u * (unsigned) run + (unsigned) c, n);
                    sidechains[c] = sidechainBlock (500u + 10u * (unsigned) run + (unsigned) c, n);
                    oneByOne->processBlock (expected[c], external ? sidechains[c] : expected[c]);
                }

                // The cut filters over all chunks in one array, as the engine runs them.
                std::vector<StereoFrame> filtered;

                for (int c = 0; c < chunks; ++c)
                    filtered.insert (filtered.end(), actual[c].frames, actual[c].frames + n);

                ahead->filterCuts (filtered.data(), chunks * n);

                for (int c = 0; c < chunks; ++c)
                {
                    std::copy_n (filtered.data() + c * n, n, actual[c].frames);
                    const StereoBlock& heard = external ? sidechains[c] : actual[c];
                    sidechain.insert (sidechain.end(), heard.frames, heard.frames + n);
                }

                ahead->runDynamicsAhead (sidechain.data(), n, chunks);

                for (int c = 0; c < chunks; ++c)
                {
                    ahead->processAhead (actual[c], c);

                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (lanesEqual (actual[c][i], expected[c][i]))
                            << "run " << run << ", chunk " << c << ", frame " << i;
                }
            }
        }
    }
}
