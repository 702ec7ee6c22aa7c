/*
 * Checks how a bank turns settings into filter designs, routing and state, mostly by reading back
 * the coefficients, gain targets and modes it holds after each setter. Expected coefficients come
 * from the same design functions and are compared exactly, which exposes the limits and
 * substitutions the bank applies to its input. Where state matters, noise or a sine is run through
 * first, so that a later reset or its absence can be seen. The tests lean on order: setters change
 * targets and designs at once, while the smoothed gains reach their targets through reset or
 * processing.
 */
#include "dsp/bank/BandBank.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Bank = StereoBandBank;
using Coefficients = BiquadSection<MonoFrame>;

// Exact comparison on purpose of use: both sides come from the same design function, so any
// difference means other arguments. The template lets a stereo section be compared with a mono
// design, and the filter state is left out.
template <typename Section>
bool sameCoefficients (const Section& a, const Coefficients& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.A1 == b.A1 && a.A2 == b.A2;
}

// One coefficient that is not finite would spread through the recursion to every later output
// sample, so all five are checked.
template <typename Section>
bool finiteCoefficients (const Section& s)
{
    return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2) && std::isfinite (s.A1)
           && std::isfinite (s.A2);
}

// Looks at the input and output history in both lanes; coefficients do not count.
bool zeroState (const BiquadSection<StereoFrame>& s)
{
    const auto zero = [] (StereoFrame f) { return f[0] == 0.0 && f[1] == 0.0; };
    return zero (s.x1) && zero (s.x2) && zero (s.y1) && zero (s.y2);
}

// Gives the side chain the band's own frequency and Q, linked, with a threshold of 1. Tests that
// need another threshold call setBandParameters themselves.
void setBand (Bank& bank, int band, BandType type, double f, double q, double gain)
{
    bank.setBandParameters (band, { f, q, type, gain, f, q, SidechainLink::linked, 1.0 });
}

// Used for its effect on filter and detector state; the output is dropped. The lanes take
// neighbouring seeds, so they carry different noise.
void runNoise (Bank& bank, int frames, unsigned seed)
{
    processThrough (bank, stereoSignal (noiseSignal (frames, seed), noiseSignal (frames, seed + 1)));
}
} // namespace

TEST (BandBank, GainOneIsDesignedAtOnePointZeroOneAndReciprocalGainsShareADesign)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);

    for (const auto type : { BandType::lowShelf, BandType::bell, BandType::highShelf })
    {
        // A gain of exactly 1 would leave a bell or shelf without a shape, so the design uses 1.01
        // while the gain target stays at 1.
        setBand (bank, 0, type, 0.02, 0.8, 1.0);
        EXPECT_EQ (bank.getGainTarget (0), 1.0);
        const Coefficients expected = type == BandType::bell       ? designBellBand (0.02, 0.8, 1.01)
                                      : type == BandType::lowShelf ? designLowShelfBand (0.02, 0.8, 1.01)
                                                                   : designHighShelfBand (0.02, 0.8, 1.01);
        EXPECT_TRUE (sameCoefficients (bank.getBandFilterSet().designsA[0], expected)) << type;

        setBand (bank, 0, type, 0.02, 0.8, 2.0);
        // The coefficients have to be copied: the next setBand overwrites designsA[0], and a
        // reference to it would be compared with itself.
        Coefficients boost;
        boost.copyCoefficientsFrom (bank.getBandFilterSet().designsA[0]);
        // 0.5 is the reciprocal of 2, so the section must be the same and only the gain target
        // tells the cut from the boost.
        setBand (bank, 0, type, 0.02, 0.8, 0.5);
        EXPECT_TRUE (sameCoefficients (bank.getBandFilterSet().designsA[0], boost)) << type;
        EXPECT_EQ (bank.getGainTarget (0), 0.5);
        // In this mode one section carries the band, so the second is an identity and nothing is
        // blended.
        EXPECT_TRUE (bank.getBandFilterSet().designsB[0].isIdentity());
        EXPECT_EQ (bank.getBandFilterSet().blendKind[0], BlendKind::none);
    }
}

TEST (BandBank, SurgicalDesignsDoNotDependOnTheGain)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    bank.setFilterMode (FilterMode::surgical);

    // The gains lie below, between and above the two design gains of 1.01 and 4, so that neither
    // section may follow the target: a gain of 8 still gives the designs at 1.01 and 4.
    for (double gain : { 0.25, 0.7, 1.0, 3.0, 8.0 })
    {
        setBand (bank, 2, BandType::bell, 0.05, 2.0, gain);
        const auto& bands = bank.getBandFilterSet();
        EXPECT_TRUE (sameCoefficients (bands.designsA[2], designBellBand (0.05, 2.0, 1.01))) << gain;
        EXPECT_TRUE (sameCoefficients (bands.designsB[2], designBellBand (0.05, 2.0, 4.0))) << gain;
        EXPECT_EQ (bands.blendKind[2], BlendKind::bell);
        EXPECT_EQ (bank.getGainTarget (2), gain);
    }

    // A shelf keeps the same pair of design gains but needs the other kind of blend.
    setBand (bank, 3, BandType::highShelf, 0.05, 0.7, 2.0);
    EXPECT_EQ (bank.getBandFilterSet().blendKind[3], BlendKind::shelf);
    EXPECT_TRUE (sameCoefficients (bank.getBandFilterSet().designsB[3], designHighShelfBand (0.05, 0.7, 4.0)));

    // An unknown type passes through in either mode.
    setBand (bank, 4, BandType (7), 0.05, 0.7, 2.0);
    EXPECT_TRUE (bank.getBandFilterSet().designsA[4].isIdentity());
    EXPECT_EQ (bank.getBandFilterSet().blendKind[4], BlendKind::none);
}

TEST (BandBank, ChangingTheTypeClearsTheFilterStateAndRetuningKeepsIt)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    setBand (bank, 1, BandType::bell, 0.01, 1.0, 2.0);
    bank.setBandMode (1, { true, DynamicsMode::off, false });
    runNoise (bank, 64, 1);
    // An ASSERT, because the checks below would mean nothing if the noise had left the state at
    // zero.
    ASSERT_FALSE (zeroState (bank.getBandFilterSet().designsA[1]));

    // Frequency, Q and gain all change here while the type stays, so the history is kept and the
    // sound carries on without a break.
    setBand (bank, 1, BandType::bell, 0.02, 3.0, 0.3);
    EXPECT_FALSE (zeroState (bank.getBandFilterSet().designsA[1]));

    // Just the type differs from the call before, which pins the clearing on the type change.
    setBand (bank, 1, BandType::lowShelf, 0.02, 3.0, 0.3);
    EXPECT_TRUE (zeroState (bank.getBandFilterSet().designsA[1]));

    // A band turning active starts from zero state too.
    runNoise (bank, 64, 2);
    bank.setBandMode (1, { false, DynamicsMode::off, false });
    // Switching off leaves the old history in place; it is cleared on the way back in, so stale
    // samples cannot enter the first block.
    EXPECT_FALSE (zeroState (bank.getBandFilterSet().designsA[1]));
    bank.setBandMode (1, { true, DynamicsMode::off, false });
    EXPECT_TRUE (zeroState (bank.getBandFilterSet().designsA[1]));
}

TEST (BandBank, BandAndSideChainFrequenciesAreDesignedAtMostAtAQuarterOfTheRate)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    // 0.4 is held at 0.25, as the expected design below shows; at 48000 Hz that is 12000 Hz
    // instead of 19200 Hz.
    setBand (bank, 0, BandType::bell, 0.4, 1.0, 2.0);
    EXPECT_TRUE (sameCoefficients (bank.getBandFilterSet().designsA[0], designBellBand (0.25, 1.0, 2.0)));

    // An unlinked side-chain bell near half the rate with a low Q: the design itself would not be
    // a number there, so it is held at a quarter of the rate as well.
    ASSERT_FALSE (finiteCoefficients (designBellBand (0.45, 0.1, 1.01)));

    for (const auto filterMode : { FilterMode::musical, FilterMode::surgical })
    {
        bank.setFilterMode (filterMode);

        // The values go from just above the limit to past half the rate, and one is not a number;
        // each must end at the same design at 0.25.
        for (double sidechain : { 0.3, 0.45, 0.5, 0.9, std::numeric_limits<double>::quiet_NaN() })
        {
            bank.setBandParameters (0,
                                    { 0.01, 1.0, BandType::bell, 2.0, sidechain, 0.1, SidechainLink::unlinked, 0.5 });
            const auto& filter = bank.getDynamics().getSidechainFilter (0);
            EXPECT_TRUE (finiteCoefficients (filter)) << sidechain;
            EXPECT_TRUE (std::isfinite (bank.getDynamics().getNormalisation (0))) << sidechain;
            EXPECT_TRUE (std::isfinite (bank.getDynamics().getNormalisation (6))) << sidechain;

            // In surgical mode the gain comes from the threshold: 1 / (2 * 0.5) = 1. In musical
            // mode an unlinked side chain uses 1.01 whatever the threshold is.
            const double gain = filterMode == FilterMode::surgical ? 1.0 / (2.0 * 0.5) : 1.01;
            EXPECT_TRUE (sameCoefficients (filter, designBellBand (0.25, 0.1, gain))) << sidechain;
        }
    }

    // And the dynamics stay finite with it.
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    // The loops end in surgical mode with the side-chain frequency that is not a number, so the
    // audio runs with that setting.
    const auto input = stereoSignal (noiseSignal (4096, 3), noiseSignal (4096, 4));
    for (const auto& frame : processThrough (bank, input))
        ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1]));
}

TEST (BandBank, SideChainFiltersFollowTheBandOrTheirOwnSettings)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    const auto& dynamics = bank.getDynamics();

    // Linked shelves: the same shelf and the opposite one as complement, at the band's gain.
    bank.setBandParameters (0, { 0.01, 0.7, BandType::lowShelf, 3.0, 0.2, 4.0, SidechainLink::linked, 0.5 });
    // Being linked, the side chain ignores the 0.2 and 4.0 passed as its own frequency and Q.
    EXPECT_TRUE (sameCoefficients (dynamics.getSidechainFilter (0), designLowShelfBand (0.01, 0.7, 3.0)));
    EXPECT_TRUE (sameCoefficients (dynamics.getComplementFilter (0), designHighShelfBand (0.01, 0.7, 3.0)));
    EXPECT_TRUE (sameCoefficients (dynamics.getSidechainBands().designsA[0], designLowShelfBand (0.01, 0.7, 3.0)));
    EXPECT_EQ (dynamics.getThreshold (0), 0.5);

    // Unlinked: a bell at the side chain's own frequency and Q; the complement is one minus it.
    bank.setBandParameters (0, { 0.01, 0.7, BandType::highShelf, 3.0, 0.2, 4.0, SidechainLink::unlinked, 0.5 });
    // Neither the band's shelf type nor its gain of 3 reaches an unlinked side chain; the bell has
    // the fixed design gain 1.01.
    const auto bell = designBellBand (0.2, 4.0, 1.01);
    EXPECT_TRUE (sameCoefficients (dynamics.getSidechainFilter (0), bell));

    // The sum is checked below, at and above the bell's centre. It is taken on complex responses,
    // since magnitudes alone need not add up to 1.
    for (double x : { 0.01, 0.2, 0.4 })
    {
        const Complex sum =
            responseAt (dynamics.getSidechainFilter (0), x) + responseAt (dynamics.getComplementFilter (0), x);
        EXPECT_NEAR (std::abs (sum - 1.0), 0.0, 1e-12);
    }

    // "Surgical": the side-chain emphasis comes from the threshold.
    bank.setFilterMode (FilterMode::surgical);
    // The expected gain is 1 / (2 * 0.25) = 2, so the band's own gain of 3 plays no part.
    bank.setBandParameters (0, { 0.01, 0.7, BandType::bell, 3.0, 0.2, 4.0, SidechainLink::linked, 0.25 });
    EXPECT_TRUE (sameCoefficients (dynamics.getSidechainFilter (0), designBellBand (0.01, 0.7, 2.0)));

    // The normalisation makes the side chain's weighted level 1.
    EXPECT_NEAR (dynamics.getNormalisation (0) * dynamics.measureSidechain (0), 1.0, 1e-12);

    // The solver's bank can leave the side chain alone.
    MonoBandBank solver;
    solver.prepare (192000.0, QualityMode::precise, 1.0);
    // The last argument leaves the side chain undesigned: its filter stays an identity and the
    // threshold stays at 1 although 0.25 is passed.
    solver.setBandParameters (0, { 0.01, 0.7, BandType::bell, 3.0, 0.2, 4.0, SidechainLink::linked, 0.25 }, true);
    EXPECT_TRUE (solver.getDynamics().getSidechainFilter (0).isIdentity());
    EXPECT_EQ (solver.getDynamics().getThreshold (0), 1.0);
}

TEST (BandBank, SettingsThatAreNotNumbersCountAsUnity)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Zero, negative and infinite values are replaced as well as the one that is not a number,
    // because a gain or threshold has to be positive and finite. Each is used for the band and the
    // wide band together.
    for (double bad : { nan, 0.0, -2.0, HUGE_VAL })
    {
        bank.setBandParameters (0, { 0.01, 1.0, BandType::bell, bad, 0.01, 1.0, SidechainLink::linked, bad });
        bank.setBandMode (0, { true, DynamicsMode::on, true });
        bank.setWideBand (bad, bad);
        EXPECT_EQ (bank.getGainTarget (0), 1.0);
        EXPECT_EQ (bank.getGainTarget (wideBand), 1.0);
        EXPECT_EQ (bank.getDynamics().getThreshold (0), 1.0);
        EXPECT_TRUE (finiteCoefficients (bank.getBandFilterSet().designsA[0]));
        // The auto gain is derived from the whole response, so one bad target let through would
        // show up here.
        EXPECT_TRUE (std::isfinite (bank.getAutoGainFactor()));
    }

    const auto input = stereoSignal (noiseSignal (1024, 1), noiseSignal (1024, 2));
    for (const auto& frame : processThrough (bank, input))
        ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1]));
}

TEST (BandBank, ResetSettlesEverySmootherOnItsTarget)
{
    Bank bank;
    bank.prepare (96000.0, QualityMode::precise, 1.0);
    setBand (bank, 0, BandType::bell, 0.01, 1.0, 2.0);
    setBand (bank, 1, BandType::bell, 0.02, 1.0, 0.5);
    bank.setWideBand (0.8, 1.0);
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    bank.setBandMode (1, { true, DynamicsMode::off, false });

    // Before the first reset the smoothers sit at 0.
    EXPECT_EQ (bank.getSmoothedGain (0), 0.0);
    bank.reset();

    // Indices 0 to 5 are the bands and 6 is the wide band.
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR (bank.getSmoothedGain (k), bank.getGainTarget (k), 1e-14) << k;

    EXPECT_NEAR (bank.getOutputGain(), bank.getAutoGainFactor(), 1e-14);
    // Guards the check before it: with a factor of exactly 1, an output gain that ignored the auto
    // gain would pass as well.
    EXPECT_NE (bank.getAutoGainFactor(), 1.0);

    // No ramp: one more block leaves them where they are.
    runNoise (bank, 32, 5);
    EXPECT_NEAR (bank.getSmoothedGain (0), 2.0, 1e-14);
    EXPECT_NEAR (bank.getOutputGain(), bank.getAutoGainFactor(), 1e-14);
}

TEST (BandBank, PreparesAndRunsAtAnyRate)
{
    // The settings below are in hertz, so at the low rates many lie far beyond half the rate: band
    // 5 sits at 15100 Hz, which is 15.1 times a rate of 1000 Hz.
    for (double rate : { 1000.0, 8000.0, 22050.0, 44100.0, 88200.0, 192000.0, 384000.0, 768000.0 })
    {
        Bank bank;
        bank.prepare (rate, QualityMode::precise, 1.0);

        for (int b = 0; b < 6; ++b)
        {
            // The remainders spread the types, gains, linking and dynamics modes over the six
            // bands, so one run mixes boosts with cuts and linked with unlinked side chains.
            bank.setBandParameters (b, { (100.0 + 3000.0 * b) / rate, 1.0, BandType (b % 3), b % 2 ? 0.3 : 3.0,
                                         500.0 / rate, 1.0,
                                         (b % 2 == 0) ? SidechainLink::unlinked : SidechainLink::linked, 0.3 });
            bank.setBandMode (b, { true, DynamicsMode (b % 3), b % 2 == 1 });
        }

        bank.setHighPass (30.0 / rate, true, 48);
        bank.setLowPass (15000.0 / rate, true, 72);
        bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
        bank.reset();

        const auto input = stereoSignal (noiseSignal (2048, 1), noiseSignal (2048, 2));
        const auto output = processThrough (bank, input);

        for (const auto& frame : output)
            ASSERT_TRUE (std::isfinite (frame[0]) && std::isfinite (frame[1])) << rate;

        // Half a millisecond, rounded up to whole samples: 44100 Hz gives 22.05 and so 23, and
        // 1000 Hz gives 0.5 and so 1, which keeps the length above zero.
        EXPECT_EQ (bank.getLookaheadLength(), (int) std::ceil (rate * 0.0005)) << rate;
        EXPECT_TRUE (std::isfinite (bank.getAutoGainFactor())) << rate;
    }
}

TEST (BandBank, AutoGainFactorFollowsTheResponse)
{
    Bank bank;
    bank.prepare (48000.0, QualityMode::precise, 1.0);
    bank.reset();
    bank.updateAutoGain();
    EXPECT_NEAR (bank.getAutoGainFactor(), 1.0, 1e-12);

    // A broad boost is compensated by a factor below 1, a wide gain exactly by its reciprocal.
    setBand (bank, 0, BandType::bell, 1000.0 / 48000.0, 0.3, 4.0);
    // From here on updateAutoGain is not called: the setters bring the factor up to date
    // themselves while auto gain is on.
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    EXPECT_LT (bank.getAutoGainFactor(), 0.5);
    bank.setBandMode (0, { false, DynamicsMode::off, false });
    bank.setWideBand (2.0, 1.0);
    EXPECT_NEAR (bank.getAutoGainFactor(), 0.5, 1e-12);

    // Off: the factor stays; on again: recomputed at once.
    bank.setAutoGainOn (false);
    // With auto gain on, this would give 1 / 4 = 0.25; the factor keeps the 0.5 from the wide gain
    // of 2.
    bank.setWideBand (4.0, 1.0);
    EXPECT_NEAR (bank.getAutoGainFactor(), 0.5, 1e-12);
    bank.setAutoGainOn (true);
    EXPECT_NEAR (bank.getAutoGainFactor(), 0.25, 1e-12);
}

TEST (BandBank, SetBandModeRoutesTheBandsAndResetsADetectorOnlyWhenItStartsBeingUsed)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    const auto& dynamics = bank.getDynamics();

    using Mode = Bank::Dynamics::Mode;

    // Each row gives the arguments and the detector mode they must lead to. The split flag matters
    // for dynamics that are on, and an unknown dynamics value counts as off.
    const struct
    {
        bool active;
        DynamicsMode dynamics;
        bool split;
        Mode mode;
    } cases[] = {
        { false, DynamicsMode::on, true, Mode::inactive },  { true, DynamicsMode::off, true, Mode::off },
        { true, DynamicsMode::sticky, true, Mode::sticky }, { true, DynamicsMode::on, true, Mode::split },
        { true, DynamicsMode::on, false, Mode::shared },    { true, DynamicsMode (9), false, Mode::off },
    };

    for (const auto& c : cases)
    {
        bank.setBandMode (2, { c.active, c.dynamics, c.split });
        EXPECT_EQ (dynamics.getBandMode (2), c.mode);
        // The comparison relies on the order of the enum: inactive and off must come before the
        // modes that listen to a side chain.
        EXPECT_EQ (dynamics.getSidechainBands().bandActive[2], c.mode > Mode::off);
        // The audio filter follows the active flag alone, so a band with its dynamics off still
        // shapes the sound.
        EXPECT_EQ (bank.getBandFilterSet().bandActive[2], c.active);
    }

    // The wide band takes only its dynamics: any state but "Off" is on.
    bank.setBandMode (wideBand, { true, DynamicsMode::sticky, true });
    EXPECT_TRUE (dynamics.isWideDynamicsOn());
    bank.setBandMode (wideBand, { true, DynamicsMode::off, true });
    EXPECT_FALSE (dynamics.isWideDynamicsOn());

    // A loud side chain drives band 2's own detector; choosing the same mode again resets
    // nothing, so the next block carries on from the reduced gain.
    bank.getDynamics().setAttack (2, 20.0);
    bank.getDynamics().setRelease (2, 1000.0, ReleaseType::staticRelease);
    bank.getDynamics().setRatio (2, 10.0, false);
    bank.setBandParameters (2, { 0.02, 1.0, BandType::bell, 1.0, 0.02, 1.0, SidechainLink::linked, 0.01 });
    bank.setBandMode (2, { true, DynamicsMode::on, true });

    // The sine sits at 0.02 of the rate, the band's centre, and peaks at 1, which is 100 times the
    // threshold of 0.01. The 9600 samples last 0.2 s at 48000 Hz, enough for the gain to settle
    // low.
    std::vector<StereoFrame> loud (9600);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = broadcastFrame<StereoFrame> (std::sin (0.02 * 2.0 * M_PI * (double) i));

    // Sends a single frame straight to the dynamics and reads band 2's first gain. The frame is
    // loud[0], which is sin (0) = 0, so the gain returned reflects what the detector held
    // beforehand, not new input. Each call also moves the detectors on by a frame.
    const auto firstGainOfNextBlock = [&] {
        BandGainTable<StereoFrame> table;
        StereoBlock side;
        side.count = 1;
        side[0] = loud[0];
        bank.getDynamics().process (side, table, false);
        return table[2][0][0];
    };

    processThrough (bank, loud);
    bank.setBandMode (2, { true, DynamicsMode::on, true });
    EXPECT_LT (firstGainOfNextBlock(), 0.5);

    // Through the shared detector back to its own: the own detector starts again from unit gain.
    bank.setBandMode (2, { true, DynamicsMode::on, false });
    // Leaving split mode and coming back makes the band's own detector start being used again, and
    // that change, unlike repeating a mode, resets it.
    bank.setBandMode (2, { true, DynamicsMode::on, true });
    EXPECT_GT (firstGainOfNextBlock(), 0.99);
}

TEST (BandBank, TurningTheLastDynamicBandOffResetsTheMeters)
{
    Bank bank;
    prepareBareBank (bank, 48000.0);
    setBand (bank, 0, BandType::bell, 0.02, 1.0, 1.0);
    // Replaces the threshold of 1 from setBand with 0.05, low enough for the noise to cause a
    // reduction.
    bank.setBandParameters (0, { 0.02, 1.0, BandType::bell, 1.0, 0.02, 1.0, SidechainLink::linked, 0.05 });
    bank.setBandMode (0, { true, DynamicsMode::on, true });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
    bank.setWideBand (1.0, 0.05);
    runNoise (bank, 512, 1);

    const auto& dynamics = bank.getDynamics();
    // Both meters must have moved first, or the resting values checked at the end would prove
    // nothing.
    ASSERT_GT (dynamics.getLevelMeterValue (0), -100.0);
    ASSERT_LT (dynamics.getGainMeterValue (0), -0.1);

    // One dynamic band left: nothing is reset yet.
    bank.setBandMode (wideBand, { true, DynamicsMode::off, true });
    EXPECT_GT (dynamics.getLevelMeterValue (0), -100.0);

    // Sticky does not count as dynamic for this purpose: with the wide band already off, the move
    // away from "On" resets the meters although the band stays active.
    bank.setBandMode (0, { true, DynamicsMode::sticky, true });

    // All seven meters return to rest, including those of bands that were not in use: -200 for the
    // level and 0 for the gain.
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (dynamics.getLevelMeterValue (k), -200.0);
        EXPECT_EQ (dynamics.getGainMeterValue (k), 0.0);
    }
}
