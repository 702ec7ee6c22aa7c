#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FilterDesigns.h"

#include "tests/dsp/ResponseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The band of gain G built from its difference section: 1 + (G - 1) D.
double bandDb (const BiquadSection<MonoFrame>& d, double gain, double x)
{
    return gainDb (1.0 + (gain - 1.0) * responseAt (d, x));
}

bool allFinite (const BiquadSection<MonoFrame>& s)
{
    return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2) && std::isfinite (s.A1)
           && std::isfinite (s.A2);
}

// |H (j pi)| of the analog peaking prototype at w0 with quality q sqrt (G):
// H (s) = (s^2 + s G w0 / Qa + w0^2) / (s^2 + s w0 / Qa + w0^2).
double analogPeakingGainAtNyquist (double v, double q, double gain)
{
    const double w0 = 2.0 * M_PI * v, qa = q * std::sqrt (gain);
    const Complex s { 0.0, M_PI };
    return std::abs ((s * s + s * gain * w0 / qa + w0 * w0) / (s * s + s * w0 / qa + w0 * w0));
}

const double bandFrequencies[] = { 0.0005, 0.005, 0.05, 0.15, 0.25 };
const double bandQs[] = { 0.3, 0.7, 1.0, 3.0 };
const double bandGains[] = { 0.25, 0.5, 1.01, 2.0, 4.0, 10.0 };
} // namespace

TEST (BandSectionDesigns, BellAtTheReferenceSetting)
{
    const auto bell = designBellBand (0.05, 1.0, 2.0);
    EXPECT_NEAR (bandDb (bell, 2.0, 0.05), 6.0206, 1e-4);
    EXPECT_NEAR (bandDb (bell, 2.0, 0.1), 1.84, 0.005);
    EXPECT_NEAR (bandDb (bell, 2.0, 0.5), 0.07, 0.005);
}

TEST (BandSectionDesigns, ShelvesAtTheReferenceSetting)
{
    const auto high = designHighShelfBand (0.05, 1.0, 2.0);
    EXPECT_NEAR (bandDb (high, 2.0, 0.0), 0.0, 1e-9);
    EXPECT_NEAR (bandDb (high, 2.0, 0.05), 3.0103, 1e-4);
    EXPECT_NEAR (bandDb (high, 2.0, 0.1), 6.46, 0.005);
    EXPECT_NEAR (bandDb (high, 2.0, 0.5), 6.0206, 1e-4);

    const auto low = designLowShelfBand (0.05, 1.0, 2.0);
    EXPECT_NEAR (bandDb (low, 2.0, 0.0), 6.0206, 1e-4);
    EXPECT_NEAR (bandDb (low, 2.0, 0.05), 3.0103, 1e-4);
    EXPECT_NEAR (bandDb (low, 2.0, 0.5), 0.0, 1e-9);
}

TEST (BandSectionDesigns, BandShapesHoldTheirDefiningGains)
{
    for (double v : bandFrequencies)
        for (double q : bandQs)
            for (double g : bandGains)
            {
                SCOPED_TRACE (testing::Message() << "v " << v << " q " << q << " G " << g);
                const double fullDb = 20.0 * std::log10 (g), halfDb = 0.5 * fullDb;

                const auto bell = designBellBand (v, q, g);
                EXPECT_NEAR (bandDb (bell, g, v), fullDb, 1e-7);
                EXPECT_NEAR (bandDb (bell, g, 0.0), 0.0, 1e-7);
                EXPECT_NEAR (std::abs (1.0 + (g - 1.0) * responseAt (bell, 0.5)), analogPeakingGainAtNyquist (v, q, g),
                             1e-7);

                const auto high = designHighShelfBand (v, q, g);
                EXPECT_NEAR (std::abs (responseAt (high, 0.0)), 0.0, 1e-9);
                EXPECT_NEAR (std::abs (responseAt (high, 0.5)), 1.0, 1e-9);
                EXPECT_NEAR (bandDb (high, g, v), halfDb, 1e-7);

                const auto low = designLowShelfBand (v, q, g);
                EXPECT_NEAR (std::abs (responseAt (low, 0.0)), 1.0, 1e-9);
                EXPECT_NEAR (std::abs (responseAt (low, 0.5)), 0.0, 1e-9);
                EXPECT_NEAR (bandDb (low, g, v), halfDb, 1e-7);
            }
}

TEST (BandSectionDesigns, ShelvesAreDefinedAtUnityGain)
{
    for (const auto& shelf : { designHighShelfBand (0.05, 0.7, 1.0), designLowShelfBand (0.05, 0.7, 1.0) })
    {
        EXPECT_TRUE (allFinite (shelf));
        EXPECT_NEAR (std::abs (responseAt (shelf, 0.0)) + std::abs (responseAt (shelf, 0.5)), 1.0, 1e-9);
    }
}

TEST (BandSectionDesigns, BellNearUnityGainStaysFiniteAndContinuous)
{
    for (double v : bandFrequencies)
        for (double q : bandQs)
        {
            SCOPED_TRACE (testing::Message() << "v " << v << " q " << q);
            const auto atUnity = designBellBand (v, q, 1.0);
            ASSERT_TRUE (allFinite (atUnity));

            for (double g : { 1.0 + 1e-12, 1.0 - 1e-7, 1.0 + 5e-5 })
                EXPECT_TRUE (allFinite (designBellBand (v, q, g))) << g;

            // The difference section at G = 1 is the limit of its neighbours on both sides.
            const auto above = designBellBand (v, q, 1.001), below = designBellBand (v, q, 0.999);

            for (double x = 0.0; x <= 0.5; x += 0.01)
            {
                EXPECT_LT (std::abs (responseAt (atUnity, x) - responseAt (above, x)), 5e-3) << x;
                EXPECT_LT (std::abs (responseAt (atUnity, x) - responseAt (below, x)), 5e-3) << x;
            }

            EXPECT_NEAR (responseAt (atUnity, v).real(), 1.0, 1e-3);
            EXPECT_NEAR (std::abs (responseAt (atUnity, 0.0)), 0.0, 1e-9);
        }
}

TEST (BandSectionDesigns, QuarterRateShelfForACutoffOfFivePercent)
{
    const double k = std::sqrt (2.4142135623730945);
    const auto shelf = designQuarterRateShelf (0.05 * k);
    EXPECT_NEAR (gainDb (responseAt (shelf, 0.0)), 0.0, 1e-9);
    EXPECT_NEAR (gainDb (responseAt (shelf, 0.025)), -1.0, 0.05);
    EXPECT_NEAR (gainDb (responseAt (shelf, 0.05)), -3.2, 0.05);
    EXPECT_NEAR (gainDb (responseAt (shelf, 0.1)), -8.2, 0.05);
    EXPECT_NEAR (gainDb (responseAt (shelf, 0.5)), -42.2, 0.05);
}

TEST (BandSectionDesigns, QuarterRateShelfReachesHalfGainAtNyquistFromAQuarterUp)
{
    const double k = std::sqrt (2.4142135623730945);

    for (double cutoff : { 0.25, 0.3, 0.5 })
    {
        const auto shelf = designQuarterRateShelf (std::min (cutoff, 0.25) * k);
        EXPECT_NEAR (std::abs (responseAt (shelf, 0.5)), 0.5, 1e-12) << cutoff;
        EXPECT_NEAR (gainDb (responseAt (shelf, 0.5)), -6.0206, 1e-4) << cutoff;
    }
}

TEST (BandSectionDesigns, QuarterRateShelfIsAHighShelfAtAQuarterOfTheRate)
{
    for (double x : { 0.001, 0.02, 0.1, 0.3 })
    {
        const double C = 16.0 * x * x / (16.0 * x * x + 1.0);
        EXPECT_NEAR (quarterRateShelfGain (x), C * C, 1e-15) << x;

        const auto shelf = designQuarterRateShelf (x);
        const auto reference = designHighShelf (0.25, quarterRateShelfQ (x), quarterRateShelfGain (x));
        EXPECT_EQ (shelf.b0, reference.b0);
        EXPECT_EQ (shelf.b1, reference.b1);
        EXPECT_EQ (shelf.b2, reference.b2);
        EXPECT_EQ (shelf.A1, reference.A1);
        EXPECT_EQ (shelf.A2, reference.A2);
        EXPECT_NEAR (std::abs (responseAt (shelf, 0.5)), C * C, 1e-12) << x;
    }
}
