/*
 * Pins down the gain curve used above the threshold: compression, expansion and the limiter that
 * stands for an infinite ratio. The scalar tests check gain() against decibel points, the 12 dB
 * limit, the rounding of ratios to table rows, and smoothness and direction along each row. Two
 * more check that inputForGain undoes the curve. The block tests then use gain() as their
 * reference and require exact equality, so a scalar failure should be settled before a block
 * failure is read.
 */
#include "dsp/dynamics/GainComputer.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/CurveGainsWide.h"
#include "dsp/dynamics/RatioCurveTable.h"
#include "tests/dsp/dynamics/CurveTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
double gainDecibelsAt (const GainComputer& curve, double levelDecibels, double inverseThreshold = 1.0)
{
    // The division undoes the curve's multiplication by the inverse threshold, so one expected
    // value serves several thresholds: +6 dB at 0.125 is passed in as about 15.96 and is seen as
    // 1.995.
    return gainToDecibels (curve.gain (decibelsToGain (levelDecibels) / inverseThreshold, inverseThreshold));
}

// Reaches the constructor together with the infinite flag, so it must not be used as a ratio
// without that flag.
constexpr double infinite = -1.0;

std::vector<double> levelsOnEveryPiece (const GainComputer& curve)
{
    // The end of the polynomial's range is read from the curve's own table row, because it differs
    // from the curve's named joins and is a place where the evaluation changes. The sweep ends at
    // 30 dB, where ratio 2 has already reached its limit.
    return curvetest::levelsOnEveryPiece (
        { curve.kneeEnd, curve.limitStart, curve.limitEnd, ratioCurveTable[curve.row][ratioCurveRangeEndColumn] },
        -60.0, 30.0);
}

using MonoGains = std::function<void (const GainComputer&, const double*, int, double, double*)>;
using StereoGains = std::function<void (const GainComputer&, const StereoFrame*, int, double, StereoFrame*)>;

struct BlockPath
{
    std::string name;
    // There is no result to check: unlike a form that may decline, these have to fill the block
    // for whatever curve they are given.
    MonoGains mono;
    StereoGains stereo;
};

// The block form as the detectors call it (the widest vector code this processor runs, the
// baseline where it runs none or KZV_FORCE_SSE2 forces it), and each width's vector code itself
// wherever the processor has it.
std::vector<BlockPath> blockPaths()
{
    std::vector<BlockPath> paths { { "gainBlock",
                                     [] (const GainComputer& curve, const double* levels, int count, double t,
                                         double* gains) { curve.gainBlock (levels, count, t, gains); },
                                     [] (const GainComputer& curve, const StereoFrame* levels, int count, double t,
                                         StereoFrame* gains) { curve.gainBlock (levels, count, t, gains); } } };

    const struct
    {
        const char* name;
        bool runs;
        // Refers to the namespace-scope object, so the lambdas that capture it outlive this array
        // without dangling.
        const WideCurveGains& form;
    } wide[] { { "avx2", kzv::dsp::processorHasAvx2Fma(), curveGainsAvx2 },
               { "avx512", kzv::dsp::processorHasAvx512(), curveGainsAvx512 } };

    // Unsupported widths are left out, since merely calling them would fault on this processor. On
    // such a machine the tests still run with gainBlock alone.
    for (const auto& w : wide)
        if (w.runs)
            paths.push_back (
                { w.name,
                  [&form = w.form] (const GainComputer& curve, const double* levels, int count, double t,
                                    double* gains) { form.aboveThreshold (curve, levels, count, t, gains); },
                  [&form = w.form] (const GainComputer& curve, const StereoFrame* levels, int count, double t,
                                    StereoFrame* gains) { form.aboveThreshold (curve, levels, count, t, gains); } });

    return paths;
}
} // namespace

TEST (GainComputer, PublishedCurvePoints)
{
    // The polynomial rows carry up to 0.75 % of error, so points on them get 0.07 dB.
    const struct
    {
        double ratio; // `infinite` for an infinite ratio
        double levelDecibels;
        double expectedDecibels;
        // An error of 0.75 % is 0.065 dB, hence 0.07. The limiter's points below its knee get 0
        // because the gain there must be exactly 1, and a fully limited point needs only rounding.
        double tolerance;
    } cases[] = {
        { 2.0, -24.0, 0.0, 0.005 },      { 2.0, 0.0, -0.54, 0.07 },     { 2.0, 6.0, -2.99, 0.07 },
        { 2.0, 12.0, -5.99, 0.07 },      { 0.5, 0.0, 1.20, 0.07 },      { 0.5, 6.0, 6.00, 0.07 },
        { 0.5, 23.5, 12.0, 0.07 },       { infinite, -10.0, 0.0, 0.0 }, { infinite, -3.01, 0.0, 0.0 },
        { infinite, 0.0, -0.49, 0.005 }, { 10.0, 40.0, -12.0, 1e-9 },   { 10.9, -30.0, 0.0, 0.005 },
    };

    // Beyond the knee the gain in decibels is (1 / R - 1) times the level: ratio 2 at 12 dB gives
    // about -6 dB, and ratio 0.5 at 6 dB gives +6 dB. Ratio 10 at 40 dB would give -36 dB but is
    // held at -12 dB.
    for (auto& c : cases)
    {
        const GainComputer curve (c.ratio, c.ratio == infinite);

        for (double inverseThreshold : { 1.0, 10.0, 0.125 })
            EXPECT_NEAR (gainDecibelsAt (curve, c.levelDecibels, inverseThreshold), c.expectedDecibels, c.tolerance)
                << "ratio " << c.ratio << " at " << c.levelDecibels << " dB, inverse threshold " << inverseThreshold;
    }
}

TEST (GainComputer, GainChangeIsLimitedToTwelveDecibels)
{
    const GainComputer compressor (2.0, false);
    const GainComputer expander (0.5, false);

    for (double db = 30.0; db <= 120.0; db += 0.5)
    {
        // Equality is exact, so the limited region has to return a constant and not a value that
        // merely approaches it.
        EXPECT_EQ (compressor.gain (decibelsToGain (db), 1.0), decibelsToGain (-12.0)) << db;
        EXPECT_EQ (expander.gain (decibelsToGain (db), 1.0), decibelsToGain (12.0)) << db;
    }

    // The plain power law for ratio 2 would meet -12 dB at a level of 24 dB. The limit is eased in
    // past that point and ends between 28 and 30 dB, which is why the loop above can start at 30.
    EXPECT_GT (compressor.limitEnd, decibelsToGain (28.0));
    EXPECT_LT (compressor.limitEnd, decibelsToGain (30.0));
}

TEST (GainComputer, LimiterHoldsTheOutputAtTheThreshold)
{
    const GainComputer limiter (1.0, true);
    // The knee is symmetrical about 1 in linear level: it starts at -3 dB, or 0.708, and ends at
    // 1.292, which is 2.23 dB.
    const double kneeEnd = 2.0 - decibelsToGain (-3.0);
    EXPECT_NEAR (gainToDecibels (kneeEnd), 2.23, 0.005);

    // Past the knee the gain is 1 / a, so level times gain returns to 1 with no more than rounding
    // error.
    for (double a = kneeEnd; a < 1000.0; a *= 1.1)
        EXPECT_NEAR (a * limiter.gain (a, 1.0), 1.0, 1e-15) << a;

    // Inside the knee the output is still below the threshold and rising.
    double previousOutput = 0.0;

    for (double a = decibelsToGain (-3.0); a < kneeEnd; a += 0.001)
    {
        const double output = a * limiter.gain (a, 1.0);
        EXPECT_LT (output, 1.0);
        // A gain that fell faster than 1 / a would make a louder input come out quieter, so the
        // output is checked rather than the gain.
        EXPECT_GE (output, previousOutput);
        previousOutput = output;
    }
}

TEST (GainComputer, RatioOneIsUnityEverywhere)
{
    const GainComputer curve (1.0, false);
    // Row r stands for the ratio r / 10 + 0.5, so ratio 1 is row 5. Its limit joins sit at 1000,
    // which is 60 dB and the top of the sweep, so no limiting enters.
    EXPECT_EQ (curve.row, 5);
    EXPECT_EQ (curve.limitStart, 1000.0);
    EXPECT_EQ (curve.limitEnd, 1000.0);

    for (double level : curvetest::levelSweep (0.25))
        EXPECT_NEAR (curve.gain (level, 1.0), 1.0, 1e-9) << level;
}

TEST (GainComputer, RatiosAreQuantisedToTableRows)
{
    const struct
    {
        double ratio;
        // Expected rows follow (ratio - 0.5) * 10 rounded and held between 0 and 104: 2.04 gives
        // 15.4 and row 15, while 10.85 gives 103.5 and row 104. A NaN has to end up on a valid row
        // too, here row 0, because the row indexes the table.
        int row;
    } cases[] = { { 0.1, 0 },     { 0.5, 0 },     { 0.54, 0 },   { 0.55, 1 },         { 0.94, 4 },
                  { 0.95, 5 },    { 1.0, 5 },     { 2.0, 15 },   { 2.04, 15 },        { 10.0, 95 },
                  { 10.84, 103 }, { 10.85, 104 }, { 50.0, 104 }, { std::nan (""), 0 } };

    for (auto& c : cases)
    {
        const GainComputer curve (c.ratio, false);
        EXPECT_EQ (curve.row, c.row) << c.ratio;
        // The curve keeps the ratio of its row and not the one asked for: 2.04 is stored as the
        // inverse of 2.0. Two reciprocals are involved, so a few units in the last place are
        // allowed.
        EXPECT_DOUBLE_EQ (1.0 / curve.inverseRatio, c.row / 10.0 + 0.5) << c.ratio;
    }
}

TEST (GainComputer, EveryRowIsSmoothAtItsJoins)
{
    for (int row = 0; row < ratioCurveRowCount; ++row)
    {
        // Asks for the exact ratio of the row, which keeps it clear of the half-way points where
        // rounding could choose a neighbour.
        const GainComputer curve (row / 10.0 + 0.5, false);
        const auto gain = [&] (double a) { return curve.gain (a, 1.0); };
        double joins[] = { curve.kneeEnd, curve.limitStart, curve.limitEnd,
                           ratioCurveTable[row][ratioCurveRangeEndColumn] };

        for (double join : joins)
        {
            // Ratio 1 places its limit joins at 1000, where there is no change of piece worth
            // checking.
            if (join >= 1000.0)
                continue;

            // The default absolute step is used here; these joins are not tiny fractions of the
            // threshold, so the step need not scale with them.
            const auto check = curvetest::checkJoin (gain, join);
            EXPECT_LT (check.valueJump, 1e-5) << "row " << row << " at " << join;
            EXPECT_LT (check.slopeJump, 1e-3) << "row " << row << " at " << join;
        }
    }

    const GainComputer limiter (1.0, true);
    const auto gain = [&] (double a) { return limiter.gain (a, 1.0); };

    for (double join : { limiter.limitStart, limiter.limitEnd })
    {
        const auto check = curvetest::checkJoin (gain, join);
        EXPECT_LT (check.valueJump, 1e-5) << join;
        EXPECT_LT (check.slopeJump, 1e-3) << join;
    }
}

TEST (GainComputer, CompressionNeverRaisesAndExpansionNeverLowersTheGain)
{
    const auto levels = curvetest::levelSweep();

    for (int row = 0; row < ratioCurveRowCount; ++row)
    {
        const GainComputer curve (row / 10.0 + 0.5, false);
        // Compression has an inverse ratio below 1 and its gain may only fall. Ratio 1 counts as
        // rising, which its nearly constant gain satisfies within the tolerance.
        const double direction = curve.inverseRatio < 1.0 ? -1.0 : 1.0;
        double previous = curve.gain (0.0, 1.0);
        // Silence must give exactly unity, in expansion as well as compression.
        EXPECT_EQ (previous, 1.0);

        for (double level : levels)
        {
            const double g = curve.gain (level, 1.0);
            ASSERT_GE (direction * (g - previous), -1e-9) << "row " << row << " at " << level;
            previous = g;
        }
    }
}

TEST (GainComputer, InputForGainInvertsTheKneeExactly)
{
    for (int row = 0; row < ratioCurveRowCount; ++row)
    {
        // Row 5 is ratio 1, whose gain is flat at unity: its targets would all coincide, and no
        // single level could be recovered from them.
        if (row == 5)
            continue;

        const GainComputer curve (row / 10.0 + 0.5, false);
        const double kneeEndGain = curve.kneeGain (curve.kneeEnd);

        for (int i = 1; i < 50; ++i)
        {
            // Moves from just beside unity to just short of the gain at the knee's end, and works
            // in both directions. If that gain were 0.9, i = 25 would ask for 0.95.
            const double target = 1.0 + (kneeEndGain - 1.0) * i / 50.0;
            const double a = curve.inputForGain (target);
            ASSERT_GT (a, 0.0) << "row " << row;
            ASSERT_LT (a, curve.kneeEnd) << "row " << row;
            // Going back through gain() proves the inverse without needing to know the knee's
            // formula.
            EXPECT_NEAR (curve.gain (a, 1.0), target, 1e-13) << "row " << row << " gain " << target;
        }

        // Unity is the knee's lower end, so the inverse has to return silence there and not some
        // small positive level.
        EXPECT_EQ (curve.inputForGain (1.0), 0.0) << row;
        EXPECT_NEAR (curve.inputForGain (kneeEndGain), curve.kneeEnd, 1e-9) << row;
    }
}

TEST (GainComputer, InputForGainFollowsThePowerLawBeyondTheKnee)
{
    const GainComputer compressor (2.0, false);

    // -0.1 dB lies inside the knee, well below the threshold.
    const double small = decibelsToGain (-0.1);
    const double a = compressor.inputForGain (small);
    EXPECT_NEAR (compressor.gain (a, 1.0), small, 1e-14);
    EXPECT_LT (a, 1.0);

    // With ratio 2 the gain is a^(-1/2), so the level is g^(-2): -3 dB needs +6 dB. The inverse
    // follows the power law even past the limit, and -20 dB answers +40 dB although gain() never
    // goes below -12 dB.
    for (double db : { -3.0, -6.0, -20.0 })
        EXPECT_NEAR (compressor.inputForGain (decibelsToGain (db)), decibelsToGain (-2.0 * db), 1e-9) << db;

    const GainComputer expander (0.5, false);
    // For ratio 0.5 the gain equals the level, so the inverse returns its argument.
    EXPECT_NEAR (expander.inputForGain (decibelsToGain (6.0)), decibelsToGain (6.0), 1e-12);

    const GainComputer limiter (1.0, true);
    // The limiter's gain is 1 / a, so a gain of 0.25 belongs to a level of 4.
    EXPECT_DOUBLE_EQ (limiter.inputForGain (0.25), 4.0);
}

TEST (GainComputer, StereoBlockGivesEachLaneItsOwnGain)
{
    // Level pairs on every piece, on the same piece and apart, beyond the polynomial's range,
    // and not numbers.
    std::vector<double> levels { 0.0, std::nan (""), HUGE_VAL, 1e300 };

    // Covers -60 dB to just under +60 dB in steps of 0.7 dB.
    for (int i = -600; i <= 600; i += 7)
        levels.push_back (std::pow (10.0, i / 200.0));

    for (double ratio : { 0.5, 0.94, 1.0, 2.0, 4.0, 10.9 })
        for (bool infiniteRatio : { false, true })
        {
            const GainComputer curve (ratio, infiniteRatio);

            for (size_t k = 0; k + 1 < levels.size(); ++k)
            {
                // The first pair keeps both lanes on one piece; the second takes its partner from
                // the other end of the list, so silence meets the loudest level. This is also how
                // the last level, which the loop stops short of, gets tested.
                const StereoFrame pairs[2] { { levels[k], levels[k] }, { levels[k], levels[levels.size() - 1 - k] } };
                StereoFrame gains[2];
                curve.gainBlock (pairs, 2, 0.7, gains);

                for (int j = 0; j < 2; ++j)
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        // The same inverse threshold must be used on both sides, as the comparison
                        // allows no rounding difference.
                        const double expected = curve.gain (pairs[j][lane], 0.7);

                        if (std::isnan (expected))
                            EXPECT_TRUE (std::isnan (gains[j][lane]));
                        else
                            EXPECT_EQ (gains[j][lane], expected) << ratio << " " << pairs[j][lane];
                    }
            }
        }
}

// Every block path gives each lane exactly what gain() gives it, for every ratio row, the limiter
// and ratio 1, at levels on every piece and on the joins, in blocks of 0 to 9 frames starting
// anywhere (so that the vector code's full and partial groups of lanes both meet every piece
// and mixtures of pieces), and writes nothing past the block.
TEST (GainComputer, BlockGainsAreTheCurveLaneByLane)
{
    constexpr double untouched = -7.0;
    std::vector<GainComputer> curves;

    // Ratio 1 needs no separate entry because it is row 5; only the limiter has to be added.
    for (int row = 0; row < ratioCurveRowCount; ++row)
        curves.emplace_back (row / 10.0 + 0.5, false);

    curves.emplace_back (1.0, true);

    for (const auto& path : blockPaths())
        for (const auto& curve : curves)
        {
            const auto levels = levelsOnEveryPiece (curve);
            const int total = (int) levels.size();
            std::vector<StereoFrame> pairs ((size_t) total);

            // Mirrors the levels into the second lane, so that both lanes see the full list while
            // neighbouring lanes mostly need different pieces.
            for (int i = 0; i < total; ++i)
                pairs[(size_t) i] = StereoFrame { levels[(size_t) i], levels[(size_t) (total - 1 - i)] };

            // With 1.0 the levels placed on the joins hit them exactly. With 0.7 the product is
            // rounded first, and the vector code has to round it just as gain() does.
            for (const double inverseThreshold : { 1.0, 0.7 })
                for (int count = 0; count <= 9; ++count)
                    for (int start = 0; start + count <= total; ++start)
                    {
                        const auto where = [&] (int i, int lane) {
                            return path.name + ", ratio " + std::to_string (1.0 / curve.inverseRatio)
                                   + (curve.infinite ? " (infinite)" : "") + ", frame " + std::to_string (i) + " of "
                                   + std::to_string (count) + ", lane " + std::to_string (lane);
                        };

                        // One element more than the longest block, so the guard exists even for 9
                        // frames.
                        double mono[10];
                        StereoFrame stereo[10];
                        std::fill (std::begin (mono), std::end (mono), untouched);
                        std::fill (std::begin (stereo), std::end (stereo), StereoFrame { untouched, untouched });
                        path.mono (curve, levels.data() + start, count, inverseThreshold, mono);
                        path.stereo (curve, pairs.data() + start, count, inverseThreshold, stereo);

                        for (int i = 0; i < count; ++i)
                        {
                            const double level = levels[(size_t) (start + i)];
                            // Compares bits, which also tells +0 from -0; any NaN is accepted
                            // where gain() gives one.
                            ASSERT_TRUE (curvetest::sameGain (mono[i], curve.gain (level, inverseThreshold)))
                                << where (i, 0) << ": " << mono[i] << " at level " << level;

                            for (int lane = 0; lane < 2; ++lane)
                            {
                                const double pairLevel = pairs[(size_t) (start + i)][lane];
                                ASSERT_TRUE (
                                    curvetest::sameGain (stereo[i][lane], curve.gain (pairLevel, inverseThreshold)))
                                    << where (i, lane) << ": " << stereo[i][lane] << " at level " << pairLevel;
                            }
                        }

                        // For an empty block this is element 0, so a call with no frames must not
                        // write at all.
                        ASSERT_EQ (mono[count], untouched) << where (count, 0);
                        ASSERT_EQ (stereo[count][0], untouched) << where (count, 0);
                        ASSERT_EQ (stereo[count][1], untouched) << where (count, 1);
                    }
        }
}
