/*
 * Checks findResonances against curves small enough to work out by hand. settingsFor turns on the
 * slots that found bands may take and sets the amount and the frequency range, and recordsOf
 * builds records that follow a curve point by point. The tests hand curve, settings and records to
 * the search and compare the bands with their own arithmetic. The expected gain is minus
 * prominence times amount. The expected Q is 7 times the root of the amount times the peak's own
 * Q, held between 0.1 and 12.
 */
#include "smartops/solver/ResonanceSearch.h"
#include "smartops/solver/CurveShape.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <cmath>

using namespace smartopsTest;

namespace
{
OperationSettings settingsFor (std::initializer_list<int> slots, double amount, double lowest = 10.0,
                               double highest = 40000.0)
{
    OperationSettings settings;
    settings.amount = amount;
    settings.lowestFrequency = lowest;
    settings.highestFrequency = highest;

    for (const int slot : slots)
        settings.targets[(size_t) slot] = true;

    return settings;
}

// Puts the curve's level into all three learned levels and 0 into the three reference ones.
// Records keep the curve's order, so a record and its point share an index.
BandRecords recordsOf (const Curve& curve)
{
    BandRecords records;

    for (const auto& point : curve)
        records.push_back ({ point.frequency, point.level, point.level, point.level, 0.0, 0.0, 0.0 });

    return records;
}

// Points at 100, 200, ... Hz: peaks at 200 Hz (4), 400 Hz (2) and 600 Hz (6), dips between.
// Prominence and Q by hand: 200 Hz 4 - (1 + 1) / 2 = 3, Q 200 / 100 = 2; 400 Hz 2 - (1 + 0) / 2 =
// 1.5, Q 400 / 100 = 4; 600 Hz 6 - 0 = 6, Q 600 / 100 = 6. The dips stand out negatively.
const Curve threePeaks { { 100, 0 }, { 200, 4 }, { 300, 1 }, { 400, 2 }, { 500, 0 }, { 600, 6 }, { 700, 0 } };
} // namespace

TEST (ResonanceSearch, OneResonanceGetsQSevenTimesTheRootOfTheAmount)
{
    Curve curve;
    const auto frequencies = bandFrequencies();

    // Both neighbours of point 20 are equal, so the peak needs no shift between points and the
    // frequency found is exactly its own.
    for (size_t k = 0; k < frequencies.size(); ++k)
        curve.push_back ({ frequencies[k], k == 20 ? 6.0 : 0.0 });

    const auto bands = findResonances (curve, settingsFor ({ 2, 3 }, 0.25), recordsOf (curve));

    ASSERT_EQ (bands.size(), 1u);
    const double prominence = 6.0 - 6.0 / 49.0; // its level above the curve's mean
    EXPECT_EQ (bands[0].slot, 2);
    EXPECT_NEAR (bands[0].logFrequency, std::log10 (frequencies[20]), 1e-12);
    // 7 x sqrt (0.25) = 3.5, so a lone resonance enters the formula with a Q of 1.
    EXPECT_NEAR (bands[0].q, 3.5, 1e-12);
    EXPECT_NEAR (bands[0].gain, -prominence * 0.25, 1e-12);
    EXPECT_EQ (bands[0].threshold, 0.0);
}

TEST (ResonanceSearch, TheMostProminentNarrowPeaksTakeTheEnabledSlotsInFrequencyOrder)
{
    // Sorted by prominence x min (Q, 6): 600 Hz (36), then 200 and 400 Hz (6 each, in curve order).
    const auto bands = findResonances (threePeaks, settingsFor ({ 1, 4 }, 0.04), recordsOf (threePeaks));

    // Two slots for three peaks: 400 Hz loses the tie to 200 Hz. Slots are then dealt by
    // frequency, not by rank, so 200 Hz gets the lower slot although 600 Hz ranks first.
    ASSERT_EQ (bands.size(), 2u);
    const double t = parabolicPeakOffset (0, 4, 1);
    EXPECT_EQ (bands[0].slot, 1);
    // The neighbour at 300 Hz (1) is higher than the one at 100 Hz (0), so the peak moves up by
    // the fraction t of the log step from 200 to 300 Hz.
    EXPECT_NEAR (bands[0].logFrequency, std::log10 (200.0) + t * std::log10 (1.5), 1e-12);
    EXPECT_NEAR (bands[0].gain, -3.0 * 0.04, 1e-12);
    EXPECT_NEAR (bands[0].q, 7.0 * 0.2 * 2.0, 1e-12);

    EXPECT_EQ (bands[1].slot, 4);
    EXPECT_NEAR (bands[1].logFrequency, std::log10 (600.0), 1e-12);
    EXPECT_NEAR (bands[1].gain, -6.0 * 0.04, 1e-12);
    EXPECT_NEAR (bands[1].q, 7.0 * 0.2 * 6.0, 1e-12);
}

TEST (ResonanceSearch, PeaksOutsideTheFrequencyRangeAreLeftForOthers)
{
    const auto bands =
        findResonances (threePeaks, settingsFor ({ 0, 1, 5 }, 1.0, 250.0, 650.0), recordsOf (threePeaks));

    // 200 Hz lies below the lowest frequency of 250 Hz, which leaves two peaks for three slots;
    // slot 5 gets no band.
    ASSERT_EQ (bands.size(), 2u);
    EXPECT_EQ (bands[0].slot, 0);
    // Here the lower neighbour is the higher in level, so the offset is negative and scales the
    // step down to 300 Hz, not the one up to 500 Hz.
    EXPECT_NEAR (bands[0].logFrequency, std::log10 (400.0) + parabolicPeakOffset (1, 2, 0) * std::log10 (400.0 / 300.0),
                 1e-12);
    EXPECT_NEAR (bands[0].gain, -1.5, 1e-12);
    EXPECT_NEAR (bands[0].q, 12.0, 1e-12); // 7 x 4, held at the Q's top
    EXPECT_EQ (bands[1].slot, 1);
    EXPECT_NEAR (bands[1].gain, -6.0, 1e-12);
}

TEST (ResonanceSearch, ANegativeAmountBoostsAndAZeroAmountLeavesNeutralCuts)
{
    const auto boosts = findResonances (threePeaks, settingsFor ({ 0, 1, 2 }, -0.25), recordsOf (threePeaks));
    ASSERT_EQ (boosts.size(), 3u);

    for (const auto& band : boosts)
        EXPECT_GT (band.gain, 0.0);

    const auto neutral = findResonances (threePeaks, settingsFor ({ 0, 1, 2 }, 0.0), recordsOf (threePeaks));
    ASSERT_EQ (neutral.size(), 3u);

    for (const auto& band : neutral)
    {
        // Minus prominence times 0 can come out as -0.0, which EXPECT_EQ takes as equal to 0.0.
        // The Q would be 7 x 0 and is held at its lower end.
        EXPECT_EQ (band.gain, 0.0);
        EXPECT_EQ (band.q, 0.1);
    }
}

TEST (ResonanceSearch, CurvesWithoutPeaksOrTooShortGiveNothing)
{
    // With every band slot open, an empty result must come from the curve itself. The end points
    // do not count as peaks: the rising curve is highest at its last point and still gives
    // nothing.
    const auto settings = settingsFor ({ 0, 1, 2, 3, 4, 5 }, 1.0);
    const Curve rising { { 100, 0 }, { 200, 1 }, { 300, 2 } };
    const Curve dip { { 100, 0 }, { 200, -3 }, { 300, 0 } };
    const Curve one { { 100, 3 } };

    EXPECT_TRUE (findResonances ({}, settings, {}).empty());
    EXPECT_TRUE (findResonances (one, settings, recordsOf (one)).empty());
    EXPECT_TRUE (findResonances (rising, settings, recordsOf (rising)).empty());
    EXPECT_TRUE (findResonances (dip, settings, recordsOf (dip)).empty());
    EXPECT_TRUE (findResonances (threePeaks, settingsFor ({}, 1.0), recordsOf (threePeaks)).empty());
}

TEST (ResonanceSearch, PointsAtOneFrequencyOrAtZeroHertzGiveNoNumberThatIsNotFinite)
{
    // Every point at one frequency: a peak has no width.
    Curve sameFrequency;

    for (int k = 0; k < 12; ++k)
        sameFrequency.push_back ({ 1000.0, k % 2 == 0 ? 0.0 : 3.0 + k });

    for (const auto& band : findResonances (sameFrequency, settingsFor ({ 0, 1, 2 }, 1.0), recordsOf (sameFrequency)))
        EXPECT_TRUE (std::isfinite (band.logFrequency) && std::isfinite (band.q) && std::isfinite (band.gain));

    // A fine spectrum starts at 0 Hz; its peak at bin 1 leans towards bin 0.
    const Curve spectrum { { 0, 5 }, { 2, 10 }, { 4, 0 }, { 6, 0 } };
    // The lowest frequency is 0 because the default of 10 Hz would shut out the peak at 2 Hz.
    // log10 (0) is minus infinity, so there is no finite step towards bin 0 and the peak must stay
    // exactly on its own bin.
    const auto bands = findResonances (spectrum, settingsFor ({ 0 }, 1.0, 0.0), recordsOf (spectrum));
    ASSERT_EQ (bands.size(), 1u);
    EXPECT_EQ (bands[0].logFrequency, std::log10 (2.0));
    EXPECT_TRUE (std::isfinite (bands[0].q));
}
