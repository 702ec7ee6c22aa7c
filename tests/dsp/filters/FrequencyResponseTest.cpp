/*
 * Checks evaluated frequency responses against the spectrum of what the filters really do to an
 * impulse. Each design is wrapped in a record of four callbacks, so one loop can run it in mono
 * and stereo and evaluate it at a point and over a grid. The transform of the mono run is the
 * truth that the other three are compared with. Further tests cover frequencies beyond half the
 * rate, rescaled grids, denominators that vanish, and the complex division and multiplication
 * helpers. Points are given as fractions of the sample rate, whereas grids are built from hertz.
 */
#include "dsp/filters/FrequencyResponse.h"
#include "dsp/filters/AnalogPrototypes.h"
#include "dsp/filters/BandSectionDesigns.h"
#include "dsp/filters/FilterDesigns.h"

#include "tests/dsp/SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Needed just to express the test points in hertz for the grid. The designs themselves work with
// fractions of the rate.
constexpr double rate = 48000.0;
// 16384 samples, long enough for every listed design to ring out. A design with a much lower
// corner or higher resonance may need more.
constexpr int impulseLength = 1 << 14;
// Includes both ends of the spectrum, where the phasor is 1 and -1. Other tests refer to entries
// by index, so the order matters.
const std::vector<double> testFrequencies { 0.0, 0.003, 0.01, 0.05, 0.1, 0.2, 0.25, 0.3, 0.45, 0.5 };

// The DFT of a measured impulse response at normalised frequency x.
Complex dftAt (const std::vector<double>& h, double x)
{
    // Multiplying the angle by n gives the nth power of the phasor, so this evaluates the sum of
    // h[n] z^-n directly. At x = 0 it is the plain sum of the samples, and at 0.5 the signs
    // alternate.
    Complex sum { 0.0, 0.0 };

    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * phasorAt (x * (double) n);

    return sum;
}

FrequencyGrid testGrid()
{
    std::vector<double> hertz;

    // Turns fractions into hertz, 0.05 into 2400, which the grid then relates to the same rate
    // again. The order is kept, so grid point i belongs to test frequency i.
    for (double x : testFrequencies)
        hertz.push_back (x * rate);

    FrequencyGrid grid;
    grid.build (hertz.data(), (int) hertz.size(), rate);
    return grid;
}

// One design kind: how to run an impulse through it in mono and in stereo, and its evaluated
// responses at a frequency and over a grid.
struct DesignKind
{
    std::string name;
    // The lambdas stored here take their signal by value, so they can filter in place while the
    // caller's impulse stays usable for the next design.
    std::function<std::vector<double> (const std::vector<double>&)> runMono;
    std::function<std::vector<StereoFrame> (const std::vector<StereoFrame>&)> runStereo;
    std::function<Complex (double)> responseAtX;
    std::function<void (const FrequencyGrid&, std::vector<Complex>&)> responseOverGrid;
};

// Wraps one section of any order. The design is captured by value in each callback, so the record
// does not depend on the caller's object.
template <template <typename> class Section>
DesignKind singleSection (std::string name, Section<MonoFrame> design)
{
    return { name,
             [design] (std::vector<double> signal) {
                 // The captured design is const inside the lambda, and processing changes the
                 // state, so a copy is run. Each call therefore starts from rest.
                 auto running = design;
                 running.processBlock (signal.data(), signal.data(), (int) signal.size());
                 return signal;
             },
             [design] (std::vector<StereoFrame> signal) {
                 Section<StereoFrame> running;
                 // The stereo section takes its coefficients from the mono design, so both runs
                 // must show the same response.
                 running.copyCoefficientsFrom (design);
                 running.processBlock (signal.data(), signal.data(), (int) signal.size());
                 return signal;
             },
             [design] (double x) { return responseAt (design, x); },
             [design] (const FrequencyGrid& grid, std::vector<Complex>& out) { responseOver (design, grid, out); } };
}

DesignKind cascade (std::string name, const std::vector<AnalogBiquad>& prototypes, double f)
{
    std::vector<BiquadSection<MonoFrame>> mono;

    // Every prototype is transformed at the same f, because together they form one filter.
    for (const auto& p : prototypes)
        mono.push_back (bilinearTransform (p, f));

    return { name,
             [mono] (std::vector<double> signal) {
                 // Copied in each step for the same reason as in singleSection. With no prototypes
                 // the loop does nothing and the signal comes back unchanged, a response of 1.
                 for (auto section : mono)
                     section.processBlock (signal.data(), signal.data(), (int) signal.size());
                 return signal;
             },
             [mono] (std::vector<StereoFrame> signal) {
                 for (const auto& design : mono)
                 {
                     BiquadSection<StereoFrame> section;
                     section.copyCoefficientsFrom (design);
                     section.processBlock (signal.data(), signal.data(), (int) signal.size());
                 }
                 return signal;
             },
             [mono] (double x) { return responseAt (mono.data(), (int) mono.size(), x); },
             [mono] (const FrequencyGrid& grid, std::vector<Complex>& out) {
                 responseOver (mono.data(), (int) mono.size(), grid, out);
             } };
}

// Covers the response functions that take a first-order and a second-order section together, whose
// result must be the response of both in series.
DesignKind firstThenSecond (std::string name, FirstOrderSection<MonoFrame> first, BiquadSection<MonoFrame> second)
{
    return { name,
             [first, second] (std::vector<double> signal) {
                 auto a = first;
                 auto b = second;
                 a.processBlock (signal.data(), signal.data(), (int) signal.size());
                 b.processBlock (signal.data(), signal.data(), (int) signal.size());
                 return signal;
             },
             [first, second] (std::vector<StereoFrame> signal) {
                 FirstOrderSection<StereoFrame> a;
                 BiquadSection<StereoFrame> b;
                 a.copyCoefficientsFrom (first);
                 b.copyCoefficientsFrom (second);
                 a.processBlock (signal.data(), signal.data(), (int) signal.size());
                 b.processBlock (signal.data(), signal.data(), (int) signal.size());
                 return signal;
             },
             [first, second] (double x) { return responseAt (first, second, x); },
             [first, second] (const FrequencyGrid& grid, std::vector<Complex>& out) {
                 responseOver (first, second, grid, out);
             } };
}

std::vector<DesignKind> everyDesignKind()
{
    // Used below to scale the corner passed to designQuarterRateShelf: k is about 1.554, so 0.05
    // becomes about 0.0777.
    const double k = std::sqrt (2.4142135623730945);

    // A new design belongs in this list: it then gets the mono, stereo, point and grid checks at
    // once. Its impulse response must die away within impulseLength.
    return {
        singleSection ("designHighPass", designHighPass (0.05, 0.7)),
        singleSection ("designHighShelf", designHighShelf (0.1, 0.7, 2.5)),
        singleSection ("designLowPass2", designLowPass2 (0.02, 0.5)),
        singleSection ("designBesselLowPass2", designBesselLowPass2 (0.05)),
        singleSection ("designBesselLowPass3", designBesselLowPass3 (0.05)),
        singleSection ("designLowPass1", designLowPass1 (0.03)),
        singleSection ("designHighPass1", designHighPass1 (0.03)),
        singleSection ("bilinearTransform first order",
                       bilinearTransform (AnalogFirstOrder { 1.0, 0.0, 1.0, 1.0 }, 0.01)),
        singleSection ("bilinearTransform second order", bilinearTransform (butterworthSection (1, 2), 0.1)),
        cascade ("butterworthLowPass", butterworthLowPass (4), 0.1),
        cascade ("inverseChebyshevLowPass", inverseChebyshevLowPass (3, 60.0), 0.05),
        cascade ("lowPassToHighPass", lowPassToHighPass (inverseChebyshevLowPass (2, 60.0)), 0.08),
        cascade ("empty cascade", {}, 0.1),
        firstThenSecond ("first order then second order", designHighPass1 (0.04), designHighPass (0.04, 1.0)),
        singleSection ("designLowShelfBand", designLowShelfBand (0.05, 0.7, 3.0)),
        singleSection ("designBellBand", designBellBand (0.05, 1.0, 2.0)),
        singleSection ("designBellBand at unity", designBellBand (0.1, 2.0, 1.0)),
        singleSection ("designHighShelfBand", designHighShelfBand (0.05, 1.0, 0.5)),
        singleSection ("designQuarterRateShelf", designQuarterRateShelf (0.05 * k)),
    };
}
} // namespace

TEST (FrequencyResponse, EveryDesignKindMatchesTheSpectrumOfItsImpulseResponse)
{
    const auto grid = testGrid();
    const auto monoImpulse = impulse (impulseLength);
    // The right lane gets an impulse of -0.5, so its response must be -0.5 times the left one. The
    // differing sign and size reveal lanes that are swapped or mixed.
    std::vector<double> halfImpulse (impulseLength, 0.0);
    halfImpulse[0] = -0.5;
    const auto stereoImpulse = stereoSignal (monoImpulse, halfImpulse);

    for (const auto& kind : everyDesignKind())
    {
        SCOPED_TRACE (kind.name);
        const auto measured = kind.runMono (monoImpulse);
        const auto stereo = kind.runStereo (stereoImpulse);

        // A tail cut off early would make the measured spectrum wrong, so this stops the test
        // before it blames the evaluated response.
        ASSERT_LT (std::abs (measured.back()), 1e-13) << "impulse response has not died away";

        std::vector<double> left (measured.size()), right (measured.size());

        for (size_t n = 0; n < measured.size(); ++n)
        {
            // Splits the frames into separate lanes, because dftAt takes plain doubles.
            left[n] = stereo[n][0];
            right[n] = stereo[n][1];
        }

        std::vector<Complex> overGrid;
        kind.responseOverGrid (grid, overGrid);
        ASSERT_EQ (overGrid.size(), testFrequencies.size());

        for (size_t i = 0; i < testFrequencies.size(); ++i)
        {
            const double x = testFrequencies[i];
            const Complex truth = dftAt (measured, x);
            const Complex evaluated = kind.responseAtX (x);
            // Relative where the gain exceeds 1 and absolute below: a response of 3 may be off by
            // 3e-9, while one near 0 may still be off by 1e-9.
            const double tolerance = 1e-9 * std::max (1.0, std::abs (truth));

            EXPECT_LT (std::abs (evaluated - truth), tolerance) << "x = " << x;
            EXPECT_LT (std::abs (overGrid[i] - truth), tolerance) << "grid x = " << x;
            EXPECT_LT (std::abs (dftAt (left, x) - truth), tolerance) << "left lane x = " << x;
            // Adding half the truth should leave nothing, since the right lane carries -0.5 times
            // the response.
            EXPECT_LT (std::abs (dftAt (right, x) + 0.5 * truth), tolerance) << "right lane x = " << x;
        }
    }
}

TEST (FrequencyResponse, FrequenciesAtOrAboveHalfTheRateUseThePhasorMinusOne)
{
    // The first value is exactly half the rate, the next two lie above it, and the last is 1 Hz
    // below and must keep a phasor of its own.
    const double hertz[] = { 24000.0, 30000.0, 1.0e9, 23999.0 };
    FrequencyGrid grid;
    grid.build (hertz, 4, 48000.0);
    ASSERT_EQ (grid.size(), 4);

    EXPECT_NEAR (grid[0].real(), -1.0, 1e-15);
    EXPECT_NEAR (grid[0].imag(), 0.0, 1e-15);
    // Exact equality, as the frequencies above the limit must land on the very same point. Without
    // the limit, 30000 Hz would wrap round to the angle of a different frequency.
    EXPECT_EQ (grid[1], grid[0]);
    EXPECT_EQ (grid[2], grid[0]);
    EXPECT_NE (grid[3], grid[0]);

    const auto section = designHighShelf (0.1, 0.7, 2.0);
    std::vector<Complex> out;
    responseOver (section, grid, out);
    // The entry for 1 GHz must equal the response at half the rate to the last bit.
    EXPECT_EQ (out[2], responseAt (section, 0.5));
}

TEST (FrequencyResponse, IdentitySectionsAndEmptyCascadesAreExactlyOne)
{
    const auto grid = testGrid();
    // Starts with one stale value, so the call has to resize the vector to the grid and overwrite
    // what was there.
    std::vector<Complex> out { Complex (5.0, 5.0) };

    responseOver (BiquadSection<StereoFrame> {}, grid, out);
    ASSERT_EQ (out.size(), testFrequencies.size());

    for (const auto& value : out)
        EXPECT_EQ (value, Complex (1.0, 0.0));

    // The cast gives the null pointer a section type, so that the call can pick the form taking a
    // pointer and a count. With a count of 0 there is no section to read.
    responseOver (static_cast<const BiquadSection<MonoFrame>*> (nullptr), 0, grid, out);

    for (const auto& value : out)
        EXPECT_EQ (value, Complex (1.0, 0.0));
}

TEST (FrequencyResponse, StateNeverAffectsTheResponse)
{
    auto stereo = BiquadSection<StereoFrame> {};
    stereo.copyCoefficientsFrom (designLowPass2 (0.1, 0.7));
    // Leaves nonzero histories in the section. The response depends on coefficients alone, so it
    // must equal that of a new design exactly.
    stereo.processSample (StereoFrame { 1.0, -3.0 });
    EXPECT_EQ (responseAt (stereo, 0.1), responseAt (designLowPass2 (0.1, 0.7), 0.1));
}

TEST (FrequencyResponse, RescaledGridsMultiplyEveryAngle)
{
    const auto grid = testGrid();
    // Doubling every angle squares each phasor. The point at half the rate turns a full circle and
    // arrives at 1, so rescaling does not apply the limit at half the rate again.
    const auto doubled = grid.rescaled (2.0);
    ASSERT_EQ (doubled.size(), grid.size());

    const auto section = designLowPass2 (0.05, 0.7);
    std::vector<Complex> out;
    responseOver (section, doubled, out);

    for (int k = 0; k < grid.size(); ++k)
    {
        const double x = testFrequencies[(size_t) k];
        EXPECT_NEAR (std::abs (doubled[k]), std::abs (grid[k]), 1e-15);
        // Takes the angle of the quotient, not the difference of two angles. At x = 0.25 the
        // doubled phasor is close to -1, where rounding can flip the angle between pi and -pi.
        EXPECT_NEAR (std::arg (doubled[k] / phasorAt (2.0 * x)), 0.0, 1e-12) << x;
        EXPECT_LT (std::abs (out[(size_t) k] - responseAt (section, 2.0 * x)), 1e-9) << x;
    }

    // Index 4 is the test frequency 0.1, which halves to 0.05.
    const auto halved = grid.rescaled (0.5);
    EXPECT_NEAR (std::arg (halved[4] / phasorAt (0.05)), 0.0, 1e-12);
}

TEST (FrequencyResponse, VanishingBiquadDenominatorsUseTheDerivativeQuotient)
{
    // (1 - z)(1 + z/2) / ((1 - z)(1 - z/2)) with z = z^-1: the cancelled factor vanishes at DC,
    // where the response is the limit 3.
    BiquadSection<MonoFrame> section;
    // Multiplied out, the numerator is 1 - 0.5 z - 0.5 z^2 and the denominator 1 - 1.5 z + 0.5
    // z^2. A1 and A2 have the opposite signs because feedback is added.
    section.b0 = 1.0;
    section.b1 = -0.5;
    section.b2 = -0.5;
    section.A1 = 1.5;
    section.A2 = -0.5;

    // At z = 1 both polynomials are 0. Their derivatives there are -0.5 - 1 = -1.5 and -1.5 + 1 =
    // -0.5, and the quotient is 3.
    EXPECT_EQ (responseAt (section, 0.0), Complex (3.0, 0.0));

    const double dc = 0.0;
    FrequencyGrid grid;
    // The same limit must come out of the grid version, here with a single point at 0 Hz.
    grid.build (&dc, 1, 48000.0);
    std::vector<Complex> out;
    responseOver (section, grid, out);
    EXPECT_EQ (out[0], Complex (3.0, 0.0));

    // Just off DC the ordinary division applies and must join up with the limit. The true value
    // differs from 3 by about 0.0025 here, well inside the tolerance.
    EXPECT_NEAR (std::abs (responseAt (section, 1e-4) - Complex (3.0, 0.0)), 0.0, 1e-2);
}

TEST (FrequencyResponse, VanishingFirstAndThirdOrderDenominatorsGiveNaN)
{
    FirstOrderSection<MonoFrame> first;
    // Makes the denominator 1 - A1 exactly 0 at DC, while a new first-order section has b0 = 1, so
    // there is no finite limit to return.
    first.A1 = 1.0;
    const auto atDc = responseAt (first, 0.0);
    EXPECT_TRUE (std::isnan (atDc.real()) && std::isnan (atDc.imag()));

    ThirdOrderSection<MonoFrame> third;
    // The numerator is made nonzero, so that the vanishing denominator 1 - A3 is what decides the
    // result.
    third.b0 = 1.0;
    third.A3 = 1.0;
    const auto thirdAtDc = responseAt (third, 0.0);
    EXPECT_TRUE (std::isnan (thirdAtDc.real()) && std::isnan (thirdAtDc.imag()));
}

TEST (FrequencyResponse, ScaledDivision)
{
    // By hand: (1 + 2j)(3 - 4j) = 11 + 2j, divided by 3^2 + 4^2 = 25.
    const Complex quotient = divideComplex ({ 1.0, 2.0 }, { 3.0, 4.0 });
    EXPECT_NEAR (quotient.real(), 11.0 / 25.0, 1e-16);
    EXPECT_NEAR (quotient.imag(), 2.0 / 25.0, 1e-16);

    const Complex steep = divideComplex ({ 1.0, 2.0 }, { 0.5, -4.0 });
    const Complex expected = Complex (1.0, 2.0) / Complex (0.5, -4.0);
    EXPECT_NEAR (steep.real(), expected.real(), 1e-16);
    EXPECT_NEAR (steep.imag(), expected.imag(), 1e-16);

    // Squaring 1e300 overflows to infinity, so the textbook formula would end in infinity over
    // infinity. Scaling first keeps the parts in range and gives exactly 1.
    EXPECT_EQ (divideComplex ({ 1e300, 1e300 }, { 1e300, 1e300 }), Complex (1.0, 0.0));

    const double nan = std::numeric_limits<double>::quiet_NaN();

    // A zero divisor, or NaN in either part, must make both parts of the quotient NaN, so a caller
    // can detect the failure from either one.
    for (const Complex divisor : { Complex (0.0, 0.0), Complex (nan, 1.0), Complex (1.0, nan) })
    {
        const auto q = divideComplex ({ 1.0, 1.0 }, divisor);
        EXPECT_TRUE (std::isnan (q.real()) && std::isnan (q.imag()));
    }
}

TEST (FrequencyResponse, MultiplyResponsesPointByPoint)
{
    std::vector<Complex> out { { 1.0, 1.0 }, { 2.0, 0.0 }, { 0.0, 3.0 } };
    // The factors are one shorter than the responses. The first product is (1 + j) * j = -1 + j,
    // and the third response has no partner and must stay as it is.
    multiplyResponses (out, { { 0.0, 1.0 }, { 0.5, 0.0 } });
    EXPECT_EQ (out[0], Complex (-1.0, 1.0));
    EXPECT_EQ (out[1], Complex (1.0, 0.0));
    EXPECT_EQ (out[2], Complex (0.0, 3.0));
}
