/*
 * Pins down the gain curve used below the threshold, first in its scalar form and then in its
 * block forms. The scalar tests build curves through makeCurve and check gain() against decibel
 * points, exact unity and zero regions, smooth joins and one-way movement. The block tests lean on
 * that result: one compares gainBlock with gain() within a relative tolerance, the other holds
 * each path from blockPaths() bit for bit to the model in blockGain. Levels are linear and are
 * multiplied by an inverse threshold inside the curve, so joins are expressed relative to the
 * threshold.
 */
#include "dsp/dynamics/BelowThresholdCurve.h"
#include "dsp/core/CpuFeatures.h"
#include "dsp/core/FastMath.h"
#include "dsp/core/LevelMaths.h"
#include "dsp/dynamics/CurveGainsWide.h"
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
// A marker, not a usable ratio: it must be tested for before a ratio is inverted or compared with
// 1, since -1 would otherwise pass for a ratio below 1.
constexpr double infinite = -1.0;

BelowThresholdCurve makeCurve (double ratio, bool floor)
{
    // The constructor takes the inverse ratio, so ratio 2 goes in as 0.5. The infinite case sets
    // the flag instead, so that the marker is never inverted.
    return ratio == infinite ? BelowThresholdCurve (1.0, true, floor) : BelowThresholdCurve (1.0 / ratio, false, floor);
}

double gainDecibelsAt (const BelowThresholdCurve& curve, double levelDecibels, double inverseThreshold = 1.0)
{
    // Dividing by the inverse threshold cancels the multiplication inside the curve, which makes
    // levelDecibels relative to the threshold. At -6 dB and 10 the level passed is about 0.0501,
    // and the curve sees 0.501 again.
    return gainToDecibels (curve.gain (decibelsToGain (levelDecibels) / inverseThreshold, inverseThreshold));
}

// The gain the block form gives a level: gain()'s, except that on the middle piece a power law
// that needs a power takes fastMath's (then floored as gain() floors it).
double blockGain (const BelowThresholdCurve& curve, double level, double inverseThreshold)
{
    const double a = level * inverseThreshold;

    // The range test is written negated so that a NaN, which fails both comparisons, goes to
    // gain() and not to the power. The piece is half open: lowEnd belongs to it and topKneeStart
    // does not.
    if (! curve.powerLawInBlocks || ! (a >= curve.lowEnd && a < curve.topKneeStart))
        return curve.gain (level, inverseThreshold);

    // The gain is a^(R - 1). With ratio 1.5 and a = 0.25 that is 0.25^0.5 = 0.5; with ratio 0.5
    // the exponent is negative and the same level gives 2.
    const double g = fastMath::fastPow (a, curve.ratio - 1.0);
    // Below floorJoin a parabola replaces the power law, and it settles at floorGain as g goes to
    // 0. Results are compared bit for bit, so the order of these operations matters: an
    // algebraically equal form may round differently.
    return g < curve.floorJoin ? g * g * curve.floorQuarterInverse + curve.floorGain : g;
}

std::vector<double> levelsOnEveryPiece (const BelowThresholdCurve& curve)
{
    // The sweep starts well under the low pieces at -40 dB and ends above the top knee, which
    // closes within about 1.3 dB of the threshold.
    return curvetest::levelsOnEveryPiece ({ curve.lowEnd, curve.topKneeStart, curve.topKneeEnd }, -80.0, 6.0);
}

// A block form: false where it does not take the curve.
using MonoGains = std::function<bool (const BelowThresholdCurve&, const double*, int, double, double*)>;
using StereoGains = std::function<bool (const BelowThresholdCurve&, const StereoFrame*, int, double, StereoFrame*)>;

// The name does more than label failures: the lane-by-lane test compares it with "gainBlock" to
// decide whether a path may refuse a curve.
struct BlockPath
{
    std::string name;
    MonoGains mono;
    StereoGains stereo;
};

// The block form as the detectors call it (the widest vector code this processor runs, the
// baseline where it runs none or KZV_FORCE_SSE2 forces it), and each width's vector code itself
// wherever the processor has it.
std::vector<BlockPath> blockPaths()
{
    std::vector<BlockPath> paths {
        { "gainBlock",
          [] (const BelowThresholdCurve& curve, const double* levels, int count, double t, double* gains) {
              // gainBlock reports nothing back, so the wrapper answers true: this path has to
              // handle any curve it is given.
              curve.gainBlock (levels, count, t, gains);
              return true;
          },
          [] (const BelowThresholdCurve& curve, const StereoFrame* levels, int count, double t, StereoFrame* gains) {
              curve.gainBlock (levels, count, t, gains);
              return true;
          } }
    };

    const struct
    {
        const char* name;
        bool runs;
        // Being a reference, this lets the lambdas below bind to the namespace-scope object
        // itself, so they stay valid after this array and the loop variable are gone.
        const WideCurveGains& form;
    } wide[] { { "avx2", kzv::dsp::processorHasAvx2Fma(), curveGainsAvx2 },
               { "avx512", kzv::dsp::processorHasAvx512(), curveGainsAvx512 } };

    // A width the processor lacks must not enter the list, because calling its code would execute
    // instructions that do not exist there.
    for (const auto& w : wide)
        if (w.runs)
            paths.push_back (
                { w.name,
                  [&form = w.form] (const BelowThresholdCurve& curve, const double* levels, int count, double t,
                                    double* gains) { return form.belowThreshold (curve, levels, count, t, gains); },
                  [&form = w.form] (const BelowThresholdCurve& curve, const StereoFrame* levels, int count, double t,
                                    StereoFrame* gains) {
                      // The result is passed on because a wide form may decline a curve, and the
                      // caller then has to treat the output as unwritten.
                      return form.belowThreshold (curve, levels, count, t, gains);
                  } });

    return paths;
}
} // namespace

// The expectations follow from (R - 1) times the level in decibels away from the knees: ratio 10
// at -1 dB gives -9 dB, and ratio 0.5 at -12 dB gives +6 dB. The floor changes values well above
// itself: ratio 2 at -6 dB moves from -6.0 to -4.06 dB, and ratio 1 sits at 0.38 dB instead of 0.
TEST (BelowThresholdCurve, PublishedCurvePoints)
{
    const struct
    {
        double ratio; // `infinite` for an infinite ratio
        bool floor;
        double levelDecibels;
        double expectedDecibels;
    } cases[] = {
        { 2.0, false, -6.0, -6.0 },    { 2.0, false, 0.0, -0.06 },      { 2.0, false, 0.6, 0.0 },
        { 2.0, true, -6.0, -4.06 },    { 1.0, true, -40.0, 0.38 },      { 1.0, true, -20.0, 0.38 },
        { 1.0, true, 0.0, 0.38 },      { 1.0, true, 30.0, 0.38 },       { 0.5, false, -40.0, 12.0 },
        { 0.5, false, -80.0, 12.0 },   { 0.5, false, -12.0, 6.0 },      { 0.5, false, 0.6, 0.0 },
        { 0.5, true, -60.0, 12.0 },    { infinite, true, -1.6, -12.0 }, { infinite, true, -60.0, -12.0 },
        { infinite, false, 1.3, 0.0 }, { 10.0, false, -1.0, -9.0 },
    };

    for (auto& c : cases)
    {
        const auto curve = makeCurve (c.ratio, c.floor);

        // Only the product of level and inverse threshold should matter, so the three thresholds
        // must give the same decibels. The tolerance is half of the last digit in the table.
        for (double inverseThreshold : { 1.0, 10.0, 0.125 })
            EXPECT_NEAR (gainDecibelsAt (curve, c.levelDecibels, inverseThreshold), c.expectedDecibels, 0.005)
                << "ratio " << c.ratio << (c.floor ? " floored" : "") << " at " << c.levelDecibels << " dB";
    }
}

TEST (BelowThresholdCurve, UnityFromTheTopKneeEndOn)
{
    const auto expander = makeCurve (2.0, false);
    const auto upward = makeCurve (0.5, false);
    const auto gate = makeCurve (infinite, false);
    EXPECT_NEAR (gainToDecibels (expander.topKneeEnd), 0.59, 0.005);
    EXPECT_NEAR (gainToDecibels (upward.topKneeEnd), 0.58, 0.005);
    // The gate's knee is symmetrical about 1 in linear level: it starts at -1.5 dB, or 0.841, and
    // so ends at 2 - 0.841 = 1.159, which is 1.28 dB.
    EXPECT_NEAR (gainToDecibels (2.0 - decibelsToGain (-1.5)), 1.28, 0.005);

    // Levels inside a knee are passed over by the conditions below. From the knee's end on the
    // comparison is exact, so unity has to be returned as such and not computed with rounding.
    for (double a = 1.0; a < 1000.0; a *= 1.01)
    {
        if (a >= expander.topKneeEnd)
        {
            EXPECT_EQ (expander.gain (a, 1.0), 1.0) << a;
        }

        if (a >= upward.topKneeEnd)
        {
            EXPECT_EQ (upward.gain (a, 1.0), 1.0) << a;
        }

        if (a >= 2.0 - decibelsToGain (-1.5))
        {
            EXPECT_EQ (gate.gain (a, 1.0), 1.0) << a;
        }
    }
}

TEST (BelowThresholdCurve, GateClosesBelowItsKnee)
{
    const auto gate = makeCurve (infinite, false);

    // Steps of 0.5 are exact in binary, so the last level tried is -2 dB and the knee's own start
    // is left out. The gain must be exactly 0, not merely small.
    for (double db = -120.0; db < -1.5; db += 0.5)
        EXPECT_EQ (gate.gain (decibelsToGain (db), 1.0), 0.0) << db;

    // Silence needs its own check, since no finite decibel value in the loop reaches it.
    EXPECT_EQ (gate.gain (0.0, 1.0), 0.0);
}

TEST (BelowThresholdCurve, ExpansionFallsFasterThanThePowerLawNearSilence)
{
    const auto curve = makeCurve (2.0, false);
    EXPECT_EQ (curve.gain (0.0, 1.0), 0.0);

    for (double db = -41.0; db > -100.0; db -= 3.0)
    {
        const double a = decibelsToGain (db);
        // At ratio 2 the power law is a^1, so comparing the gain with a compares it with the power
        // law. The loop starts at -41 dB because the low pieces begin at -40 dB and below.
        EXPECT_LT (curve.gain (a, 1.0), a) << db;
        EXPECT_GE (curve.gain (a, 1.0), 0.0) << db;
    }
}

TEST (BelowThresholdCurve, FloorLiftsTheGainSmoothly)
{
    const auto floored = makeCurve (2.0, true);
    double lowest = 1.0;

    for (double level : curvetest::levelSweep())
        lowest = std::fmin (lowest, floored.gain (level, 1.0));

    // The floor for ratio 2 is -6.0 dB, and the sweep may come no lower than 0.03 dB under it.
    EXPECT_GE (gainToDecibels (lowest), -6.03);
    EXPECT_NEAR (gainToDecibels (floored.gain (0.0, 1.0)), -6.0, 1e-12);

    const struct
    {
        double ratio;
        double floorDecibels;
    } floors[] = { { 1.0, -3.42 }, { 2.0, -6.0 }, { 10.0, -12.0 }, { infinite, -12.0 } };

    // The floor deepens with the ratio but stops at -12 dB, which ratio 10 and the infinite ratio
    // share.
    for (auto& f : floors)
        EXPECT_NEAR (gainToDecibels (makeCurve (f.ratio, true).floorGain), f.floorDecibels, 0.005) << f.ratio;

    // Upward compression has no floor.
    EXPECT_EQ (makeCurve (0.5, true).floorGain, 0.0);
}

TEST (BelowThresholdCurve, EveryCurveIsSmoothAtItsJoins)
{
    for (double ratio : { 0.5, 0.6, 0.75, 0.9, 0.99, 1.0, 1.1, 1.5, 2.0, 3.7, 10.0, 10.9, infinite })
    {
        for (bool floor : { false, true })
        {
            const auto curve = makeCurve (ratio, floor);
            const auto gain = [&] (double a) { return curve.gain (a, 1.0); };
            const double joins[] = { curve.lowEnd, curve.topKneeStart, curve.topKneeEnd, 0.5 * curve.floorJoin };

            for (double join : joins)
            {
                // A join at zero would make the step zero, and checkJoin divides by the step; it
                // would also have no levels to its left.
                if (join <= 0.0)
                    continue;

                // The low pieces sit at -40 dB and below, so the step scales with the join.
                const double step = 1e-6 * join;
                const auto check = curvetest::checkJoin (gain, join, step);
                EXPECT_LT (check.valueJump, 1e-7) << "ratio " << ratio << " at " << join;
                // A slope per unit of level grows as the join gets smaller, so it is multiplied by
                // the join to become a change per relative change of level. A jump of 0.05 counts
                // as 0.0005 at a join of 0.01 and as 0.05 at 1.
                EXPECT_LT (check.slopeJump * join, 1e-3) << "ratio " << ratio << " at " << join;
            }
        }
    }
}

TEST (BelowThresholdCurve, GainMovesOneWayWithTheLevel)
{
    const auto levels = curvetest::levelSweep();

    for (double ratio : { 0.5, 0.7, 0.9, 1.0, 1.2, 2.0, 5.0, 10.9, infinite })
    {
        for (bool floor : { false, true })
        {
            const auto curve = makeCurve (ratio, floor);
            // Upward compression has its largest gain at low levels and falls to unity, hence the
            // reversed sign. The marker for the infinite ratio is itself below 1 and has to be
            // excluded first.
            const double direction = (ratio != infinite && ratio < 1.0) ? -1.0 : 1.0;
            // Starting from silence makes the first comparison cover the step from zero to the
            // bottom of the sweep.
            double previous = curve.gain (0.0, 1.0);

            for (double level : levels)
            {
                const double g = curve.gain (level, 1.0);
                ASSERT_GE (direction * (g - previous), -1e-12) << "ratio " << ratio << " at " << level;
                previous = g;
            }
        }
    }
}

TEST (BelowThresholdCurve, WholeRatiosTakeThePowerLawWithoutPow)
{
    // Ratios 2 and 3 compute a^(R - 1) as a and a a; the others call std::pow.
    for (const double ratio : { 2.0, 3.0, 2.5, 1.5 })
    {
        const auto curve = makeCurve (ratio, false);

        for (double decibels = -40.0; decibels < -0.2; decibels += 0.01)
        {
            const double a = decibelsToGain (decibels);
            const double expected = std::pow (a, ratio - 1.0);
            // The product a * a is rounded once and std::pow may round the other way, so ratio 3
            // is allowed about one unit in the last place. The others must match exactly: a^1 is a
            // itself, and ratios 2.5 and 1.5 make the same library call.
            const double tolerance = ratio == 3.0 ? 2.3e-16 * expected : 0.0;
            EXPECT_NEAR (curve.powerLaw (a), expected, tolerance) << ratio << " at " << decibels << " dB";
        }
    }
}

// The block form takes the middle piece's powers from the fast power for the whole block: within
// 1e-12 of gain() frame by frame (exactly equal where no power is needed), in both frame types,
// over dense levels through every piece, the joins, silence, overload and values that are not
// numbers.
TEST (BelowThresholdCurve, BlockGainsMatchTheCurveFrameByFrame)
{
    std::vector<double> levels;

    for (double decibels = -120.0; decibels <= 12.0; decibels += 0.003)
        levels.push_back (decibelsToGain (decibels));

    // Each edge comes with its neighbours towards -1 and towards 2. From infinity both steps give
    // the largest finite number, and a NaN stays a NaN.
    for (const double edge :
         { 0.0, decibelsToGain (-40.0), decibelsToGain (-0.2), 1.0, 1.0e300, std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::quiet_NaN(), -0.5 })
        for (const double x : { std::nextafter (edge, -1.0), edge, std::nextafter (edge, 2.0) })
            levels.push_back (x);

    // An odd count, so that the stereo run ends half-way through the chunk too.
    if (levels.size() % 2 == 0)
        levels.push_back (0.3);

    for (const double ratio : { 0.5, 0.7, 0.95, 1.1, 1.5, 2.0, 2.5, 3.0, 4.0, 10.9, infinite })
        for (const bool floor : { false, true })
            for (const double inverseThreshold : { 1.0, 20.0 })
            {
                const auto curve = makeCurve (ratio, floor);
                std::vector<double> mono (levels.size());
                std::vector<StereoFrame> stereoLevels (levels.size() / 2), stereo (levels.size() / 2);

                for (size_t i = 0; i < stereoLevels.size(); ++i)
                    stereoLevels[i] = StereoFrame { levels[2 * i], levels[2 * i + 1] };

                curve.gainBlock (levels.data(), (int) levels.size(), inverseThreshold, mono.data());
                curve.gainBlock (stereoLevels.data(), (int) stereoLevels.size(), inverseThreshold, stereo.data());

                for (size_t i = 0; i < levels.size(); ++i)
                {
                    const double expected = curve.gain (levels[i], inverseThreshold);
                    // Level i sits in frame i / 2, lane i % 2, so level 7 is lane 1 of frame 3.
                    // The last level of the odd count has no frame and falls back on the mono
                    // result.
                    const double fromStereo = i / 2 < stereo.size() ? stereo[i / 2][i % 2] : mono[i];

                    for (const double actual : { mono[i], fromStereo })
                    {
                        // NaN is sorted out first because it would fail either comparison below,
                        // even against another NaN.
                        if (std::isnan (expected))
                            EXPECT_TRUE (std::isnan (actual)) << ratio << " at " << levels[i];
                        else if (! curve.powerLawInBlocks)
                            EXPECT_EQ (actual, expected) << ratio << " at " << levels[i];
                        else
                            EXPECT_NEAR (actual, expected, 1.0e-12 * std::abs (expected))
                                << ratio << " at " << levels[i];
                    }
                }
            }

    // The ratios that are not whole do take the block-wise powers.
    EXPECT_TRUE (makeCurve (1.5, false).powerLawInBlocks);
    EXPECT_TRUE (makeCurve (0.7, true).powerLawInBlocks);
    // Ratio 2 needs only a itself and the gate has no power law to evaluate, so neither has a use
    // for the fast power.
    EXPECT_FALSE (makeCurve (2.0, false).powerLawInBlocks);
    EXPECT_FALSE (makeCurve (infinite, false).powerLawInBlocks);
}

// Every block path gives each lane exactly the block form's gain, for expanders with and without
// the floor, upward compressors, the gate and ratio 1, at levels on every piece and on the joins,
// in blocks of 0 to 9 frames starting anywhere (so that the vector code's full and partial groups
// of lanes meet every piece and mixtures of pieces), and writes nothing past the block. The wide
// vector code leaves only a ratio whose power law needs the library's power to the baseline.
TEST (BelowThresholdCurve, BlockGainsAreTheBlockFormsLaneByLane)
{
    // Fills the outputs before each call, so that a write past the block, or by a path that
    // declines the curve, shows up.
    constexpr double untouched = -7.0;
    // Large enough that the curve uses neither a whole exponent nor the fast power, as the last
    // two checks of this test confirm.
    constexpr double libraryPowerRatio = 200.0;

    for (const auto& path : blockPaths())
        for (const double ratio :
             { 0.5, 0.7, 0.95, 1.0, 1.1, 1.5, 2.0, 2.5, 3.0, 4.0, 10.9, libraryPowerRatio, infinite })
            for (const bool floor : { false, true })
            {
                const auto curve = makeCurve (ratio, floor);
                const auto levels = levelsOnEveryPiece (curve);
                const int total = (int) levels.size();
                std::vector<StereoFrame> pairs ((size_t) total);

                // The second lane runs through the levels backwards, so the two lanes of a frame
                // usually lie on different pieces and each level is tried in both lanes.
                for (int i = 0; i < total; ++i)
                    pairs[(size_t) i] = StereoFrame { levels[(size_t) i], levels[(size_t) (total - 1 - i)] };

                for (const double inverseThreshold : { 1.0, 0.7 })
                    for (int count = 0; count <= 9; ++count)
                        for (int start = 0; start + count <= total; ++start)
                        {
                            // The message is built only when an assertion fails, which keeps the
                            // string work out of these deeply nested loops.
                            const auto where = [&] (int i, int lane) {
                                return path.name + ", ratio "
                                       + (ratio == infinite ? "infinite" : std::to_string (ratio))
                                       + (floor ? " with floor" : "") + ", frame " + std::to_string (i) + " of "
                                       + std::to_string (count) + ", lane " + std::to_string (lane);
                            };

                            // Ten places hold the longest block of 9 and one guard element behind
                            // it.
                            double mono[10];
                            StereoFrame stereo[10];
                            std::fill (std::begin (mono), std::end (mono), untouched);
                            std::fill (std::begin (stereo), std::end (stereo), StereoFrame { untouched, untouched });
                            const bool monoTaken =
                                path.mono (curve, levels.data() + start, count, inverseThreshold, mono);
                            const bool stereoTaken =
                                path.stereo (curve, pairs.data() + start, count, inverseThreshold, stereo);
                            // gainBlock must accept any ratio; the wide forms are expected to
                            // decline this one ratio and no other.
                            const bool expectTaken = path.name == "gainBlock" || ratio != libraryPowerRatio;
                            ASSERT_EQ (monoTaken, expectTaken) << where (0, 0);
                            ASSERT_EQ (stereoTaken, expectTaken) << where (0, 0);

                            for (int i = 0; i < count && expectTaken; ++i)
                            {
                                const double level = levels[(size_t) (start + i)];
                                // The comparison is by bits, so a zero of the wrong sign fails as
                                // well. It is made against blockGain, since gain() may differ
                                // slightly where the fast power is used.
                                ASSERT_TRUE (curvetest::sameGain (mono[i], blockGain (curve, level, inverseThreshold)))
                                    << where (i, 0) << ": " << mono[i] << " at level " << level;

                                for (int lane = 0; lane < 2; ++lane)
                                {
                                    const double pairLevel = pairs[(size_t) (start + i)][lane];
                                    ASSERT_TRUE (curvetest::sameGain (stereo[i][lane],
                                                                      blockGain (curve, pairLevel, inverseThreshold)))
                                        << where (i, lane) << ": " << stereo[i][lane] << " at level " << pairLevel;
                                }
                            }

                            // After an accepted block of 4 the guard is element 4. After a refusal
                            // it is element 0, so a path that declines must not have begun to
                            // write.
                            ASSERT_EQ (mono[expectTaken ? count : 0], untouched) << where (count, 0);
                            ASSERT_EQ (stereo[expectTaken ? count : 0][0], untouched) << where (count, 0);
                            ASSERT_EQ (stereo[expectTaken ? count : 0][1], untouched) << where (count, 1);
                        }
            }

    // The ratio that needs the library's power does need it.
    EXPECT_FALSE (makeCurve (libraryPowerRatio, false).powerLawInBlocks);
    EXPECT_EQ (makeCurve (libraryPowerRatio, false).integerExponent, 0);
}
