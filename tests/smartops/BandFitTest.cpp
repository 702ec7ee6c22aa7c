/*
 * Fits equaliser bands to level curves and checks the result by measuring it again. Most targets
 * are the responses of known bands or simple synthetic curves. fitBandsToCurve turns a target and
 * its options into band parameters, and modelCurve plays those parameters through a separate
 * filter bank, so that rmsDifference can compare the outcome with the target. Further tests cover
 * the amount, the spacing and limits of the bands, short curves, stopping, loudness matching and
 * the state of a bank handed in by the caller.
 */
#include "smartops/solver/BandFit.h"
#include "smartops/solver/CurveShape.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace smartopsTest;

namespace
{
// Starts from an all-false set, so slots that are not listed, the wide band among them, stay out
// of the fit.
FitTargets onlyBands (std::initializer_list<int> slots)
{
    FitTargets targets {};

    for (const int slot : slots)
        targets[(size_t) slot] = true;

    return targets;
}

// The wide band has its own entry and is set explicitly, since the fill covers only the first
// bandCount entries.
FitTargets allBands (bool withWideBand = false)
{
    FitTargets targets {};
    std::fill (targets.begin(), targets.begin() + bandCount, true);
    targets[wideBand] = withWideBand;
    return targets;
}

BandFitOptions optionsFor (const FitTargets& targets, double amount = 1.0)
{
    BandFitOptions options;
    options.targets = targets;
    options.amount = amount;
    return options;
}

// The fit keeps frequencies as base-10 logarithms: 3.0 stands for 1000 Hz.
double frequencyOf (const FittedBand& band)
{
    return std::pow (10.0, band.logFrequency);
}
// Unlike the frequency, Q is kept as a natural logarithm: about 0.693 stands for a Q of 2.
double qOf (const FittedBand& band)
{
    return std::exp (band.lnQ);
}

// The fitted bands measured on a bank of the test's own, the model offset added.
Curve modelCurve (const BandFitResult& fit, const FitTargets& targets, const std::vector<double>& frequencies)
{
    std::vector<KnownBand> bands;

    for (int slot = 0; slot < bandCount; ++slot)
    {
        // Bands that were not targets are left out, so whatever their parameters hold cannot
        // colour the measured curve.
        if (! targets[(size_t) slot])
            continue;

        const auto& band = fit.parameters.bands[(size_t) slot];
        bands.push_back (
            { slot, frequencyOf (band), band.gain, qOf (band), chooseBandType (band.kind, band.logFrequency) });
    }

    auto curve = responseCurve (*bankWith (bands, targets[wideBand] ? fit.parameters.wideGain : 0.0), frequencies);

    // The bank yields only the filters' response. The fit's constant offset is no band, so it has
    // to be added to every point before the curve can be held against a target.
    for (auto& point : curve)
        point.level += fit.parameters.offset;

    return curve;
}

// Root mean square of the level differences, in dB. Points are paired by index, so both curves
// must lie on the same frequencies, a must not be empty and b needs at least as many points as a.
// bScale scales b, so 0.5 compares a with half of the target.
double rmsDifference (const Curve& a, const Curve& b, double bScale = 1.0)
{
    double sum = 0.0;

    for (size_t k = 0; k < a.size(); ++k)
        sum += std::pow (a[k].level - bScale * b[k].level, 2.0);

    return std::sqrt (sum / (double) a.size());
}
} // namespace

TEST (BandFit, RecoversOneBellFromItsResponse)
{
    const auto target = responseCurve ({ { 0, 1000.0, -6.0, 2.0, BandType::bell } });
    const auto targets = onlyBands ({ 0 });
    const auto fit = fitBandsToCurve (target, optionsFor (targets));

    ASSERT_TRUE (fit.isFitted());
    const auto& band = fit.parameters.bands[0];
    EXPECT_STREQ (bandTypeName (chooseBandType (band.kind, band.logFrequency)), "Bell");
    EXPECT_NEAR (frequencyOf (band), 1000.0, 30.0);
    EXPECT_NEAR (band.gain, -6.0, 0.3);
    EXPECT_NEAR (qOf (band), 2.0, 0.2);
    // The parameter checks above allow small errors that could add up. This one bounds the error
    // of the whole curve, offset included.
    EXPECT_LT (rmsDifference (modelCurve (fit, targets, bandFrequencies()), target), 0.2);
}

TEST (BandFit, RecoversALowShelfAsALowShelf)
{
    const auto target = responseCurve ({ { 0, 200.0, 4.0, 0.7071, BandType::lowShelf } });
    const auto targets = onlyBands ({ 0 });
    const auto fit = fitBandsToCurve (target, optionsFor (targets));

    ASSERT_TRUE (fit.isFitted());
    const auto& band = fit.parameters.bands[0];
    EXPECT_STREQ (bandTypeName (chooseBandType (band.kind, band.logFrequency)), "Low S");
    // Only the type and the curve are checked here, not the shelf's own frequency, gain and Q.
    EXPECT_LT (rmsDifference (modelCurve (fit, targets, bandFrequencies()), target), 0.3);
}

TEST (BandFit, FitsSeveralBandsAndNumbersThemByFrequency)
{
    // Only three bells make up the target while every band slot may be used, so the surplus bands
    // must not spoil the match.
    const auto target = responseCurve ({ { 0, 80.0, 3.0, 1.0, BandType::bell },
                                         { 1, 600.0, -4.0, 2.0, BandType::bell },
                                         { 2, 5000.0, 5.0, 1.5, BandType::bell } });
    const auto targets = allBands();
    const auto fit = fitBandsToCurve (target, optionsFor (targets));

    ASSERT_TRUE (fit.isFitted());
    EXPECT_LT (rmsDifference (modelCurve (fit, targets, bandFrequencies()), target), 0.3);

    // Neighbouring slots must rise in frequency. Equal frequencies pass, since keepApart is not
    // asked for here.
    for (int slot = 1; slot < bandCount; ++slot)
        EXPECT_LE (fit.parameters.bands[(size_t) slot - 1].logFrequency,
                   fit.parameters.bands[(size_t) slot].logFrequency);
}

TEST (BandFit, AFlatTargetLeavesEveryGainAtZero)
{
    Curve flat;

    for (const double f : bandFrequencies())
        flat.push_back ({ f, 0.0 });

    const auto fit = fitBandsToCurve (flat, optionsFor (allBands (true)));

    ASSERT_TRUE (fit.isFitted());

    for (const auto& band : fit.parameters.bands)
        EXPECT_LT (std::abs (band.gain), 0.05);

    EXPECT_LT (std::abs (fit.parameters.wideGain), 0.05);
}

TEST (BandFit, AnAmountBelowOneFitsThatShareOfTheTarget)
{
    const auto target = responseCurve ({ { 0, 1000.0, -8.0, 1.0, BandType::bell } });
    const auto targets = onlyBands ({ 0 });
    const auto fit = fitBandsToCurve (target, optionsFor (targets, 0.5));

    ASSERT_TRUE (fit.isFitted());
    // Half of the target's -8 dB is -4 dB.
    EXPECT_NEAR (fit.parameters.bands[0].gain, -4.0, 0.4);
    EXPECT_LT (rmsDifference (modelCurve (fit, targets, bandFrequencies()), target, 0.5), 0.2);
}

TEST (BandFit, AnAmountOfZeroScalesEveryGainToZero)
{
    const auto target =
        responseCurve ({ { 0, 1000.0, -8.0, 1.0, BandType::bell }, { 1, 100.0, 5.0, 1.0, BandType::bell } });
    // The target has real peaks, so the zero gains can come only from the amount.
    const auto fit = fitBandsToCurve (target, optionsFor (allBands (true), 0.0));

    ASSERT_TRUE (fit.isFitted());

    for (const auto& band : fit.parameters.bands)
        EXPECT_LT (std::abs (band.gain), 0.05);
}

TEST (BandFit, ANegativeAmountInvertsTheGains)
{
    const auto target =
        responseCurve ({ { 0, 1000.0, -6.0, 2.0, BandType::bell }, { 1, 150.0, 3.0, 1.0, BandType::bell } });
    const auto targets = allBands (true);
    const auto forward = fitBandsToCurve (target, optionsFor (targets, 1.0));
    const auto inverted = fitBandsToCurve (target, optionsFor (targets, -1.0));

    ASSERT_TRUE (forward.isFitted() && inverted.isFitted());

    for (int slot = 0; slot < bandCount; ++slot)
    {
        // The comparison is exact, without a tolerance: the sign of the amount may flip the gains
        // but must not move the search, or the two fits would end in slightly different places.
        EXPECT_EQ (inverted.parameters.bands[(size_t) slot].gain, -forward.parameters.bands[(size_t) slot].gain);
        EXPECT_EQ (inverted.parameters.bands[(size_t) slot].logFrequency,
                   forward.parameters.bands[(size_t) slot].logFrequency);
    }

    EXPECT_EQ (inverted.parameters.wideGain, -forward.parameters.wideGain);
}

TEST (BandFit, KeepApartHoldsEveryTwoBandsApartEvenWhenTheirStartsCrowd)
{
    // Peaks and dips on every other point: each band's share offers an extremum near its edge.
    Curve target;
    const auto frequencies = bandFrequencies();

    // The levels run 4, -4, 4, -4, 2, -2, 2, -2 dB and repeat.
    for (size_t k = 0; k < frequencies.size(); ++k)
        target.push_back ({ frequencies[k], (k % 2 == 0 ? 4.0 : -4.0) * (k % 8 < 4 ? 1.0 : 0.5) });

    // The shorter curves are the lowest 7 and 3 points of the same target, which leaves the bands
    // far less room to start in.
    for (const size_t points : { frequencies.size(), size_t (7), size_t (3) })
    {
        const Curve curve (target.begin(), target.begin() + (long) points);
        auto options = optionsFor (allBands());
        options.keepApart = true;
        options.dynamic = true;
        const auto fit = fitBandsToCurve (curve, options);

        ASSERT_TRUE (fit.isFitted());

        // Compares every pair and not just neighbouring slots, so the check does not rely on the
        // bands being sorted. The 1e-12 only absorbs rounding.
        for (int a = 0; a < bandCount; ++a)
            for (int b = a + 1; b < bandCount; ++b)
                EXPECT_GE (std::abs (fit.parameters.bands[(size_t) a].logFrequency
                                     - fit.parameters.bands[(size_t) b].logFrequency),
                           keepApartDistance() - 1e-12)
                    << points << " points, bands " << a << " and " << b;
    }

    // The distance is in base-10 logarithms of frequency, so 0.1126 means a ratio of about 1.3
    // between two bands.
    EXPECT_NEAR (keepApartDistance(), 0.1126, 0.0001);
}

TEST (BandFit, DynamicBandsTakeShelvesOnlyAtBothEnds)
{
    const auto target = responseCurve ({ { 0, 150.0, 6.0, 0.7071, BandType::lowShelf } });

    // The same low shelf is fitted twice with slot 1 alone. That slot is not at an end, so it may
    // become a shelf in a static fit but must stay a bell in a dynamic one.
    for (const bool dynamic : { false, true })
    {
        auto options = optionsFor (onlyBands ({ 1 }));
        options.dynamic = dynamic;
        const auto fit = fitBandsToCurve (target, options);

        ASSERT_TRUE (fit.isFitted());
        EXPECT_EQ (fit.parameters.bands[1].kind, dynamic ? BandKind::bell : BandKind::shelf);
    }
}

TEST (BandFit, CurvesShorterThanTheBandCountStillFitWithinTheCurve)
{
    for (const int points : { 2, 3, 5 })
    {
        Curve curve;

        // The points lie at 1000, 1200, 1440 Hz and so on, with a 3 dB peak on the second. With
        // two points the peak is the last one and has no neighbour above it.
        for (int k = 0; k < points; ++k)
            curve.push_back ({ 1000.0 * std::pow (1.2, k), k == 1 ? 3.0 : 0.0 });

        const auto fit = fitBandsToCurve (curve, optionsFor (allBands (true)));
        ASSERT_TRUE (fit.isFitted()) << points;

        for (const auto& band : fit.parameters.bands)
        {
            EXPECT_TRUE (std::isfinite (band.logFrequency) && std::isfinite (band.gain) && std::isfinite (band.lnQ));
            EXPECT_GE (band.logFrequency, lowestLogFrequency());
            EXPECT_LE (band.logFrequency, highestLogFrequency());
            EXPECT_LE (std::abs (band.gain), 18.0);
        }
    }
}

TEST (BandFit, FewerThanTwoPointsWithAFrequencyGiveNoFit)
{
    const auto options = optionsFor (allBands());
    EXPECT_EQ (fitBandsToCurve ({}, options).outcome, FitOutcome::tooFewPoints);
    EXPECT_EQ (fitBandsToCurve ({ { 1000.0, 3.0 } }, options).outcome, FitOutcome::tooFewPoints);
    // Two points are given, but the one at 0 Hz does not count, which leaves one. The next case
    // adds a point at 2000 Hz and thereby reaches the two that a fit needs.
    EXPECT_EQ (fitBandsToCurve ({ { 0.0, 3.0 }, { 1000.0, 3.0 } }, options).outcome, FitOutcome::tooFewPoints);
    EXPECT_EQ (fitBandsToCurve ({ { 0.0, 3.0 }, { 1000.0, 3.0 }, { 2000.0, 1.0 } }, options).outcome,
               FitOutcome::fitted);
}

TEST (BandFit, StartValuesOutsideTheBandLimitsAreHeldWithinThem)
{
    // A deep notch at the top of the band frequencies: its level and frequency lie beyond what a
    // band can take.
    Curve target;

    for (const double f : bandFrequencies())
        target.push_back ({ f, f > 42000.0 ? -40.0 : 0.0 });

    const auto fit = fitBandsToCurve (target, optionsFor (allBands()));
    ASSERT_TRUE (fit.isFitted());

    // The notch is 40 dB deep, yet no gain may pass 18 dB in either direction, and no band may lie
    // above the highest allowed frequency.
    for (const auto& band : fit.parameters.bands)
    {
        EXPECT_LE (std::abs (band.gain), 18.0);
        EXPECT_LE (band.logFrequency, highestLogFrequency());
    }
}

TEST (BandFit, AStopAskedForEndsTheSearchBetweenPasses)
{
    const auto target =
        responseCurve ({ { 0, 1000.0, -6.0, 2.0, BandType::bell }, { 1, 150.0, 3.0, 1.0, BandType::bell } });
    std::atomic<int> asked { 0 };
    auto options = optionsFor (allBands(), 0.5);
    // Answers no twice and yes on the third call.
    options.shouldStop = [&asked] { return ++asked >= 3; };

    const auto fit = fitBandsToCurve (target, options);

    EXPECT_EQ (fit.outcome, FitOutcome::stopped);
    // A count of exactly 3 shows that the search does not ask again once it was told to stop.
    EXPECT_EQ (asked.load(), 3);

    // A search that is never stopped asks once per pass and finishes.
    asked = 0;
    options.shouldStop = [&asked] {
        ++asked;
        return false;
    };
    EXPECT_TRUE (fitBandsToCurve (target, options).isFitted());
    // More than four questions in a full run prove that the stop on the third came before the
    // search would have ended by itself.
    EXPECT_GT (asked.load(), 4);
}

TEST (BandFit, MatchedLoudnessIsTheWeightedLevelDifference)
{
    Curve flat;
    std::vector<LoudnessPoint> quieter, equal;

    for (const double f : bandFrequencies())
    {
        flat.push_back ({ f, 0.0 });
        // The reference level comes first and the learned level second, so the gain to make up is
        // -20 - (-26) = 6 dB.
        quieter.push_back ({ -20.0, -26.0, f });
        equal.push_back ({ -20.0, -20.0, f });
    }

    auto options = optionsFor (allBands());
    options.matchLoudness = true;
    options.loudnessPoints = quieter;

    // The fitted bank is flat, so the learned input through it is 6 dB below the reference.
    EXPECT_NEAR (fitBandsToCurve (flat, options).loudnessGain, 6.0, 0.05);

    options.loudnessPoints = equal;
    EXPECT_NEAR (fitBandsToCurve (flat, options).loudnessGain, 0.0, 0.05);

    // The points that gave 6 dB before must now give exactly 0, because matching is off.
    options.matchLoudness = false;
    options.loudnessPoints = quieter;
    EXPECT_EQ (fitBandsToCurve (flat, options).loudnessGain, 0.0);
}

TEST (BandFit, LoudnessOfSilenceFallsBackToZero)
{
    Curve flat;
    std::vector<LoudnessPoint> silent;

    for (const double f : bandFrequencies())
    {
        flat.push_back ({ f, 0.0 });
        // The two levels are 1800 dB apart, far more than any usable gain. The test asks for a
        // finite result within 20 dB.
        silent.push_back ({ -200.0, -2000.0, f });
    }

    auto options = optionsFor (allBands());
    options.matchLoudness = true;
    options.loudnessPoints = silent;
    const double gain = fitBandsToCurve (flat, options).loudnessGain;
    EXPECT_TRUE (std::isfinite (gain));
    EXPECT_LE (std::abs (gain), 20.0);
}

TEST (BandFit, ABankPassedInIsLeftWithTheFittedBands)
{
    const auto target =
        responseCurve ({ { 0, 1000.0, -6.0, 2.0, BandType::bell }, { 1, 150.0, 3.0, 1.0, BandType::bell } });
    // The third band has no counterpart in the target, so the comparison also covers a band the
    // fit had no clear use for.
    const auto targets = onlyBands ({ 0, 1, 6 });
    MonoBandBank bank;
    const auto fit = fitBandsToCurve (target, optionsFor (targets), &bank);

    ASSERT_TRUE (fit.isFitted());
    const auto expected = modelCurve (fit, targets, bandFrequencies());
    const auto actual = responseCurve (bank, bandFrequencies());

    // The bank holds the bands but not the offset, so it is added before comparing with
    // modelCurve. The tight 1e-9 means the bank must hold the final parameters, not those of an
    // earlier pass.
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (actual[k].level + fit.parameters.offset, expected[k].level, 1e-9);

    EXPECT_TRUE (bank.isAutoGainOn());
}
