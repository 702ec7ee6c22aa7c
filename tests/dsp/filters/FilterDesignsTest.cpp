/*
 * Checks the closed-form filter designs against independent statements of what they should be:
 * gains at the ends of the spectrum, the 3 dB point, the bilinear transform of an analog
 * prototype, and analog transfer functions written out in the test. Frequencies are fractions of
 * the sample rate, so 0.5 is half the rate. Some tests evaluate a design's response directly,
 * while others run noise through a copy of the section and compare samples. The same list of
 * corners is shared by most of the tests, so tolerances have to hold from very low to nearly the
 * highest corner.
 */
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/AnalogPrototypes.h"

#include "tests/dsp/ResponseTestSupport.h"
#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// Both arguments are by-value copies, so each call starts from the design's own state and the
// caller's noise can be used again. Filtering is done in place.
template <typename Section>
std::vector<double> runBlock (Section section, std::vector<double> signal)
{
    section.processBlock (signal.data(), signal.data(), (int) signal.size());
    return signal;
}

// The feedforward and feedback terms may differ by rounding, but a0 must be exactly 1 and the
// history of a untouched, as a design returns a normalised section at rest.
void expectSameCoefficients (const BiquadSection<MonoFrame>& a, const BiquadSection<MonoFrame>& b, double tolerance)
{
    EXPECT_NEAR (a.b0, b.b0, tolerance);
    EXPECT_NEAR (a.b1, b.b1, tolerance);
    EXPECT_NEAR (a.b2, b.b2, tolerance);
    EXPECT_NEAR (a.A1, b.A1, tolerance);
    EXPECT_NEAR (a.A2, b.A2, tolerance);
    EXPECT_EQ (a.a0, 1.0);
    EXPECT_EQ (a.y1, 0.0);
}

// The upper end lies close to half the rate, where tan (pi f) rises steeply: it is about 0.003 at
// 0.001 and about 6.3 at 0.45.
const double cornerFrequencies[] = { 0.001, 0.01, 0.05, 0.1, 0.2, 0.3, 0.45 };
} // namespace

TEST (FilterDesigns, OutOfRangeFrequenciesGiveSilenceOrPassThrough)
{
    const auto noise = noiseSignal (64, 1);
    const std::vector<double> silence (64, 0.0);

    // The two kinds of filter end differently: a high-pass whose corner is out of reach lets
    // nothing through, while a low-pass or high shelf there has nothing left to alter and becomes
    // a pass-through.
    EXPECT_EQ (runBlock (designHighPass (0.6, 1.0), noise), silence);
    EXPECT_EQ (runBlock (designHighPass1 (0.5), noise), silence);
    EXPECT_EQ (runBlock (designHighPass1 (0.7), noise), silence);

    EXPECT_TRUE (designLowPass2 (0.5, 0.7).isIdentity());
    EXPECT_TRUE (designBesselLowPass2 (0.5).isIdentity());
    EXPECT_TRUE (designHighShelf (0.5, 0.7, 4.0).isIdentity());
    EXPECT_TRUE (designHighShelf (0.8, 0.7, 4.0).isIdentity());
    EXPECT_EQ (runBlock (designBesselLowPass3 (0.5), noise), noise);

    // At exactly half the rate the high-pass still applies its formula, whose numerator is 0.
    EXPECT_EQ (runBlock (designHighPass (0.5, 1.0), noise), silence);
}

TEST (FilterDesigns, GainsAtDcAndNyquist)
{
    for (double f : cornerFrequencies)
    {
        SCOPED_TRACE (f);

        // Evaluating at DC divides by 1 - A1 - A2 (- A3), which shrinks with f to the order's power.
        const double tolerance = std::max (1e-13, 1e-15 / (f * f * f));
        // The tolerance above is 1e-6 at f = 0.001 and 1e-9 at 0.01, and it reaches its floor of
        // 1e-13 for f = 0.3 and 0.45.
        EXPECT_NEAR (std::abs (responseAt (designLowPass2 (f, 0.7071067811865476), 0.0)), 1.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designBesselLowPass2 (f), 0.0)), 1.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designBesselLowPass3 (f), 0.0)), 1.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designLowPass1 (f), 0.0)), 1.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designHighPass (f, 0.5), 0.0)), 0.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designHighPass1 (f), 0.0)), 0.0, tolerance);
        EXPECT_NEAR (std::abs (responseAt (designHighShelf (f, 0.7, 3.0), 0.0)), 1.0, tolerance);
        // The shelf gain is a linear factor, not decibels, and is reached in full at half the
        // rate. The low-frequency trouble does not arise there, so a fixed tolerance will do.
        EXPECT_NEAR (std::abs (responseAt (designHighShelf (f, 0.7, 3.0), 0.5)), 3.0, 1e-12);
    }
}

TEST (FilterDesigns, BesselThirdOrderIsThreeDbDownAtItsCorner)
{
    for (double f : cornerFrequencies)
        EXPECT_NEAR (gainDb (responseAt (designBesselLowPass3 (f), f)), minus3Db, 1e-6) << f;
}

// Dividing the design corner by 1.361654 puts the 3 dB point near f: for f = 0.01 the design gets
// about 0.00734. At s = 1.361654 j the prototype 3 / (s^2 + 3s + 3) has a squared magnitude of 9 /
// 18 = 0.5.
TEST (FilterDesigns, BesselSecondOrderAtTheScaledCornerIsThreeDbDownNearIt)
{
    // The analog prototype is 3 dB down at 1.361654; warping moves the point at higher f.
    for (double f : { 0.001, 0.005, 0.01 })
        EXPECT_NEAR (gainDb (responseAt (designBesselLowPass2 (f / 1.361654), f)), minus3Db, 0.01) << f;
}

TEST (FilterDesigns, ClosedFormsEqualTheBilinearTransformOfTheirPrototypes)
{
    for (double f : cornerFrequencies)
    {
        SCOPED_TRACE (f);

        for (double q : { 0.5, 0.7071067811865476, 1.0, 4.0 })
        {
            // Coefficients run from the highest power of s down, numerator first, so this is 1 /
            // (s^2 + s / q + 1).
            const AnalogBiquad lowPass { 0.0, 0.0, 1.0, 1.0, 1.0 / q, 1.0 };
            expectSameCoefficients (designLowPass2 (f, q), bilinearTransform (lowPass, f), 1e-12);
            // The conversion works on a list of sections, hence the one-element list and the index
            // 0.
            expectSameCoefficients (designHighPass (f, q), bilinearTransform (lowPassToHighPass ({ lowPass })[0], f),
                                    1e-12);
        }

        expectSameCoefficients (designBesselLowPass2 (f),
                                bilinearTransform (AnalogBiquad { 0.0, 0.0, 3.0, 1.0, 3.0, 3.0 }, f), 1e-12);

        // The prototype is 1 / (s + 1). The high-pass below uses s / (s + 1), and the two add up
        // to 1.
        const auto lowPass1 = designLowPass1 (f),
                   fromPrototype = bilinearTransform (AnalogFirstOrder { 0.0, 1.0, 1.0, 1.0 }, f);
        EXPECT_NEAR (lowPass1.b0, fromPrototype.b0, 1e-14);
        EXPECT_NEAR (lowPass1.b1, fromPrototype.b1, 1e-14);
        EXPECT_NEAR (lowPass1.A1, fromPrototype.A1, 1e-14);

        const auto highPass1 = designHighPass1 (f),
                   highPrototype = bilinearTransform (AnalogFirstOrder { 1.0, 0.0, 1.0, 1.0 }, f);
        EXPECT_NEAR (highPass1.b0, highPrototype.b0, 1e-14);
        EXPECT_NEAR (highPass1.b1, highPrototype.b1, 1e-14);
        EXPECT_NEAR (highPass1.A1, highPrototype.A1, 1e-14);
    }
}

TEST (FilterDesigns, ThirdOrderBesselAndHighShelfFollowTheirAnalogPrototypes)
{
    // The bilinear transform maps z^-1 = exp (-j 2 pi x) to s = j c tan (pi x), with c chosen by
    // the design's pre-warping.
    for (double f : cornerFrequencies)
    {
        // For f = 0.3 and 0.45 the point 2f lies beyond half the rate. The comparison still holds,
        // because tan (pi x) and the phasor both repeat with period 1.
        for (double x : { 0.0, 0.3 * f, f, 2.0 * f, 0.49 })
        {
            const double tanX = std::tan (M_PI * x);
            // At x = f the tangents cancel and s3 is 1.7557 j, where the squared magnitude of the
            // cubic's response is 225 / 450 = 0.5, the 3 dB point.
            const Complex s3 { 0.0, 1.7556723686812092 * tanX / std::tan (M_PI * f) };
            const Complex bessel = 15.0 / (((s3 + 6.0) * s3 + 15.0) * s3 + 15.0);
            EXPECT_LT (std::abs (responseAt (designBesselLowPass3 (f), x) - bessel), 1e-9) << f << " " << x;

            // A is the square root of the gain. At s = 0 the shelf formula gives A / A = 1, and
            // for large s it tends to A * A = g, here 5.
            const double g = 5.0, q = 0.8, A = std::sqrt (g), sqrtA = std::sqrt (A);
            const Complex s { 0.0, tanX / std::tan (M_PI * f) };
            const Complex shelf = A * (A * s * s + sqrtA / q * s + 1.0) / (s * s + sqrtA / q * s + A);
            EXPECT_LT (std::abs (responseAt (designHighShelf (f, q, g), x) - shelf), 1e-9) << f << " " << x;
        }
    }
}

TEST (FilterDesigns, FirstOrderHighPassAndLowPassSumToTheInput)
{
    const auto input = noiseSignal (500, 2);

    for (double f : cornerFrequencies)
    {
        // Each run starts from rest on the same noise. If the two filters differed in corner or
        // pole, their sum would no longer cancel to the input.
        const auto low = runBlock (designLowPass1 (f), input);
        const auto high = runBlock (designHighPass1 (f), input);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (low[i] + high[i], input[i], 1e-12) << f;
    }
}
