/*
 * Checks the undo history of a StateController: which changes merge into one step, how many steps
 * are kept, what undo and redo bring back and which texts describe them. The tests drive the
 * controller through parameter changes, preset selections, renames, A/B switches and copies, then
 * walk the history and compare values or whole captured states. Merging depends on the time
 * between changes, so the fixture owns a manual clock, and a test has to advance it before a
 * change that must start a step of its own. A description names the value or state that undoing
 * would restore, not the one just set.
 */
#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace presetTest;
using namespace stateTest;

namespace
{
class StateControllerHistoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        freshMakerFolder();
        controller = makeController (clock);
        // Clears whatever making the controller left in the flag, so a test that reads it sees
        // only its own steps.
        controller->consumeHistoryChanged();
    }

    // Every parameter's plain value, the current slot, its name and the A/B state with the
    // values of the state not selected (which follows the parameters while A/B is initial).
    struct State
    {
        std::vector<double> values;
        int preset;
        juce::String name;
        bool bSelected;
        bool abInitial;
        // Filled even while A/B is initial and left out of operator==; it serves the test that
        // looks at B alone.
        std::vector<double> valuesOfB;
        // Stays empty while A/B is initial, so two initial states are compared without it.
        std::vector<double> inactiveValues;

        // Compares doubles exactly, with no tolerance: undo and redo must bring back the identical
        // values, not close ones.
        bool operator== (const State& other) const
        {
            return values == other.values && preset == other.preset && name == other.name
                   && bSelected == other.bSelected && abInitial == other.abInitial
                   && inactiveValues == other.inactiveValues;
        }
    };

    State state()
    {
        auto& manager = controller->getManager();
        State s { {},
                  manager.getCurrentPreset(),
                  controller->getCurrentPresetName(),
                  manager.isBSelected(),
                  manager.isAbInitial(),
                  {},
                  {} };
        const auto& inactive = manager.isBSelected() ? manager.getStateA() : manager.getStateB();

        for (int i = 0; i < count; ++i)
        {
            s.values.push_back (controller->getValue (i));
            s.valuesOfB.push_back (manager.getStateB().getValue (i));

            if (! manager.isAbInitial())
                s.inactiveValues.push_back (inactive.getValue (i));
        }

        return s;
    }

    // Moves the clock before the change, so the interval given is the pause since the previous
    // change. The default of 2000 ms is long enough to start a new step even for the same
    // parameter; the tests of merging pass shorter ones.
    void change (int index, float normalised, uint32_t afterMilliseconds = 2000)
    {
        clock.advance (afterMilliseconds);
        controller->setNormalisedWithUndo (index, normalised);
    }

    ManualClock clock;
    std::unique_ptr<StateController> controller;
};
} // namespace

TEST_F (StateControllerHistoryTest, TwoHundredFiftyFiveStepsAreKept)
{
    const float first = controller->getNormalisedValue (gain);

    // 256 changes, each of another parameter than the one before and 60 ms after it.
    for (int i = 0; i < 256; ++i)
        change (i % 2 == 0 ? gain : q, (float) (i + 1) / 512.0f, 60);

    int undone = 0;

    // undo() returns false once no step is left, which ends the loop and makes the counter the
    // number of steps kept.
    while (controller->undo())
        ++undone;

    EXPECT_EQ (undone, 255);
    EXPECT_NE (controller->getNormalisedValue (gain), first) << "the first change can no longer be undone";
    // The oldest step left is the change of q to 2/512. The one dropped set gain to 1/512, so
    // undoing the later gain step to 3/512 stops there.
    EXPECT_EQ (controller->getNormalisedValue (gain), 1.0f / 512.0f);
}

TEST_F (StateControllerHistoryTest, QuickChangesOfTwoParametersAreOneStep)
{
    const float gainBefore = controller->getNormalisedValue (gain);
    const float freqBefore = controller->getNormalisedValue (freq);

    change (freq, 0.2f);
    change (gain, 0.9f, 10);

    ASSERT_EQ (controller->getHistory().getUndoCount(), 1);
    EXPECT_EQ (controller->getHistory().getNextUndo()->kind, HistoryEntryKind::multiParameterChange);
    // Gain comes first in the text although freq was changed first, and both values are those from
    // before the changes.
    EXPECT_EQ (controller->getUndoDescription(),
               "Change \"Band 1 gain\" to 0.0 dB and \"Band 1 frequency\" to 1200 Hz");

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (gain), gainBefore);
    EXPECT_EQ (controller->getNormalisedValue (freq), freqBefore);
    EXPECT_FALSE (controller->canUndo());
}

TEST_F (StateControllerHistoryTest, AChangeOfAnotherParameter60MillisecondsLaterIsANewStep)
{
    change (freq, 0.2f);
    change (gain, 0.9f, 60);

    EXPECT_EQ (controller->getHistory().getUndoCount(), 2);
    EXPECT_EQ (controller->getUndoDescription(), "Change \"Band 1 gain\" parameter value back to 0.0 dB");
}

TEST_F (StateControllerHistoryTest, OneControlMovedWithoutASecondsPauseIsOneStep)
{
    const float before = controller->getNormalisedValue (q);

    // Twenty changes 500 ms apart span 9.5 seconds and still make one step, so the pause is
    // counted from the latest change and not from the start of the step.
    for (int i = 0; i < 20; ++i)
        change (q, 0.3f + 0.02f * (float) i, 500);

    ASSERT_EQ (controller->getHistory().getUndoCount(), 1);

    // Exactly 1000 ms already separates the steps; the limit itself does not merge.
    change (q, 0.9f, 1000);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2) << "after a pause of a full second";

    ASSERT_TRUE (controller->undo());
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (q), before);
}

TEST_F (StateControllerHistoryTest, UndoRedoUndoReturnsToTheSameStates)
{
    // One step of every kind.
    change (gain, 0.8f);
    controller->selectPreset (2);
    change (freq, 0.1f);
    controller->copyAtoB();
    controller->selectB();
    change (q, 0.9f);
    controller->copyBtoA();
    controller->renameCurrentPreset ("Renamed");
    change (type, 0.0f);
    // Only 10 ms after the change of type, so both form one multi-parameter step. That makes 11
    // steps in all, and with the starting state the 12 states expected below.
    change (outputGain, 0.1f, 10);

    ParamSnapshot snapshot (count);
    controller->captureValues (snapshot);
    snapshot.setValue (freq, 40.0, true);
    clock.advance (2000);
    controller->applySnapshotWithUndo (snapshot);

    const auto element = juce::parseXML (R"(<fragment _Partial_="1" bandGain_1="-6.0"/>)");
    clock.advance (2000);
    controller->applyPresetXmlWithUndo (*element);

    // Ordered from newest to oldest: index 0 is the state after the last step, and the last
    // element is the state before the first step.
    std::vector<State> states { state() };

    while (controller->undo())
        states.push_back (state());

    ASSERT_EQ (states.size(), 12u);
    EXPECT_FALSE (controller->undo());

    // Redo runs from the oldest state to the newest, so the index counts down and each redo from
    // state i must land on state i - 1.
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE (controller->redo());
        EXPECT_TRUE (state() == states[i - 1]) << "redo " << i;
    }

    EXPECT_FALSE (controller->redo());

    // A second pass of undo shows that redo restored the steps themselves and not just the values.
    for (size_t i = 1; i < states.size(); ++i)
    {
        ASSERT_TRUE (controller->undo());
        EXPECT_TRUE (state() == states[i]) << "undo " << i;
    }
}

TEST_F (StateControllerHistoryTest, UndoingTheCopyIntoTheSelectedStateBringsItsEditsBack)
{
    // Ends the initial A/B state, so the edit made in B below does not reach A and the second copy
    // has different values to overwrite.
    controller->copyAtoB();
    controller->selectB();
    change (gain, 0.75f);

    // B is selected, so the copy replaces the live values: gain falls from the edited 0.75 to the
    // 0.5 that A still holds.
    controller->copyAtoB();
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.5f);
    EXPECT_EQ (controller->getUndoDescription(), "Restore overwritten values by copy A>B operation");

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.75f);
    EXPECT_FALSE (controller->getManager().isAbInitial());
}

TEST_F (StateControllerHistoryTest, UndoingACopyWhileABWasInitialMakesItInitialAgain)
{
    controller->selectB();
    change (gain, 0.75f);
    controller->selectA();

    controller->copyAtoB();
    EXPECT_FALSE (controller->getManager().isAbInitial());
    EXPECT_EQ (controller->getUndoDescription(), "Revert A>B to initial state");
    // Taken after the copy and before the undo, so the comparison below shows that undoing resets
    // the initial mark without touching B.
    const auto valuesOfB = state().valuesOfB;

    ASSERT_TRUE (controller->undo());
    EXPECT_TRUE (controller->getManager().isAbInitial());
    EXPECT_EQ (state().valuesOfB, valuesOfB) << "B keeps its values";
    EXPECT_EQ (controller->getRedoDescription(), "Restore overwritten values by copy A>B operation")
        << "redoing separates A and B again";

    // The undo made A/B initial again, so this copy gets the text about the initial state as well,
    // now for the other direction.
    controller->copyBtoA();
    EXPECT_EQ (controller->getUndoDescription(), "Revert B>A to initial state");
}

TEST_F (StateControllerHistoryTest, EachKindOfStepSaysWhatItRestores)
{
    EXPECT_EQ (controller->getUndoDescription(), "");
    EXPECT_EQ (controller->getRedoDescription(), "");

    change (type, 0.0f);
    EXPECT_EQ (controller->getUndoDescription(), "Change \"Band 1 type\" parameter value back to Bell");

    controller->selectPreset (2);
    EXPECT_EQ (controller->getUndoDescription(), "Change the current preset back to \"Default\"");

    controller->renameCurrentPreset ("Shiny");
    EXPECT_EQ (controller->getUndoDescription(), "Restore the preset name back to \"Bright\"");

    controller->selectB();
    EXPECT_EQ (controller->getUndoDescription(), "Restore A/B back to A");

    // Separates A and B. Without it the later copy would start from an initial A/B and be
    // described as a revert to the initial state instead of as overwritten values.
    controller->copyBtoA();
    controller->selectA();
    EXPECT_EQ (controller->getUndoDescription(), "Restore A/B back to B");

    controller->copyBtoA();
    EXPECT_EQ (controller->getUndoDescription(), "Restore overwritten values by copy B>A operation");

    ParamSnapshot snapshot (count);
    controller->captureValues (snapshot);
    controller->applySnapshotWithUndo (snapshot);
    EXPECT_EQ (controller->getUndoDescription(), "Restore \"Shiny\" preset values");

    // For a snapshot the redo text equals the undo text, whereas the first copy out of an initial
    // A/B has a different text for each.
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getRedoDescription(), "Restore \"Shiny\" preset values");
}

TEST_F (StateControllerHistoryTest, AMultiParameterTextEndsAfterSixParts)
{
    const std::vector<std::pair<int, float>> six { { quality, 0.1f }, { gain, 0.1f },   { freq, 0.1f },
                                                   { type, 0.1f },    { active, 0.1f }, { q, 0.1f } };

    clock.advance (2000);
    controller->setNormalisedValues (six);

    // The parts do not follow the order of the pairs passed in: quality is given first but named
    // last.
    const juce::String sixParts = "Change \"Band 1 gain\" to 0.0 dB and \"Band 1 frequency\" to 1200 Hz"
                                  " and \"Band 1 type\" to Bell and \"Band 1 active\" to On"
                                  " and \"Band 1 Q\" to 0.50 and \"Quality\" to Precise-";
    EXPECT_EQ (controller->getUndoDescription(), sixParts + " <...>") << "also when there are exactly six";

    // The clock has not moved since the six values were set, so this change merges into their step
    // as its seventh part.
    controller->setNormalisedWithUndo (outputGain, 0.0f);
    EXPECT_EQ (controller->getUndoDescription(), sixParts + " <...>") << "a seventh part is not shown";

    clock.advance (2000);
    // After the pause this is a new step, and its text shows the values from the step before,
    // where both parameters were set to 0.1.
    controller->setNormalisedValues ({ { gain, 0.2f }, { freq, 0.2f } });
    EXPECT_EQ (controller->getUndoDescription(),
               "Change \"Band 1 gain\" to -14.4 dB and \"Band 1 frequency\" to "
                   + controller->getManager().getParameter (freq).getTextForNormalised (0.1f) + " Hz");
}

TEST_F (StateControllerHistoryTest, OnlyNewStepsReportAChangedHistory)
{
    change (gain, 0.1f);
    EXPECT_TRUE (controller->consumeHistoryChanged());
    EXPECT_FALSE (controller->consumeHistoryChanged());

    change (freq, 0.1f, 10);
    EXPECT_FALSE (controller->consumeHistoryChanged()) << "merged into the newest step";

    // Undo and redo raise the flag too, although neither adds a step; of the actions here only the
    // merged change leaves it down.
    controller->undo();
    EXPECT_TRUE (controller->consumeHistoryChanged());
    controller->redo();
    EXPECT_TRUE (controller->consumeHistoryChanged());
}

TEST_F (StateControllerHistoryTest, DeletingTheCurrentUserPresetPrunesItsSteps)
{
    ASSERT_TRUE (controller->storeUserPreset (25, "U"));
    // Undoing this step would lead back to slot 25, so it has to go when that preset is deleted,
    // even though it was recorded before P was selected.
    controller->selectPreset (0);

    controller->selectPreset (2); // P
    change (gain, 0.9f);
    controller->selectPreset (25); // U
    change (gain, 0.1f);
    change (q, 0.2f);
    controller->renameCurrentPreset ("Renamed U");

    ASSERT_TRUE (controller->deleteCurrentUserPreset());

    EXPECT_EQ (controller->getManager().getCurrentPreset(), 2) << "P is selected again";
    EXPECT_FALSE (fileHoldsUserPreset (1000, "U"));
    EXPECT_FALSE (controller->getManager().findSlot (25)->isStored());
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2)
        << "the selection of P and the change made while P was current; the way back from U went too";
    // The newest step left is the gain edit on P. Its former value, 4.0 dB, is the one that
    // selecting P had set.
    EXPECT_EQ (controller->getUndoDescription(), "Change \"Band 1 gain\" parameter value back to 4.0 dB");
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.9f) << "P keeps the edit made while it was current";
    EXPECT_TRUE (controller->consumeHistoryChanged());
}

TEST_F (StateControllerHistoryTest, SelectingTheStateAlreadySelectedRecordsNothing)
{
    change (gain, 0.75f);
    // Leaves a redo step behind, and its survival below shows that selecting A again recorded
    // nothing.
    ASSERT_TRUE (controller->undo());
    const auto before = state();
    // Read after the undo, so that selectA() is the one call that could move the count before it
    // is compared.
    const auto replacements = controller->getReplacementCount();

    controller->selectA();
    EXPECT_TRUE (state() == before);
    EXPECT_TRUE (controller->canRedo()) << "the redo step stays";
    EXPECT_EQ (controller->getHistory().getUndoCount(), 0);
    EXPECT_EQ (controller->getReplacementCount(), replacements);

    controller->selectB();
    controller->selectB();
    EXPECT_EQ (controller->getHistory().getUndoCount(), 1) << "one step for the one change";
}
