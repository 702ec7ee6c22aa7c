/*
 * Checks the search that fits a high-pass and a low-pass roll-off to a band curve, and the usable
 * frequency range derived from it. Synthetic curves with known cutoffs and slopes go into
 * fitCutFilters, and the fitted frequencies and slope indices are compared with values worked out
 * from the search grid. A fitted frequency is not the search position itself but lies 3 dB down
 * the fitted slope, so the tests apply or undo that shift before comparing. The tests share no
 * mutable state and can run in any order.
 */
#include "smartops/solver/CutFilterFit.h"
#include "smartops/solver/CurveShape.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <cmath>

using namespace smartopsTest;

namespace
{
// Turns octaves into the log10 units of the search: one octave is about 0.301.
const double logOfTwo = std::log10 (2.0);
// One search step in log10 frequency, about 0.0281, which multiplies a frequency by about 1.067.
const double gridStep = (std::log10 (40000.0) - std::log10 (10.0)) / 128.0;

// Flat at 0 dB between the cut filters, falling by its slope (dB/oct) beyond each cutoff (Hz).
Curve rollOffCurve (double highPassCutoff, double highPassSlope, double lowPassCutoff, double lowPassSlope)
{
    Curve curve;

    for (const double f : bandFrequencies())
    {
        double level = 0.0;

        // With a cutoff of 100 Hz and 24 dB/oct, 50 Hz is one octave below and gets -24 dB.
        if (f < highPassCutoff)
            level -= highPassSlope * std::log2 (highPassCutoff / f);

        if (f > lowPassCutoff)
            level -= lowPassSlope * std::log2 (f / lowPassCutoff);

        curve.push_back ({ f, level });
    }

    return curve;
}

bool sameFit (const CutFilterFit& a, const CutFilterFit& b)
{
    // Exact comparison is intended: the tests using it expect identical results, not merely close
    // ones.
    return a.highPassFrequency == b.highPassFrequency && a.highPassSlope == b.highPassSlope
           && a.lowPassFrequency == b.lowPassFrequency && a.lowPassSlope == b.lowPassSlope;
}

// Whether x lies on the search grid through start, or on a bound of the range.
bool isSearchPosition (double x, double start, double low, double high)
{
    // The bounds need their own check because they need not fall on the grid: from 20 Hz down to
    // 10 Hz is about 10.7 steps.
    if (std::abs (x - low) < 1e-12 || std::abs (x - high) < 1e-12)
        return true;

    const double steps = (x - start) / gridStep;
    return x > low && x < high && std::abs (steps - std::round (steps)) < 1e-9;
}
} // namespace

TEST (CutFilterFit, SlopeTableAndNames)
{
    const double slopes[] = { 6, 12, 18, 24, 48, 72, 96 };
    const char* const names[] = { "6dB/oct", "12dB/oct", "18dB/oct", "24dB/oct", "48dB/oct", "72dB/oct", "96dB/oct" };

    // The tables above must hold at least cutSlopeCount entries, or this loop reads past their
    // ends.
    for (int k = 0; k < cutSlopeCount; ++k)
    {
        EXPECT_EQ (cutSlopeDbPerOctave (k), slopes[k]);
        EXPECT_STREQ (cutSlopeName (k), names[k]);
    }
}

TEST (CutFilterFit, ErrorOfTheRollOffModelByHand)
{
    // The error is a sum of squares, not a mean. The 30 dB at 1000 Hz would add 900 if the
    // high-pass counted it. For the low-pass, the point at the 8000 Hz cutoff stays out of the
    // pass band mean but is still judged against it: (0 - 2)² gives the 4, and (-13 + 10)² the 9.
    const std::vector<LogLevelPoint> points { { std::log10 (50.0), -10.0 },   { std::log10 (200.0), 1.0 },
                                              { std::log10 (400.0), -1.0 },   { std::log10 (1000.0), 30.0 },
                                              { std::log10 (5000.0), 2.0 },   { std::log10 (8000.0), 0.0 },
                                              { std::log10 (16000.0), -13.0 } };

    // High-pass at 100 Hz, 12 dB/oct: the pass band mean (200 and 400 Hz) is 0; 50 Hz lies an
    // octave below, where the model says -12; 1000 Hz and above are not the high-pass's.
    EXPECT_NEAR (cutFilterFitError (std::log10 (100.0), 12.0, CutSide::highPass, points), 4.0 + 1.0 + 1.0, 1e-9);

    // Low-pass at 8000 Hz, 12 dB/oct: the pass band (4000 Hz to the cutoff) holds 5000 Hz, mean
    // 2; the model is -10 an octave above; points below 4000 Hz are not the low-pass's.
    EXPECT_NEAR (cutFilterFitError (std::log10 (8000.0), 12.0, CutSide::lowPass, points), 0.0 + 4.0 + 9.0, 1e-9);

    // No point in the pass band: the model's level is 0.
    EXPECT_NEAR (cutFilterFitError (std::log10 (100.0), 6.0, CutSide::highPass, { { std::log10 (50.0), -6.0 } }), 0.0,
                 1e-9);
}

TEST (CutFilterFit, ACurveBelowMinus60DecibelsKeepsTheStartResults)
{
    Curve quiet;

    for (const double f : bandFrequencies())
        quiet.push_back ({ f, -61.0 });

    for (const bool extended : { false, true })
    {
        const auto fit = fitCutFilters (quiet, extended);
        // A search result at 20 Hz with 6 dB/oct would be reported as about 14.1 Hz, so exactly 10
        // Hz shows that the default was kept.
        EXPECT_EQ (fit.highPassFrequency, 10.0);
        EXPECT_EQ (fit.highPassSlope, 0);
        EXPECT_EQ (fit.lowPassFrequency, 40000.0);
        EXPECT_EQ (fit.lowPassSlope, 0);
    }

    EXPECT_TRUE (sameFit (fitCutFilters ({}, false), CutFilterFit {}));
}

TEST (CutFilterFit, SilentPointsAppendedAtTheTopChangeNothing)
{
    const auto curve = rollOffCurve (60.0, 12.0, 12000.0, 18.0);
    auto extended = curve;

    // These lie above the 40000 Hz search limit and below -60 dB, and they keep the frequencies
    // ascending.
    for (const double f : { 50000.0, 60000.0, 80000.0 })
        extended.push_back ({ f, -75.0 });

    for (const bool steep : { false, true })
        EXPECT_TRUE (sameFit (fitCutFilters (curve, steep), fitCutFilters (extended, steep)));
}

TEST (CutFilterFit, TheResultLiesThreeOverSlopeOctavesOutsideASearchPosition)
{
    // The last curve has both cutoffs outside the search ranges, 10 to 250 Hz and 6000 to 40000
    // Hz.
    const Curve curves[] = { rollOffCurve (60.0, 12.0, 12000.0, 18.0), rollOffCurve (25.0, 6.0, 18000.0, 96.0),
                             rollOffCurve (100.0, 24.0, 30000.0, 12.0), rollOffCurve (5.0, 6.0, 50000.0, 6.0) };

    for (const auto& curve : curves)
    {
        for (const bool extended : { false, true })
        {
            const auto fit = fitCutFilters (curve, extended);
            // A slope of s dB/oct falls 3 dB in 3/s octaves: at 12 dB/oct a quarter octave, about
            // 0.075 in log10. The high-pass result lies below its search position, so the shift is
            // added back; the low-pass one lies above, so it is subtracted.
            const double highPassShift = logOfTwo * 3.0 / cutSlopeDbPerOctave (fit.highPassSlope);
            const double lowPassShift = logOfTwo * 3.0 / cutSlopeDbPerOctave (fit.lowPassSlope);

            EXPECT_TRUE (isSearchPosition (std::log10 (fit.highPassFrequency) + highPassShift, std::log10 (20.0),
                                           std::log10 (10.0), std::log10 (250.0)));
            EXPECT_TRUE (isSearchPosition (std::log10 (fit.lowPassFrequency) - lowPassShift, std::log10 (20000.0),
                                           std::log10 (6000.0), std::log10 (40000.0)));
            // Slopes are table indices: 0 to 3 cover 6 to 24 dB/oct, and the extended search may
            // go on to 6, which is 96 dB/oct.
            EXPECT_LT (fit.highPassSlope, extended ? 7 : 4);
            EXPECT_LT (fit.lowPassSlope, extended ? 7 : 4);
        }
    }
}

TEST (CutFilterFit, FindsARollOffThatTheModelDescribesExactly)
{
    // Cutoffs on the search grid, a few steps from the starts: there the model fits with no error.
    const double highPassCutoff = std::pow (10.0, std::log10 (20.0) + 3.0 * gridStep);
    // The cutoffs come to about 24.3 Hz and 17.6 kHz.
    const double lowPassCutoff = std::pow (10.0, std::log10 (20000.0) - 2.0 * gridStep);
    const auto fit = fitCutFilters (rollOffCurve (highPassCutoff, 12.0, lowPassCutoff, 18.0), false);

    EXPECT_EQ (fit.highPassSlope, 1);
    // The 3 dB shift takes 24.3 Hz down to about 20.4 Hz.
    EXPECT_NEAR (fit.highPassFrequency, highPassCutoff * std::pow (2.0, -3.0 / 12.0), 1e-9 * highPassCutoff);
    EXPECT_EQ (fit.lowPassSlope, 2);
    EXPECT_NEAR (fit.lowPassFrequency, lowPassCutoff * std::pow (2.0, 3.0 / 18.0), 1e-9 * lowPassCutoff);
}

TEST (CutFilterFit, TheGreedySearchCanStopInALocalMinimumNearItsStart)
{
    // A 24 dB/oct roll-off at 100 Hz: the descent from 20 Hz stops near 21 Hz, well below it.
    const auto fit = fitCutFilters (rollOffCurve (100.0, 24.0, 1e9, 0.0), false);

    EXPECT_EQ (fit.highPassSlope, 3);
    // Multiplying undoes the shift. One grid step above 20 Hz is 21.34 Hz, and the tolerance
    // excludes both 20 Hz and the second step at about 22.8 Hz.
    EXPECT_NEAR (fit.highPassFrequency * std::pow (2.0, 3.0 / 24.0), 21.3, 0.5);
}

TEST (CutFilterFit, PointsWithoutALogarithmAreLeftOut)
{
    const auto curve = rollOffCurve (60.0, 12.0, 12000.0, 18.0);
    auto withZero = curve;
    // The logarithm of 0 Hz is minus infinity; putting the point first keeps the frequencies
    // ascending.
    withZero.insert (withZero.begin(), { 0.0, -100.0 });

    const auto fit = fitCutFilters (withZero, true);
    EXPECT_TRUE (sameFit (fit, fitCutFilters (curve, true)));
    // Equal infinities would pass sameFit, so finiteness is checked separately.
    EXPECT_TRUE (std::isfinite (fit.highPassFrequency) && std::isfinite (fit.lowPassFrequency));
}

TEST (CutFilterFit, UsableRangeOfRecordsIsTheNarrowerOfBothCurves)
{
    const auto learned = rollOffCurve (60.0, 12.0, 30000.0, 6.0);
    const auto reference = rollOffCurve (25.0, 6.0, 12000.0, 18.0);
    BandRecords records;

    // Pairing by index works because both curves are built from the same band frequencies.
    for (size_t k = 0; k < learned.size(); ++k)
        records.push_back ({ learned[k].frequency, learned[k].level, 0.0, 0.0, reference[k].level, 0.0, 0.0 });

    const auto learnedRange = usableRangeOfCurve (learned);
    const auto referenceRange = usableRangeOfCurve (reference);
    const auto range = usableRangeOfRecords (records);

    // The range must match the fit without the extended slopes, hence false here.
    const auto learnedFit = fitCutFilters (learned, false);
    EXPECT_EQ (learnedRange.low, learnedFit.highPassFrequency);
    EXPECT_EQ (learnedRange.high, learnedFit.lowPassFrequency);

    EXPECT_EQ (range.low, std::max (learnedRange.low, referenceRange.low));
    EXPECT_EQ (range.high, std::min (learnedRange.high, referenceRange.high));
    // If the two curves had equal limits, the max and min checks above could not tell which curve
    // was used.
    EXPECT_NE (learnedRange.low, referenceRange.low);
    EXPECT_NE (learnedRange.high, referenceRange.high);
}
