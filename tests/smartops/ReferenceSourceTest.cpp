/*
 * Checks where a LearnController can take its reference from (pink noise, its own learned input,
 * another instance found by name) and how that choice shows in its table, its pink-noise flag and
 * its change flag. Further tests fix the names of operations and targets and the controls that an
 * operation clears, which for the match operations depend on the reference. Many tests take the
 * change flag before the step under test, so that a flag seen afterwards comes from that step.
 */
#include "tests/smartops/LearnControllerTestSupport.h"

using namespace learnTest;

namespace
{
// getOperationTargets writes through a bare pointer, so the array must have room for all 37 flags.
// They start as false, so a flag that the call did not write would show up as cleared.
std::array<bool, 37> targetsOf (const LearnController& controller, int operation)
{
    std::array<bool, 37> flags {};
    flags.fill (false);
    controller.getOperationTargets (operation, flags.data());
    return flags;
}

// The flags that the operation clears, in ascending order.
std::vector<int> clearedFlags (const LearnController& controller, int operation)
{
    std::vector<int> cleared;
    const auto flags = targetsOf (controller, operation);

    for (int i = 0; i < (int) flags.size(); ++i)
        if (! flags[(size_t) i])
            cleared.push_back (i);

    return cleared;
}

// Builds a table from the flat form in which an instance hands out its bands: three values for
// each, in the order average, gated, percentile. Band 1 takes values 3, 4 and 5, and band 48 ends
// at value 146.
BandTable tableOf (const std::array<double, analysisBandCount * 3>& values)
{
    BandTable table;

    for (size_t i = 0; i < table.size(); ++i)
        table[i] = { values[3 * i], values[3 * i + 1], values[3 * i + 2] };

    return table;
}
} // namespace

TEST (LearnControllerReference, NamesOperationsAndTargets)
{
    ScriptedInstance instance;
    const auto& controller = instance.controller;

    // An operation's number in these tests is its position in this list, so "Auto HP/LP" is
    // operation 7. Inserting a name would shift the numbers after it.
    EXPECT_EQ (controller.getOperationNames(),
               juce::StringArray ({ "Static Match", "Dynamic Match", "Static Deresonate", "Dynamic Deresonate", "",
                                    "Generate Starting Point", "Generate Multiband", "Auto HP/LP" }));
    EXPECT_EQ (controller.getTargetNames(),
               juce::StringArray ({ "I", "II", "III", "IV", "V", "VI", "WB", "", "HP", "LP" }));

    for (const auto* name : { "I", "VI", "WB", "" })
        EXPECT_TRUE (controller.isBandTarget (name)) << name;

    EXPECT_FALSE (controller.isBandTarget ("HP"));
    EXPECT_FALSE (controller.isBandTarget ("LP"));

    // The range goes one past each end of the eight names, so numbers that belong to no operation
    // must answer false as well.
    for (int operation = -1; operation <= 8; ++operation)
    {
        EXPECT_EQ (controller.operationNeedsReference (operation), operation == 0 || operation == 1) << operation;
        EXPECT_EQ (controller.hasProcessedInputPreview (operation), operation == 0 || operation == 1) << operation;
    }

    EXPECT_EQ (controller.getReferenceFilePattern(), "*.veskzqref");
    EXPECT_EQ (controller.getAnalysisBandCount(), 49);
    EXPECT_EQ (controller.getDisplayPointCount(), 400);
    EXPECT_TRUE (controller.canShowReferenceOnDisplay());
}

TEST (LearnControllerReference, EachOperationClearsTheControlsItDoesNotUse)
{
    ScriptedInstance instance;
    const auto& controller = instance.controller;

    // The match operations clear nothing here because no pink-noise reference is set; with one
    // they clear flag 3, as the next test shows.
    EXPECT_EQ (clearedFlags (controller, 0), std::vector<int> {});
    EXPECT_EQ (clearedFlags (controller, 1), std::vector<int> {});
    EXPECT_EQ (clearedFlags (controller, 2), (std::vector<int> { 3, 10, 11, 12 }));
    EXPECT_EQ (clearedFlags (controller, 3), (std::vector<int> { 3, 10, 11, 12 }));
    EXPECT_EQ (clearedFlags (controller, 4), std::vector<int> {});
    EXPECT_EQ (clearedFlags (controller, 5), (std::vector<int> { 2, 3 }));
    EXPECT_EQ (clearedFlags (controller, 6), (std::vector<int> { 2, 3, 11, 12 }));
    // Clears 0 to 10 and leaves 11 to 36, almost the reverse of operation 6, which clears 11 and
    // 12.
    EXPECT_EQ (clearedFlags (controller, 7), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    // Numbers outside the list clear nothing: they leave every flag set rather than every flag
    // cleared.
    EXPECT_EQ (clearedFlags (controller, 8), std::vector<int> {});
    EXPECT_EQ (clearedFlags (controller, -1), std::vector<int> {});
}

// All 147 statistics at -16.317 dB; only then do the match operations hide "Match Loudness".
TEST (LearnControllerReference, PinkNoiseSetsEveryStatisticAndHidesMatchLoudness)
{
    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_FALSE (controller.hasReference());
    EXPECT_EQ (controller.getReferenceTable(), makeLevelBandTable (-200.0));

    // A learned reference comes first, to show that flag 3 goes away because of pink noise and not
    // because some reference is present.
    instance.learn (levels (-20.0));
    controller.useLearnedInputAsReference();
    EXPECT_TRUE (targetsOf (controller, 0)[3]);
    EXPECT_TRUE (targetsOf (controller, 1)[3]);

    // Takes the change that the learned reference raised, so that the flag checked below can only
    // come from pink noise.
    controller.takeReferenceChanged (true);
    controller.usePinkNoiseReference();

    const auto table = controller.getReferenceTable();
    int values = 0;

    for (const auto& band : table)
        for (const double value : { band.average, band.gated, band.percentile })
        {
            EXPECT_EQ (value, -16.317);
            ++values;
        }

    EXPECT_EQ (values, 147);
    EXPECT_TRUE (controller.hasReference());
    EXPECT_TRUE (controller.isReferencePinkNoise());
    // Passing false looks at the flag and leaves it raised; passing true clears it. Hence the
    // answers true, true, false.
    EXPECT_TRUE (controller.takeReferenceChanged (false));
    EXPECT_TRUE (controller.takeReferenceChanged (true));
    EXPECT_FALSE (controller.takeReferenceChanged (true));
    EXPECT_EQ (clearedFlags (controller, 0), std::vector<int> { 3 });
    EXPECT_EQ (clearedFlags (controller, 1), std::vector<int> { 3 });

    // The caller provides the room: getReferenceLevels has to fill one double for each of the 49
    // bands, and the array is not initialised beforehand.
    double gated[analysisBandCount];
    controller.getReferenceLevels (gated);
    EXPECT_TRUE (std::all_of (gated, gated + analysisBandCount, [] (double v) { return v == -16.317; }));
}

// Fails first with nothing learned and then with a curve that is too quiet, and neither attempt
// may create a reference.
TEST (LearnControllerReference, TheLearnedInputBecomesTheReferenceOnlyWhenUsable)
{
    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_FALSE (controller.useLearnedInputAsReference());

    instance.learn (levels (-45.0));
    EXPECT_FALSE (controller.useLearnedInputAsReference());
    EXPECT_FALSE (controller.hasReference());

    instance.learn (levels (-20.0));
    // Sets the pink-noise flag on purpose, so that the check below shows the learned input
    // clearing it.
    controller.usePinkNoiseReference();
    EXPECT_TRUE (controller.useLearnedInputAsReference());
    EXPECT_EQ (controller.getReferenceTable(), controller.getLearnedTable());
    EXPECT_EQ (controller.getReferenceTable()[0], (BandStatistics { -19.0, -20.0, -17.0 }));
    EXPECT_FALSE (controller.isReferencePinkNoise());
    EXPECT_TRUE (controller.takeReferenceChanged (true));
}

// The opposite direction: the reference table is copied over the learned one. Without a reference
// the call fails and leaves no learned input.
TEST (LearnControllerReference, TheReferenceBecomesTheLearnedInput)
{
    ScriptedInstance instance;
    auto& controller = instance.controller;
    EXPECT_FALSE (controller.setReferenceAsLearnedInput());
    EXPECT_FALSE (controller.hasLearnedInput());

    controller.usePinkNoiseReference();
    // Learning is running when the reference is taken over, to show that the call also ends it.
    controller.startLearning();
    EXPECT_TRUE (controller.setReferenceAsLearnedInput());
    EXPECT_FALSE (controller.isLearning());
    EXPECT_TRUE (controller.hasLearnedInput());
    EXPECT_TRUE (controller.hasUsableLearnedInput());
    EXPECT_EQ (controller.getLearnedTable(), makeLevelBandTable (-16.317));
    // A reference consists of band statistics only, so there is no finer spectrum to go with the
    // learned table.
    EXPECT_TRUE (controller.getLearnedSpectrum().empty());
}

// Clearing only withdraws the reference. The table still reads -16.317, so code must ask
// hasReference and not judge by the values; setReferenceAsLearnedInput does so and refuses.
// Clearing does not raise the change flag either, so a caller that watches only the flag will not
// notice it.
TEST (LearnControllerReference, ClearingKeepsTheValues)
{
    ScriptedInstance instance;
    auto& controller = instance.controller;
    controller.usePinkNoiseReference();
    controller.takeReferenceChanged (true);
    controller.clearReference();

    EXPECT_FALSE (controller.hasReference());
    EXPECT_EQ (controller.getReferenceTable(), makeLevelBandTable (-16.317));
    EXPECT_FALSE (controller.takeReferenceChanged (false));
    EXPECT_FALSE (controller.setReferenceAsLearnedInput());
}

//==============================================================================
// Another instance as the reference.

TEST (LearnControllerReference, AnotherInstanceServesOnceItHasLearned)
{
    // Uses two full processors instead of scripted ones, so the table really comes from learning
    // in b and reaches a through the lookup by name.
    auto a = makeProcessor();
    auto b = makeProcessor();
    b->setInstanceName ("Vocals", false);
    auto& controller = a->getLearnController();

    // Two different reasons for a refusal: "Vocals" exists but has not learned yet, and no
    // instance is called "Nobody".
    EXPECT_FALSE (controller.canUseInstanceAsReference ("Vocals"));
    EXPECT_FALSE (controller.canUseInstanceAsReference ("Nobody"));

    learnSignal (*b, pinkNoise (2, 2 * 48000, 11));
    EXPECT_TRUE (controller.canUseInstanceAsReference ("Vocals"));

    controller.takeReferenceChanged (true);
    ASSERT_TRUE (controller.setReferenceFromInstance ("Vocals"));

    // Refreshed before copying, so that the expected values are those of b's learned state.
    b->refreshData (DataId::analysisBandTable);
    std::array<double, analysisBandCount * 3> expected {};
    ASSERT_TRUE (b->copyDataArray (DataId::analysisBandTable, expected.data(), (int) expected.size()));
    EXPECT_EQ (controller.getReferenceTable(), tableOf (expected));
    EXPECT_TRUE (controller.hasReference());
    EXPECT_FALSE (controller.isReferencePinkNoise());
    EXPECT_TRUE (controller.takeReferenceChanged (true));

    // A failed lookup must not raise the change flag, which was taken just above.
    EXPECT_FALSE (controller.setReferenceFromInstance ("Nobody"));
    EXPECT_FALSE (controller.takeReferenceChanged (false));
}

// Another instance's table is outside input: a table of another length, or with a value that is
// not finite, changes nothing.
TEST (LearnControllerReference, AnUnsoundTableOfAnotherInstanceChangesNothing)
{
    ScriptedInstance own;
    ScriptedInstance other;
    other.processor.setInstanceName ("Other", false);
    // Gives the controller a known reference with its change already taken, so that any effect of
    // a refused table would show.
    own.controller.usePinkNoiseReference();
    own.controller.takeReferenceChanged (true);

    auto nan = bandTable (levels (-20.0));
    // Value 100 is 3 x 33 + 1, the second statistic of band 33, so a check of only the first
    // values would miss it.
    nan[100] = std::numeric_limits<double>::quiet_NaN();
    const auto sound = bandTable (levels (-20.0));

    // One value short of 147, one value not finite, and two answers that are not arrays at all.
    for (const auto& table : { toVar (sound.data(), 146), toVar (nan), juce::var ("x"), juce::var (1.0) })
    {
        other.processor.setAnswer (DataId::analysisBandTable, table);
        EXPECT_FALSE (own.controller.setReferenceFromInstance ("Other"));
        EXPECT_EQ (own.controller.getReferenceTable(), makeLevelBandTable (-16.317));
        EXPECT_TRUE (own.controller.isReferencePinkNoise());
        EXPECT_FALSE (own.controller.takeReferenceChanged (false));
    }

    // With 148 values the table is refused as a whole and not cut down to the first 147.
    std::vector<double> longer (sound.begin(), sound.end());
    longer.push_back (0.0);
    other.processor.setAnswer (DataId::analysisBandTable, toVar (longer.data(), (int) longer.size()));
    EXPECT_FALSE (own.controller.setReferenceFromInstance ("Other"));

    // The same instance with a sound table is accepted, so the refusals above were due to the
    // tables and not to the lookup.
    other.processor.setAnswer (DataId::analysisBandTable, toVar (sound));
    EXPECT_TRUE (own.controller.setReferenceFromInstance ("Other"));
    EXPECT_EQ (own.controller.getReferenceTable(), tableOf (sound));
}
