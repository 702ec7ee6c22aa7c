/*
 * Checks the index and value pairs that put blocks of band parameters in order of frequency. Most
 * tests follow one path: makeBands fills a ParamManager, makeBandSortMoves returns the moves, the
 * test writes them back, and the whole list is compared with expectedAfterSort, so a change
 * outside the moved blocks fails too. The last test takes the same sort through a StateController
 * to check its undo step.
 */
#include "params/state/BandSortMoves.h"

#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using stateTest::ManualClock;

namespace
{
// Six bands laid out as the product's: 18 indexes per band, the selection first and the
// frequency at offset 4; then a parameter after the bands.
constexpr int bandCount = 6;
constexpr int bandSize = 18;
// 6 * 18 + 1 = 109, so index 108 belongs to no band and must come through every sort unchanged.
constexpr int parameterCount = bandCount * bandSize + 1;

int frequencyIndex (int band)
{
    return bandSize * band + 4;
}

std::vector<int> allFrequencyIndexes()
{
    std::vector<int> indexes;

    for (int band = 0; band < bandCount; ++band)
        indexes.push_back (frequencyIndex (band));

    return indexes;
}

// Every parameter a value that names its band and offset, frequencies as given.
std::unique_ptr<ParamManager> makeBands (const std::vector<float>& frequencies)
{
    auto manager = std::make_unique<ParamManager> (parameterCount);

    for (int i = 0; i < parameterCount; ++i)
        manager->setParameter (i, new Parameter ("p" + juce::String (i), "", "", 0.0, 1.0, 0.0, 4, "", 0));

    manager->initialisePresetSlots();

    // i / 256 is exact in a float and reaches only about 0.42 at index 108, so each parameter is
    // given its own value and a block taken from the wrong band cannot pass for the right one.
    for (int i = 0; i < parameterCount; ++i)
        manager->getParameter (i).setNormalisedValue ((float) i / 256.0f, true, ParameterChange::allPending);

    // Runs after the general fill because it overwrites offset 4 of each band. The vector must
    // hold at least six values, since its operator[] does not check the index.
    for (int band = 0; band < bandCount; ++band)
        manager->getParameter (frequencyIndex (band))
            .setNormalisedValue (frequencies[(size_t) band], true, ParameterChange::allPending);

    return manager;
}

std::vector<float> normalisedValues (const ParamList& list)
{
    std::vector<float> values;

    for (int i = 0; i < list.getNumParameters(); ++i)
        values.push_back (list.getParameter (i).getNormalisedValue());

    return values;
}

// Where each band's block goes, by the rule written out: the band with the k-th lowest
// frequency lands in band k's place; the selection (offset 0) stays with the place.
std::vector<float> expectedAfterSort (const std::vector<float>& before, const std::vector<int>& sourceOfBand)
{
    // Starting from a full copy keeps each selection and the parameter after the bands as they
    // were.
    auto after = before;

    // Reads from before, never from after, so blocks can trade places without one overwriting the
    // other. With sourceOfBand[1] = 5, index 19 (band 1, offset 1) takes the old value of index
    // 91.
    for (int band = 0; band < bandCount; ++band)
        for (int offset = 1; offset < bandSize; ++offset)
            after[(size_t) (bandSize * band + offset)] =
                before[(size_t) (bandSize * sourceOfBand[(size_t) band] + offset)];

    return after;
}
} // namespace

TEST (BandSortMoves, MovesEachBandsBlockButItsSelectionIntoItsPlaceByFrequency)
{
    const auto manager = makeBands ({ 0.9f, 0.1f, 0.5f, 0.3f, 0.7f, 0.2f });
    const auto before = normalisedValues (*manager);

    const auto moves = makeBandSortMoves (*manager, allFrequencyIndexes());
    // 6 * 17 = 102 moves. Band 4 already sits in its place, yet its 17 moves are counted too.
    ASSERT_EQ (moves.size(), (size_t) (bandCount * bandSortLayout::parametersPerBand));
    // The loop below uses 17 as a literal, so the constant is pinned here. As an example, m = 20
    // gives 18 * 1 + 1 + 3 = 22, the frequency index of band 1.
    EXPECT_EQ (bandSortLayout::parametersPerBand, 17);

    // Band by band, each block in index order from the band's active switch (offset 1).
    for (size_t m = 0; m < moves.size(); ++m)
        EXPECT_EQ (moves[m].first, bandSize * (int) (m / 17) + 1 + (int) (m % 17)) << m;

    // A move carries the value itself, not a source index, so writing one cannot spoil a later
    // one.
    for (const auto& [index, normalised] : moves)
        manager->getParameter (index).setNormalisedValue (normalised, true, ParameterChange::allPending);

    EXPECT_EQ (normalisedValues (*manager), expectedAfterSort (before, { 1, 5, 3, 2, 4, 0 }));

    // The strict comparison holds only because the six frequencies differ.
    for (int band = 1; band < bandCount; ++band)
        EXPECT_LT (manager->getParameter (frequencyIndex (band - 1)).getNormalisedValue(),
                   manager->getParameter (frequencyIndex (band)).getNormalisedValue());
}

TEST (BandSortMoves, SortsOnlyTheListedBandsAmongThemselves)
{
    const auto manager = makeBands ({ 0.9f, 0.8f, 0.5f, 0.3f, 0.7f, 0.2f });
    const auto before = normalisedValues (*manager);

    // Bands 0 (0.9) and 3 (0.3) trade places, giving 2 * 17 = 34 moves. Band 1 keeps its place
    // although its 0.8 is above the 0.5 of band 2.
    const auto moves = makeBandSortMoves (*manager, { frequencyIndex (0), frequencyIndex (3) });
    ASSERT_EQ (moves.size(), 34u);

    for (const auto& [index, normalised] : moves)
        manager->getParameter (index).setNormalisedValue (normalised, true, ParameterChange::allPending);

    EXPECT_EQ (normalisedValues (*manager), expectedAfterSort (before, { 3, 1, 2, 0, 4, 5 }));
}

TEST (BandSortMoves, BandsOfEqualFrequencyKeepTheirOrder)
{
    const auto manager = makeBands ({ 0.5f, 0.5f, 0.1f, 0.5f, 0.1f, 0.9f });
    const auto before = normalisedValues (*manager);

    // The list is complete before the loop writes its first value, so the sort sees only the old
    // frequencies. Bands 2 and 4 share 0.1 and come first in that order, then 0, 1 and 3 with 0.5.
    for (const auto& [index, normalised] : makeBandSortMoves (*manager, allFrequencyIndexes()))
        manager->getParameter (index).setNormalisedValue (normalised, true, ParameterChange::allPending);

    EXPECT_EQ (normalisedValues (*manager), expectedAfterSort (before, { 2, 4, 0, 1, 3, 5 }));
}

TEST (BandSortMoves, AListedIndexOutsideTheParametersGivesNoMoves)
{
    const auto manager = makeBands ({ 0.9f, 0.1f, 0.5f, 0.3f, 0.7f, 0.2f });

    // One bad index cancels the whole request, even beside a valid band. Adding an offset to the
    // largest int would overflow, so that index has to be rejected before such a sum.
    EXPECT_TRUE (makeBandSortMoves (*manager, { frequencyIndex (0), -1 }).empty());
    EXPECT_TRUE (makeBandSortMoves (*manager, { std::numeric_limits<int>::max() }).empty());
    EXPECT_TRUE (makeBandSortMoves (*manager, {}).empty());
}

TEST (BandSortMoves, TheControllerSortsAsOneStepThatUndoTakesBack)
{
    presetTest::freshMakerFolder();
    ManualClock clock;
    StateController controller (makeBands ({ 0.9f, 0.1f, 0.5f, 0.3f, 0.7f, 0.2f }), stateTest::settingsName,
                                ProcessSettings::shared(), clock.function());
    // Read through the controller because the manager's unique_ptr has been handed over to it.
    const auto before = normalisedValues (controller.getManager());

    controller.sortBands (allFrequencyIndexes());

    EXPECT_EQ (normalisedValues (controller.getManager()), expectedAfterSort (before, { 1, 5, 3, 2, 4, 0 }));
    // All the moved values together make a single history entry, so one undo has to bring back the
    // full list.
    EXPECT_EQ (controller.getHistory().getUndoCount(), 1);

    ASSERT_TRUE (controller.undo());
    EXPECT_EQ (normalisedValues (controller.getManager()), before);
}
