/*
 * Checks that the response a bank computes for itself is the one its processing has, and that the
 * responses derived from it (solo, selected bands, detector filters, weighted levels, auto gain)
 * agree with values built by hand from the bank's own sections. One helper sets up six bands, a
 * wide gain and both cut filters, and another sends an impulse through that bank and compares the
 * transform of the output with computeResponse. The later tests run no audio: they set targets,
 * ask for a response and compare numbers. Grids take hertz, while the bank takes fractions of its
 * rate.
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
#include <vector>

namespace
{
// One row of the table below in readable units; configureMixedBank turns the frequency into a
// fraction of the rate and the decibels into a linear gain.
struct BandSetting
{
    BandType type;
    double hertz, q, decibels;
};

// Boosts and cuts on both sides of a wide gain of -2 dB, so that the bank runs parallel shares
// and the feedback solve at once.
const BandSetting mixedBands[] = {
    { BandType::lowShelf, 80.0, 0.7, 6.0 },    { BandType::bell, 250.0, 1.0, -9.0 },
    { BandType::bell, 1000.0, 4.0, 12.0 },     { BandType::bell, 3000.0, 0.5, -4.0 },
    { BandType::highShelf, 8000.0, 0.7, 3.0 }, { BandType::bell, 15000.0, 2.0, -12.0 },
};

// Brings a bank to one known, settled state. The filter mode is set before the bands, so each band
// is designed for the mode under test, and reset comes last because it moves the smoothed gains
// onto the targets set above it.
template <typename Frame>
void configureMixedBank (BandBank<Frame>& bank, double rate, bool surgical)
{
    prepareBareBank (bank, rate);
    bank.setFilterMode (surgical ? FilterMode::surgical : FilterMode::musical);

    // The bound is the number of rows in mixedBands; a row added there is not used until this 6
    // grows, and the bank's band indices stop at 5, with 6 standing for the wide band.
    for (int b = 0; b < 6; ++b)
    {
        const auto& s = mixedBands[b];
        // At 48000 Hz the third row becomes frequency 1000 / 48000 = 0.0208 and gain about 3.98
        // for +12 dB. The side chain repeats the band's own frequency and Q, and its threshold is
        // 1.
        bank.setBandParameters (b, { s.hertz / rate, s.q, s.type, decibelsToGain (s.decibels), s.hertz / rate, s.q,
                                     SidechainLink::linked, 1.0 });
        bank.setBandMode (b, { true, DynamicsMode::off, false });
    }

    bank.setWideBand (decibelsToGain (-2.0), 1.0);
    bank.setHighPass (30.0 / rate, true, 24);
    bank.setLowPass (18000.0 / rate, true, 48);
    // Without this the gains would still be ramping when the impulse arrives in the first sample,
    // and the output would not be the response of one fixed filter.
    bank.reset();
}

// Log-spaced frequencies from 20 Hz to 0.45 of the rate, in hertz.
std::vector<double> measurementFrequencies (double rate, int count)
{
    // The count has to be at least 2, since the exponent below divides by count - 1.
    std::vector<double> frequencies ((size_t) count);

    // The exponent runs from 0 to 1, so the ends are exact in principle: at 48000 Hz the first
    // value is 20 and the last is 20 * (21600 / 20) = 21600 Hz.
    for (int i = 0; i < count; ++i)
        frequencies[(size_t) i] = 20.0 * std::pow (0.45 * rate / 20.0, i / double (count - 1));

    return frequencies;
}

// Runs an impulse through processBlock in the given lane and compares the transform of the
// impulse response with computeResponse.
template <typename Frame>
void expectImpulseResponseMatchesComputedResponse (BandBank<Frame>& bank, double rate, int length)
{
    // The transform sees just these samples, so the response must have died away by the end of
    // them. The callers double the length with the rate: 65536 samples at 48000 Hz and 131072 at
    // 96000 Hz both last about 1.37 s.
    std::vector<Frame> input ((size_t) length);
    setFrameLane (input[0], 0, 1.0);
    const auto output = processThrough (bank, input);
    const auto response = laneOf (output, 0);

    // The same frequencies feed both sides: in hertz through the grid, and divided by the rate for
    // the transform of the measured output.
    const auto frequencies = measurementFrequencies (rate, 160);
    FrequencyGrid grid;
    grid.build (frequencies.data(), (int) frequencies.size(), rate);
    std::vector<Complex> computed;
    bank.computeResponse (grid, computed);

    double worst = 0.0;

    for (size_t k = 0; k < frequencies.size(); ++k)
    {
        // The comparison is of levels in decibels, so a difference in phase alone would not show
        // here.
        const double measuredDb = decibels (dtft (response, frequencies[k] / rate));
        const double computedDb = decibels (computed[k]);
        // A difference that is not a number leaves worst as it was, because the comparison inside
        // std::max is then false; the EXPECT_NEAR below is what fails in that case.
        worst = std::max (worst, std::abs (measuredDb - computedDb));
        EXPECT_NEAR (measuredDb, computedDb, 0.05) << frequencies[k] << " Hz";
    }

    // The processing realises the computed response exactly, up to rounding: a far tighter
    // bound than the one above catches small faults in the feedback solve.
    EXPECT_LT (worst, 1e-6);

    // The other lane heard nothing.
    if constexpr (frameLaneCount<Frame> == 2)
    {
        // ASSERT leaves the helper at the first non-zero frame, where EXPECT could report a
        // failure for each of up to 131072 frames.
        for (const auto& frame : output)
            ASSERT_EQ (frameLane (frame, 1), 0.0);
    }
}
} // namespace

// Mono and stereo banks run at different rates, so the match is checked for both frame types and
// for designs at two different fractions of the rate.
TEST (BandBankResponse, ImpulseThroughTheBankMatchesTheComputedResponseMusical)
{
    MonoBandBank mono;
    configureMixedBank (mono, 48000.0, false);
    expectImpulseResponseMatchesComputedResponse (mono, 48000.0, 1 << 16);

    StereoBandBank stereo;
    configureMixedBank (stereo, 96000.0, false);
    expectImpulseResponseMatchesComputedResponse (stereo, 96000.0, 1 << 17);
}

// The same settings and lengths as the musical test, with each band now blended from two fixed
// designs instead of designed for its gain.
TEST (BandBankResponse, ImpulseThroughTheBankMatchesTheComputedResponseSurgical)
{
    MonoBandBank mono;
    configureMixedBank (mono, 48000.0, true);
    expectImpulseResponseMatchesComputedResponse (mono, 48000.0, 1 << 16);

    StereoBandBank stereo;
    configureMixedBank (stereo, 96000.0, true);
    expectImpulseResponseMatchesComputedResponse (stereo, 96000.0, 1 << 17);
}

namespace
{
// Takes the frequencies in hertz together with the rate; point evaluations with responseAt need
// the same frequency already divided by that rate.
FrequencyGrid gridOf (std::vector<double> frequencies, double rate)
{
    FrequencyGrid grid;
    grid.build (frequencies.data(), (int) frequencies.size(), rate);
    return grid;
}
} // namespace

TEST (BandBankResponse, AFlatBankRespondsExactlyOne)
{
    MonoBandBank bank;
    bank.prepare (48000.0, QualityMode::precise, 1.0);
    // The list includes half the rate, 24000 Hz, and a frequency beyond it, so the exact result
    // has to hold there as well.
    const auto grid = gridOf ({ 10.0, 100.0, 1000.0, 20000.0, 24000.0, 30000.0 }, 48000.0);
    std::vector<Complex> out;

    bank.computeResponse (grid, out);
    for (const auto& h : out)
        EXPECT_EQ (h, Complex (1.0, 0.0));

    // No reset follows, so the smoothed gains have not moved; the factor of 2 shows that responses
    // are computed from the gain targets.
    bank.setWideBand (2.0, 1.0);
    bank.setFilterMode (FilterMode::surgical);
    bank.computeResponse (grid, out);
    for (const auto& h : out)
        EXPECT_EQ (h, Complex (2.0, 0.0));

    EXPECT_EQ (bank.responseAt (0.01), Complex (2.0, 0.0));
}

TEST (BandBankResponse, ABandReachesItsGainAtItsCentreInBothModes)
{
    for (const auto filterMode : { FilterMode::musical, FilterMode::surgical })
        for (double gain : { 4.0, 0.25 })
        {
            MonoBandBank bank;
            bank.prepare (48000.0, QualityMode::precise, 1.0);
            bank.setFilterMode (filterMode);
            bank.setBandParameters (3, { 0.02, 2.0, BandType::bell, gain, 0.02, 2.0, SidechainLink::linked, 1.0 });
            bank.setBandMode (3, { true, DynamicsMode::off, false });

            EXPECT_NEAR (std::abs (bank.responseAt (0.02)), gain, 1e-9) << filterMode;

            // Away from the band, nothing.
            EXPECT_NEAR (std::abs (bank.responseAt (0.0)), 1.0, 1e-9) << filterMode;

            // An inactive band is not part of the response.
            bank.setBandMode (3, { false, DynamicsMode::off, false });
            // Exact equality holds because a band that is switched off adds no term at all, rather
            // than one that is merely very small.
            EXPECT_EQ (bank.responseAt (0.02), Complex (1.0, 0.0));
        }
}

TEST (BandBankResponse, PointAndGridEvaluationsAgreeAndGainFactorsScaleTheTargets)
{
    MonoBandBank bank;
    configureMixedBank (bank, 48000.0, false);
    const std::vector<double> hertz { 20.0, 250.0, 1000.0, 5000.0, 15000.0 };
    const auto grid = gridOf (hertz, 48000.0);

    std::vector<Complex> out, scaled;
    bank.computeResponse (grid, out);

    for (size_t k = 0; k < hertz.size(); ++k)
        EXPECT_NEAR (std::abs (out[k] - bank.responseAt (hertz[k] / 48000.0)), 0.0, 1e-12);

    // Seven factors: indices 0 to 5 for the bands and 6 for the wide band. Multiplying by 1 is
    // exact, so the results can be compared without a tolerance.
    const double ones[7] = { 1, 1, 1, 1, 1, 1, 1 };
    bank.computeResponseWithGains (grid, ones, scaled);
    EXPECT_EQ (scaled, out);

    // Halving band 2's gain and doubling the wide band's moves the response as setting those
    // targets does (in "Surgical", whose designs do not depend on the gains).
    const double factors[7] = { 1, 1, 0.5, 1, 1, 1, 2 };
    MonoBandBank surgical;
    configureMixedBank (surgical, 48000.0, true);
    // Taken before the targets move, because the factors apply to the targets in force at the time
    // of the call.
    surgical.computeResponseWithGains (grid, factors, scaled);
    // Band 2 goes from about 3.98 (+12 dB) to 1.99, and the wide band below from about 0.794 (-2
    // dB) to 1.589. In musical mode the new target would also bring a new design, and the two
    // results would differ.
    surgical.setBandParameters (2, { 1000.0 / 48000.0, 4.0, BandType::bell, surgical.getGainTarget (2) * 0.5,
                                     1000.0 / 48000.0, 4.0, SidechainLink::linked, 1.0 });
    surgical.setWideBand (surgical.getGainTarget (wideBand) * 2.0, 1.0);
    surgical.computeResponse (grid, out);

    for (size_t k = 0; k < hertz.size(); ++k)
        EXPECT_NEAR (std::abs (out[k] - scaled[k]), 0.0, 1e-12) << hertz[k];
}

TEST (BandBankResponse, TheHighPassIsEvaluatedAtTheRateItRunsAt)
{
    // "Eco" at 2x: the high-pass runs at half the bank rate, so at twice each phasor's angle.
    MonoBandBank bank;
    // The bank rate is 96000 Hz at an oversampling of 2, so the base rate is 48000 Hz.
    bank.prepare (96000.0, QualityMode::eco, 2.0);
    bank.setHighPass (200.0 / 96000.0, true, 24);
    bank.setLowPass (10000.0 / 96000.0, true, 24);

    const std::vector<double> hertz { 100.0, 200.0, 400.0, 10000.0 };
    const auto grid = gridOf (hertz, 96000.0);
    std::vector<Complex> out;
    bank.computeResponse (grid, out);

    // The expected value comes from the bank's own two filters, so what is tested is the rate each
    // is evaluated at and not their designs.
    const auto& hp = bank.getHighPass();
    const auto& lp = bank.getLowPass();

    for (size_t k = 0; k < hertz.size(); ++k)
    {
        const double x = hertz[k] / 96000.0;
        // For 200 Hz, x is 200 / 96000 = 0.00208; the high-pass is taken at 2x = 0.00417, which is
        // 200 / 48000, and the low-pass at x itself.
        const Complex expected = hp.responseAtPhasor (phasorAt (2.0 * x)) * lp.responseAtPhasor (phasorAt (x));
        EXPECT_NEAR (std::abs (out[k] - expected), 0.0, 1e-12) << hertz[k];
        EXPECT_NEAR (std::abs (bank.responseAt (x) - expected), 0.0, 1e-12) << hertz[k];
    }

    // 200 Hz at the base rate of 48000 Hz: the high-pass's corner.
    EXPECT_NEAR (decibels (hp.responseAtPhasor (phasorAt (2.0 * 200.0 / 96000.0))), -3.0103, 1e-3);
}

TEST (BandBankResponse, SelectedOnlyAndSoloSumTheSelectedBands)
{
    MonoBandBank bank;
    bank.prepare (48000.0, QualityMode::precise, 1.0);
    // Band 0 is centred on 480 Hz and band 1 on 2400 Hz, the two grid points below, so out[1] is
    // the sum at band 1's centre.
    bank.setBandParameters (0, { 0.01, 1.0, BandType::bell, 2.0, 0.01, 1.0, SidechainLink::linked, 1.0 });
    bank.setBandParameters (1, { 0.05, 1.0, BandType::bell, 3.0, 0.05, 1.0, SidechainLink::linked, 1.0 });
    bank.setBandMode (0, { true, DynamicsMode::off, false });
    bank.setBandMode (1, { true, DynamicsMode::off, false });

    const auto grid = gridOf ({ 480.0, 2400.0 }, 48000.0);
    const auto gains = bank.getGainTargets();
    std::vector<Complex> out;

    // Nothing selected: zero everywhere.
    bank.computeBandSum (grid, gains.data(), out, true);
    // The sum holds band shares without the direct signal, so an empty selection gives 0 where a
    // flat bank gives 1.
    EXPECT_EQ (out[0], Complex (0.0, 0.0));

    const bool selected[6] = { false, true, false, false, false, false };
    bank.setSelectedBands (selected);
    bank.computeBandSum (grid, gains.data(), out, true);
    const auto& set = bank.getBandFilterSet();
    // The share is the gain target times the section's response. Band 0 is active with gain 2 but
    // not selected, and would show up here if the selection were ignored.
    EXPECT_NEAR (std::abs (out[1] - 3.0 * responseAt (set.designsA[1], 0.05)), 0.0, 1e-12);

    // Solo: the bank's response is that sum too, in both forms.
    bank.setSoloActive (true);
    bank.computeResponse (grid, out);
    EXPECT_NEAR (std::abs (out[1] - 3.0 * responseAt (set.designsA[1], 0.05)), 0.0, 1e-12);
    bank.setFilterMode (FilterMode::surgical);
    // Set again after the mode change, with the same values, so that band 1 has its surgical
    // designs before the sum is taken.
    bank.setBandParameters (1, { 0.05, 1.0, BandType::bell, 3.0, 0.05, 1.0, SidechainLink::linked, 1.0 });
    bank.computeSurgicalBandSum (grid, gains.data(), out);
    // In surgical mode the section is the blend for the gain in use, so it is asked for at 3.0 and
    // then scaled by that same 3.0.
    EXPECT_NEAR (std::abs (out[1] - 3.0 * responseAt (bank.getBlendedSection (1, 3.0), 0.05)), 0.0, 1e-12);
}

TEST (BandBankResponse, DetectorFilterResponses)
{
    MonoBandBank bank;
    bank.prepare (48000.0, QualityMode::precise, 1.0);
    const auto grid = gridOf ({ 100.0, 480.0, 5000.0 }, 48000.0);
    std::vector<Complex> out;

    // The wide band hears everything while no band handles a region.
    bank.detectorFilterResponse (6, grid, out);
    for (const auto& h : out)
        EXPECT_EQ (h, Complex (1.0, 0.0));

    bank.setBandParameters (0, { 0.01, 1.0, BandType::bell, 2.0, 0.01, 1.0, SidechainLink::linked, 1.0 });
    // The band has to be active with its dynamics in use before it takes its region away from the
    // wide band.
    bank.setBandMode (0, { true, DynamicsMode::sticky, false });
    bank.detectorFilterResponse (0, grid, out);
    // A copy, because the next call writes the wide band's response into the same vector.
    const auto band = out;
    bank.detectorFilterResponse (6, grid, out);

    // What the band hears and what is left to the wide band add up to 1 as complex numbers: at 480
    // Hz the band takes practically everything and the wide band almost nothing.
    for (size_t k = 0; k < out.size(); ++k)
        EXPECT_NEAR (std::abs (out[k] + band[k] - 1.0), 0.0, 1e-12);

    EXPECT_NEAR (std::abs (band[1]), 1.0, 1e-6);
}

TEST (BandBankResponse, BandWeightedLevels)
{
    MonoBandBank bank;
    bank.prepare (192000.0, QualityMode::precise, 1.0);
    // Each pair is a frequency in hertz and an amplitude weight.
    const std::vector<std::pair<double, double>> points { { 100.0, 0.5 }, { 1000.0, 2.0 }, { 10000.0, 1.0 } };
    // The weights add as powers: 0.25 + 4 + 1 = 5.25, whose root is about 2.291, before the
    // constant scales it.
    const double unfiltered = std::sqrt (0.25 + 4.0 + 1.0) * 0.11259113853056647;
    double out[7];

    EXPECT_DOUBLE_EQ (bank.bandWeightedLevels (points, out), unfiltered);
    // With no band active and the wide dynamics off, the per-band levels are written as 0 rather
    // than left untouched.
    for (double level : out)
        EXPECT_EQ (level, 0.0);

    // Band 1 listens at 1 kHz; the wide band without dynamic bands hears everything.
    bank.setBandParameters (
        1, { 1000.0 / 192000.0, 2.0, BandType::bell, 1.0, 1000.0 / 192000.0, 2.0, SidechainLink::linked, 1.0 });
    bank.setBandMode (1, { true, DynamicsMode::off, false });
    bank.setBandMode (wideBand, { true, DynamicsMode::on, true });
    // The returned level ignores the bands, so it is the same as before; the filtered levels are
    // found in out.
    EXPECT_DOUBLE_EQ (bank.bandWeightedLevels (points, out), unfiltered);

    const auto& dynamics = bank.getDynamics();
    double expected = 0.0;

    // The filter's magnitude scales each weight before squaring, so the points still add as
    // powers.
    for (const auto& [hz, w] : points)
        expected += std::pow (std::abs (responseAt (dynamics.getSidechainFilter (1), hz / 192000.0)) * w, 2.0);

    EXPECT_NEAR (out[1], std::sqrt (expected) * 0.11259113853056647 * dynamics.getNormalisation (1), 1e-12);
    // No band is dynamic, as band 1 is active with its dynamics off, so the wide band's level is
    // the unfiltered one times its own normalisation. Band 1 still gets a level because it is
    // active.
    EXPECT_NEAR (out[6], unfiltered * dynamics.getNormalisation (6), 1e-12);
    EXPECT_EQ (out[0], 0.0);
}

TEST (BandBankResponse, TheAutoGainFactorIsOneForAFlatBank)
{
    StereoBandBank bank;
    bank.prepare (44100.0, QualityMode::precise, 1.0);
    bank.updateAutoGain();
    EXPECT_NEAR (bank.getAutoGainFactor(), 1.0, 1e-12);

    // The high-pass is given with its flag off, so it must not pull the factor away from 1.
    bank.setHighPass (20.0 / 44100.0, false, 12);
    bank.setBandParameters (0, { 0.01, 1.0, BandType::bell, 1.0, 0.01, 1.0, SidechainLink::linked, 1.0 });
    bank.setBandMode (0, { true, DynamicsMode::off, false });

    // A band at gain 1 is designed at 1.01 but runs at its gain target 1: still flat.
    EXPECT_NEAR (bank.getAutoGainFactor(), 1.0, 1e-12);
}
