#include "dsp/bank/BandBank.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FrequencyResponse.h"

#include "tests/dsp/BandBankTestSupport.h"
#include "tests/dsp/ResponseTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"
#include "tests/support/ModePrinting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const int allSlopes[] = { 6, 12, 18, 24, 48, 72, 96, 120 };

bool sameCoefficients (const BiquadSection<StereoFrame>& a, const BiquadSection<MonoFrame>& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.A1 == b.A1 && a.A2 == b.A2;
}

bool zeroState (const BiquadSection<StereoFrame>& s)
{
    const auto zero = [] (StereoFrame f) { return f[0] == 0.0 && f[1] == 0.0; };
    return zero (s.x1) && zero (s.x2) && zero (s.y1) && zero (s.y2);
}

void runNoise (StereoBandBank& bank, int frames, unsigned seed)
{
    processThrough (bank, stereoSignal (noiseSignal (frames, seed), noiseSignal (frames, seed + 1)));
}

double highPassDb (const StereoBandBank& bank, double x)
{
    return decibels (bank.getHighPass().responseAtPhasor (phasorAt (x)));
}

double lowPassDb (const StereoBandBank& bank, double x)
{
    return decibels (bank.getLowPass().responseAtPhasor (phasorAt (x)));
}
} // namespace

TEST (BandBankCutFilters, EcoLowPassIsOneShelfShapedBiquadAtEverySlope)
{
    StereoBandBank bank;
    prepareBareBank (bank, 88200.0, QualityMode::eco, 2.0);
    const double f = 0.05;
    const auto expected = designQuarterRateShelf (f * 1.5537739740300371);

    for (int slope : allSlopes)
    {
        bank.setLowPass (f, true, slope);
        EXPECT_EQ (bank.getLowPass().kind, cutFilter::Form::singleSection) << slope;
        EXPECT_TRUE (sameCoefficients (bank.getLowPass().biquad, expected)) << slope;
    }

    // About 3 dB down at the cut-off; a cut-off above a quarter of the rate is designed there.
    EXPECT_NEAR (lowPassDb (bank, f), -3.2, 0.05);
    bank.setLowPass (0.4, true, 24);
    EXPECT_TRUE (sameCoefficients (bank.getLowPass().biquad, designQuarterRateShelf (0.25 * 1.5537739740300371)));
}

TEST (BandBankCutFilters, TwelveDbHighPassIsAOneSectionCascade)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);
    const double x = 0.01;

    bank.setFilterMode (FilterMode::surgical);
    bank.setHighPass (x, true, 12);
    ASSERT_EQ (bank.getHighPass().kind, cutFilter::Form::cascade);
    ASSERT_EQ (bank.getHighPass().cascade.size(), 1);

    // "Surgical": the Butterworth section, which is the classic Q = 0.7071 high-pass.
    const auto butterworth = designHighPass (x, M_SQRT1_2);
    const auto& section = bank.getHighPass().cascade[0];
    EXPECT_NEAR (section.b0, butterworth.b0, 1e-12);
    EXPECT_NEAR (section.A1, butterworth.A1, 1e-12);
    EXPECT_NEAR (section.A2, butterworth.A2, 1e-12);
    EXPECT_NEAR (highPassDb (bank, x), minus3Db, 1e-6);

    // "Musical": order-2 inverse Chebyshev, 3 dB down at x with its 60 dB stop band down at DC.
    bank.setFilterMode (FilterMode::musical);
    bank.setHighPass (x, true, 12);
    ASSERT_EQ (bank.getHighPass().cascade.size(), 1);
    EXPECT_NEAR (highPassDb (bank, x), minus3Db, 1e-6);
    EXPECT_NEAR (highPassDb (bank, 0.0), -60.0, 1e-6);
}

TEST (BandBankCutFilters, EighteenDbHighPassIsFirstOrderTimesSecondOrderWithQOne)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);
    bank.setHighPass (0.02, true, 18);

    const auto& hp = bank.getHighPass();
    ASSERT_EQ (hp.kind, cutFilter::Form::thirdOrder);
    const auto first = designHighPass1 (0.02);
    const auto second = designHighPass (0.02, 1.0);
    EXPECT_EQ (hp.thirdOrderFirst.b0, first.b0);
    EXPECT_EQ (hp.thirdOrderFirst.A1, first.A1);
    EXPECT_TRUE (sameCoefficients (hp.thirdOrderSecond, second));

    for (double x : { 0.002, 0.02, 0.2 })
        EXPECT_NEAR (std::abs (hp.responseAtPhasor (phasorAt (x)) - responseAt (first, x) * responseAt (second, x)),
                     0.0, 1e-12);
}

TEST (BandBankCutFilters, TwelveDbLowPassIsTheBesselDesignBelowTheCutOff)
{
    // 3 / (s^2 + 3 s + 3) is 3 dB down at 1.361654; the bilinear transform places the prototype's
    // unit frequency at f / 1.361654 and warps the rest.
    const auto analogBesselDb = [] (double w) {
        return 10.0 * std::log10 (9.0 / ((3.0 - w * w) * (3.0 - w * w) + 9.0 * w * w));
    };

    for (const auto filterMode : { FilterMode::musical, FilterMode::surgical })
    {
        StereoBandBank bank;
        prepareBareBank (bank, 96000.0);
        bank.setFilterMode (filterMode);

        for (double f : { 0.01, 0.05, 0.2 })
        {
            bank.setLowPass (f, true, 12);
            ASSERT_EQ (bank.getLowPass().kind, cutFilter::Form::singleSection);
            const double unit = f / 1.361654;

            for (double x : { f / 4.0, f, 2.0 * f })
            {
                const double w = std::tan (M_PI * x) / std::tan (M_PI * unit);
                EXPECT_NEAR (lowPassDb (bank, x), analogBesselDb (w), 1e-9) << f << " " << x;
            }
        }

        bank.setLowPass (0.05, true, 12);
        EXPECT_NEAR (lowPassDb (bank, 0.05), -3.03, 0.005);
    }
}

TEST (BandBankCutFilters, SteeperSlopesUseCascadesOfHalfTheOrder)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);

    for (int slope : { 24, 48, 72, 96, 120 })
    {
        bank.setHighPass (0.01, true, slope);
        bank.setLowPass (0.2, true, slope);
        EXPECT_EQ (bank.getHighPass().cascade.size(), slope / 12);
        EXPECT_EQ (bank.getLowPass().cascade.size(), slope / 12);
        EXPECT_NEAR (highPassDb (bank, 0.01), minus3Db, 1e-6) << slope;
        EXPECT_NEAR (lowPassDb (bank, 0.2), minus3Db, 1e-6) << slope;

        // Steeper slopes reach the 60 dB stop band closer to the cut-off.
        EXPECT_LT (highPassDb (bank, 0.0025), -40.0) << slope;
    }

    bank.setLowPass (0.2, true, 6);
    EXPECT_EQ (bank.getLowPass().kind, cutFilter::Form::singleSection);
    EXPECT_NEAR (lowPassDb (bank, 0.2), minus3Db, 1e-9);
    bank.setLowPass (0.2, true, 18);
    EXPECT_EQ (bank.getLowPass().kind, cutFilter::Form::thirdOrder);
    EXPECT_NEAR (lowPassDb (bank, 0.2), minus3Db, 1e-9);
}

TEST (BandBankCutFilters, GrowingTheCascadeKeepsTheExistingStates)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);
    bank.setHighPass (0.01, true, 24);
    runNoise (bank, 100, 3);

    const auto first = bank.getHighPass().cascade[0], second = bank.getHighPass().cascade[1];
    bank.setHighPass (0.01, true, 48);

    const auto& cascade = bank.getHighPass().cascade;
    ASSERT_EQ (cascade.size(), 4);
    EXPECT_TRUE (cascade[0].y1[0] == first.y1[0] && cascade[0].x2[1] == first.x2[1]);
    EXPECT_TRUE (cascade[1].y2[1] == second.y2[1] && cascade[1].x1[0] == second.x1[0]);
    EXPECT_TRUE (zeroState (cascade[2]) && zeroState (cascade[3]));

    // 48 -> 24 keeps the first two and drops the others, which come back from zero.
    runNoise (bank, 100, 5);
    bank.setHighPass (0.01, true, 24);
    EXPECT_FALSE (zeroState (bank.getHighPass().cascade[1]));
    bank.setHighPass (0.01, true, 48);
    EXPECT_TRUE (zeroState (bank.getHighPass().cascade[2]) && zeroState (bank.getHighPass().cascade[3]));
}

TEST (BandBankCutFilters, EnteringAFormClearsItsStateAndRetuningKeepsIt)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);
    bank.setLowPass (0.1, true, 12);
    runNoise (bank, 64, 1);

    const auto before = bank.getLowPass().biquad;
    bank.setLowPass (0.12, true, 12);
    EXPECT_EQ (bank.getLowPass().biquad.y1[0], before.y1[0]);

    // Off and on again: the form returned to counts as new.
    bank.setLowPass (0.12, false, 12);
    EXPECT_EQ (bank.getLowPass().kind, cutFilter::Form::off);
    bank.setLowPass (0.12, true, 12);
    EXPECT_TRUE (zeroState (bank.getLowPass().biquad));

    runNoise (bank, 64, 2);
    bank.setLowPass (0.12, true, 24);
    bank.setLowPass (0.12, true, 12);
    EXPECT_TRUE (zeroState (bank.getLowPass().biquad));
}

TEST (BandBankCutFilters, UnusualSlopesAndFrequencies)
{
    StereoBandBank bank;
    prepareBareBank (bank, 48000.0);

    // Odd multiples of 6 dB/oct other than 6 and 18 switch the filter off; other slopes are
    // divided down to a multiple of 6 dB/oct and held within 0 .. 120 dB/oct.
    for (int slope : { 30, 42, 66 })
    {
        bank.setHighPass (0.01, true, slope);
        bank.setLowPass (0.1, true, slope);
        EXPECT_EQ (bank.getHighPass().kind, cutFilter::Form::off) << slope;
        EXPECT_EQ (bank.getLowPass().kind, cutFilter::Form::off) << slope;
    }

    bank.setHighPass (0.01, true, 13);
    EXPECT_EQ (bank.getHighPass().cascade.size(), 1);
    bank.setHighPass (0.01, true, 240);
    EXPECT_EQ (bank.getHighPass().cascade.size(), 10);
    bank.setHighPass (0.01, true, -24);
    EXPECT_EQ (bank.getHighPass().cascade.size(), 0);
    EXPECT_EQ (highPassDb (bank, 0.001), 0.0);

    // High-pass frequencies above a quarter of the rate are designed there.
    bank.setHighPass (0.4, true, 6);
    EXPECT_EQ (bank.getHighPass().firstOrder.b0, designHighPass1 (0.25).b0);

    // A low-pass at or above half the rate passes the signal unchanged. (12 dB/oct is the
    // exception: its Bessel design sits at f / 1.361654, which is still below half the rate.)
    for (int slope : { 6, 18, 24, 48, 72, 96, 120 })
    {
        bank.setHighPass (0.01, false, 6);
        bank.setLowPass (0.6, true, slope);
        bank.reset();
        const auto input = stereoSignal (noiseSignal (2048, 8), noiseSignal (2048, 9));
        const auto output = processThrough (bank, input);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i][0], input[i][0], 1e-12) << slope << " " << i;
    }
}

TEST (BandBankCutFilters, EcoRunsTheHighPassBeforeUpsamplingAtTheBaseRate)
{
    // 44100 Hz with factor 2: the bank receives f / 88200 and designs at f / 44100.
    StereoBandBank bank;
    prepareBareBank (bank, 88200.0, QualityMode::eco, 2.0);
    bank.setHighPass (100.0 / 88200.0, true, 6);
    EXPECT_NEAR (bank.getHighPass().firstOrder.b0, designHighPass1 (100.0 / 44100.0).b0, 1e-15);

    // Inside the bank it does not run; the pre-filter runs it.
    StereoBlock block;
    block.count = 1;
    block[0] = StereoFrame { 1.0, 1.0 };
    StereoBlock pre = block;
    bank.processCutPreFilter (pre);
    EXPECT_LT (pre[0][0], 1.0);
    bank.processBlock (block, block);
    EXPECT_NEAR (block[0][0], 1.0, 1e-12);

    // The response evaluates it at the base rate: twice each phasor's angle.
    const double x = 100.0 / 88200.0;
    EXPECT_NEAR (std::abs (bank.responseAt (x)), std::abs (responseAt (designHighPass1 (100.0 / 44100.0), 2.0 * x)),
                 1e-12);

    // Outside "Eco" the pre-filter does nothing.
    StereoBandBank precise;
    prepareBareBank (precise, 88200.0, QualityMode::precise, 1.0);
    precise.setHighPass (x, true, 6);
    StereoBlock untouched = pre;
    precise.processCutPreFilter (untouched);
    EXPECT_EQ (untouched[0][0], pre[0][0]);
}
