/*
 * Drives a StateController through its calls and checks what they leave behind: values, change
 * flags for engine, editor and host, the modified mark, A/B states, undo history and the settings
 * file. Flags and the history-changed mark stay set until consumed, so tests often clear them just
 * before the call they examine. The clock is advanced by hand, which decides whether two changes
 * are far enough apart to be separate steps. The last tests cover the replacement count, which is
 * odd while values are being replaced as a whole and lets a reader on another thread discard what
 * it read meanwhile.
 */
#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using namespace presetTest;
using namespace stateTest;

namespace
{
// Gives every test a controller of its own over a fresh maker folder. SetUp() clears the change
// flags and the history-changed mark after construction, so whatever a test finds set later was
// raised by its own calls.
class StateControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        freshMakerFolder();
        controller = makeController (clock);
        clearChangeFlags (controller->getManager());
        controller->consumeHistoryChanged();
    }

    // Looks the parameter up on each call instead of keeping a reference, since a test may put
    // another parameter at the same index with setParameter().
    Parameter& parameter (int index) { return controller->getManager().getParameter (index); }

    // A change far enough from the last one to be a step of its own.
    void change (int index, float normalised)
    {
        // The advance has to come before the change, because the gap that counts is the one to the
        // change before.
        clock.advance (2000);
        controller->setNormalisedWithUndo (index, normalised);
    }

    // SetUp() hands this clock to the controller and change() moves it on, so no test has to sleep
    // to get a separate undo step.
    ManualClock clock;
    std::unique_ptr<StateController> controller;
};
} // namespace

// Setting the value a parameter already has is no undo step, yet it counts as an edit: the flags
// go up, the preset becomes modified and the A/B states no longer count as equal. The editor's
// setter differs here and ignores an unchanged value.
TEST_F (StateControllerTest, SettingAnUnchangedValueRecordsNothingButStillFlagsEveryConsumer)
{
    ASSERT_FALSE (controller->isModified());
    const float current = controller->getNormalisedValue (gain);

    controller->setNormalisedWithUndo (gain, current);

    EXPECT_FALSE (controller->canUndo());
    EXPECT_FALSE (controller->consumeHistoryChanged());
    EXPECT_EQ (parameter (gain).getChangeFlags(), ParameterChange::allPending);
    EXPECT_TRUE (controller->isModified());
    EXPECT_FALSE (controller->isAbEqual());
}

TEST_F (StateControllerTest, AChangeIsRecordedAndFlaggedForEveryConsumer)
{
    const float before = controller->getNormalisedValue (freq);
    controller->setNormalisedWithUndo (freq, 0.25f);

    EXPECT_EQ (controller->getNormalisedValue (freq), 0.25f);
    EXPECT_EQ (parameter (freq).getChangeFlags(), ParameterChange::allPending);
    EXPECT_TRUE (controller->consumeHistoryChanged());
    // An ASSERT, because getNextUndo() is dereferenced on the next lines and there must be a step
    // to point at.
    ASSERT_EQ (controller->getHistory().getUndoCount(), 1);
    EXPECT_EQ (controller->getHistory().getNextUndo()->kind, HistoryEntryKind::parameterChange);
    EXPECT_EQ (controller->getHistory().getNextUndo()->previousNormalised, before);
}

TEST_F (StateControllerTest, InvalidIndexesAndValuesThatAreNoNumbersChangeNothing)
{
    // Indexes out of range resolve to the shared invalidParameter. Its value is noted first to
    // prove that writes through a bad index don't reach it, since it would then give other readers
    // a changed value.
    const auto before = invalidParameter.getNormalisedValue();

    // The index count is the interesting one: it is one past the last parameter, where an
    // off-by-one check would let it through.
    for (const int index : { -1, (int) count, std::numeric_limits<int>::max() })
    {
        controller->setNormalisedWithUndo (index, 0.5f);
        controller->setNormalisedFromEditor (index, 0.5f);
        controller->beginParameterGesture (index);
        controller->endParameterGesture (index);
    }

    // The index is valid here, so it is the value that has to be turned away. Infinity is refused
    // as well as NaN, not clamped to the end of the range.
    controller->setNormalisedWithUndo (gain, std::numeric_limits<float>::quiet_NaN());
    controller->setNormalisedWithUndo (gain, std::numeric_limits<float>::infinity());

    EXPECT_FALSE (controller->canUndo());
    EXPECT_FALSE (controller->isModified());
    EXPECT_EQ (invalidParameter.getNormalisedValue(), before);
    EXPECT_EQ (parameter (gain).getChangeFlags(), 0);

    // The accessors read the placeholder instead of failing.
    EXPECT_EQ (controller->getNormalisedValue (-1), invalidParameter.getNormalisedValue());
    EXPECT_EQ (controller->getIntMaximum (count), 1);
}

// A gesture puts its step into the history when it begins and decides at its end whether to keep
// it. The step remembers the value from before the gesture, however many values are set in
// between.
TEST_F (StateControllerTest, AGestureIsOneStepAndOneThatEndsWhereItBeganIsNone)
{
    const float start = controller->getNormalisedValue (q);

    controller->beginParameterGesture (q);
    EXPECT_TRUE (controller->consumeHistoryChanged());

    for (float n : { 0.3f, 0.4f, 0.6f })
    {
        // 3000 is more than the 2000 that change() uses to get a step of its own, so it is the
        // gesture, not the timing, that holds the three changes together.
        clock.advance (3000);
        controller->setNormalisedWithUndo (q, n);
    }

    controller->endParameterGesture (q);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 1) << "no step during the gesture";
    EXPECT_EQ (controller->getHistory().getNextUndo()->previousNormalised, start);

    // Away and back again: the gesture takes its step back.
    controller->beginParameterGesture (q);
    // The first gesture left q at 0.6. This one goes to 0.9 and back to 0.6, so the undo count is
    // 1 again at its end.
    controller->setNormalisedWithUndo (q, 0.9f);
    controller->setNormalisedWithUndo (q, 0.6f);
    // Beginning the gesture raised the mark too. It is consumed here so that the check after
    // endParameterGesture() sees the removal of the step and not its creation.
    controller->consumeHistoryChanged();
    controller->endParameterGesture (q);

    EXPECT_EQ (controller->getHistory().getUndoCount(), 1);
    EXPECT_TRUE (controller->consumeHistoryChanged());

    // After the gesture, changes are recorded again.
    change (q, 0.1f);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2);
}

TEST_F (StateControllerTest, ParametersStyledNoUndoLeaveNoHistory)
{
    // Replaces the parameter at this index with one that has the noUndo style, since the style is
    // given at construction.
    controller->getManager().setParameter (bypass,
                                           new BooleanParameter ("bypass_master", "Bypass", "", false, "Off|On",
                                                                 ParameterStyle::notStored | ParameterStyle::noUndo));

    controller->beginParameterGesture (bypass);
    controller->setNormalisedWithUndo (bypass, 1.0f);
    controller->endParameterGesture (bypass);
    change (bypass, 0.0f);

    EXPECT_FALSE (controller->canUndo());
    EXPECT_EQ (controller->getBoolValue (bypass), false);
    // Without history the change is still an edit: noUndo keeps it out of the undo steps but not
    // out of the modified mark.
    EXPECT_TRUE (controller->isModified());
}

// A change from the editor raises every flag but the host's and records no step, so a caller that
// wants undo has to use setNormalisedWithUndo().
TEST_F (StateControllerTest, EditorChangesSkipTheHostAndTheHistory)
{
    controller->setNormalisedFromEditor (active, 0.0f);

    EXPECT_FALSE (controller->getBoolValue (active));
    EXPECT_EQ (parameter (active).getChangeFlags(), ParameterChange::allPendingExceptHost);
    EXPECT_FALSE (controller->canUndo());
    EXPECT_TRUE (controller->isModified());

    // The first call's flags would still be pending, so without this the repeated call could not
    // be shown to raise none.
    clearChangeFlags (controller->getManager());
    controller->setNormalisedFromEditor (active, 0.0f);
    EXPECT_EQ (parameter (active).getChangeFlags(), 0) << "an unchanged value does nothing";
}

// The take functions return the value and clear the engine's flag in one call. The host's and the
// editor's flags have to survive that, as each consumer clears its own.
TEST_F (StateControllerTest, TakingAValueClearsOnlyTheEngineFlag)
{
    controller->setNormalisedWithUndo (type, 0.0f);

    EXPECT_TRUE (controller->isDspUpdatePending (type));
    EXPECT_EQ (controller->takeIntValue (type), 0);
    EXPECT_FALSE (controller->isDspUpdatePending (type));
    EXPECT_TRUE (controller->consumeChangeFlags (type, ParameterChange::hostPending));

    // Marks the engine flag without changing the value, so active is still true when it is taken.
    controller->markDspUpdatePending (active);
    EXPECT_TRUE (controller->takeBoolValue (active));
    EXPECT_FALSE (controller->isDspUpdatePending (active));

    controller->setChangeFlagsOnAll (ParameterChange::editorPending);
    // Consuming reports the flag once and clears it, so the second call returns false.
    EXPECT_TRUE (controller->consumeChangeFlags (outputGain, ParameterChange::editorPending));
    EXPECT_FALSE (controller->consumeChangeFlags (outputGain, ParameterChange::editorPending));
}

TEST_F (StateControllerTest, TextsAndRangesGoThroughTheParameter)
{
    EXPECT_EQ (controller->getTextForValue (type, 2.0), "High S");
    // -3.25 lies exactly between two texts of one decimal, and the expected result is the one
    // nearer zero.
    EXPECT_EQ (controller->getTextForValue (gain, -3.25), "-3.2");

    float n = 0.0f;
    EXPECT_TRUE (controller->textToNormalised (gain, "9", n));
    // Gain runs from -18 to 18 here, so 9 becomes (9 + 18) / 36 = 0.75.
    EXPECT_EQ (n, 0.75f);
    // A text that names none of the choices is reported by the return value, so callers have to
    // check it before they use n.
    EXPECT_FALSE (controller->textToNormalised (type, "Sideways", n));

    controller->setParameterLimits (q, 0.3, 1.6, 0.7071067811865476);
    EXPECT_EQ (parameter (q).getLimitHigh(), 1.6);
    EXPECT_EQ (parameter (q).getDecimals(), 2);

    // The range changes around the value: gain stays at 0 although its normalised position is
    // worked out from new limits.
    controller->setRangeKeepingValue (gain, -12.0, 12.0, 0.0);
    EXPECT_EQ (controller->getIntMinimum (gain), -12);
    EXPECT_EQ (controller->getIntMaximum (gain), 12);
    EXPECT_EQ (controller->getValue (gain), 0.0);
}

// The reset touches gain and outputGain but adds a single step, so one undo has to bring both
// back.
TEST_F (StateControllerTest, ResettingTheLevelsIsOneStep)
{
    change (gain, 0.9f);
    change (outputGain, 0.1f);
    const int steps = controller->getHistory().getUndoCount();

    // Moves past the last change, so that the reset can't be taken as part of the outputGain step
    // before it.
    clock.advance (2000);
    controller->resetLevelParameters();

    EXPECT_EQ (controller->getValue (gain), parameter (gain).getDefaultValue());
    EXPECT_EQ (controller->getValue (outputGain), parameter (outputGain).getDefaultValue());
    EXPECT_EQ (controller->getHistory().getUndoCount(), steps + 1);

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.9f);
    EXPECT_EQ (controller->getNormalisedValue (outputGain), 0.1f);
}

// The two arguments name a span of parameters: freq and type go back to the preset's values as
// well, though neither is passed. The preset counts as modified afterwards even so.
TEST_F (StateControllerTest, RevertingParametersToThePresetIsOneStep)
{
    controller->selectPreset (2);
    change (gain, 0.0f);
    change (freq, 0.0f);
    change (type, 0.0f);

    clock.advance (2000);
    controller->revertParametersToPreset (gain, q);

    EXPECT_EQ (controller->getValue (gain), 4.0);
    EXPECT_EQ (controller->getValue (freq), 6000.0);
    EXPECT_EQ (parameter (type).getText(), "High S");
    EXPECT_TRUE (controller->isModified());

    const auto* step = controller->getHistory().getNextUndo();
    ASSERT_EQ (step->kind, HistoryEntryKind::multiParameterChange);
    // The step keeps the earlier values of five parameters, not just of the three changed above,
    // so undo can restore the span as a whole.
    EXPECT_EQ (step->previousNormalisedByIndex.size(), 5u);

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.0f);
    EXPECT_EQ (controller->getNormalisedValue (freq), 0.0f);
}

TEST_F (StateControllerTest, StepsToANeighbourThatIsNotThereChangeNothing)
{
    // A change that is undone leaves one redo step and no undo step. Recording anything new would
    // drop that redo step, which makes it a good witness for calls that must record nothing.
    change (gain, 0.2f);
    controller->undo();
    ASSERT_TRUE (controller->canRedo());
    controller->consumeHistoryChanged();

    EXPECT_FALSE (controller->selectPreviousPreset()) << "slot 0 is the first";
    EXPECT_TRUE (controller->canRedo()) << "the history is unchanged, its redo steps included";
    EXPECT_FALSE (controller->canUndo());
    EXPECT_FALSE (controller->consumeHistoryChanged());

    // Slot 24 is the last factory slot, as user slots begin at 25. With those empty there is no
    // next preset, and the call returns false without wrapping round to slot 0.
    controller->selectPreset (24);
    EXPECT_FALSE (controller->selectNextPreset()) << "no user slot holds a preset";
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 24);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 1);

    EXPECT_TRUE (controller->selectPreviousPreset());
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 23);
    EXPECT_EQ (controller->getHistory().getNextUndo()->presetIndex, 24);
}

// A preset step stores the slot that was current before, which is where undo has to go: choosing 1
// from 0 records 0.
TEST_F (StateControllerTest, SelectingAPresetRecordsTheSlotBefore)
{
    controller->selectPreset (1);
    EXPECT_EQ (controller->getValue (gain), -3.5);
    EXPECT_EQ (controller->getHistory().getNextUndo()->presetIndex, 0);
    EXPECT_FALSE (controller->isModified());
    EXPECT_TRUE (controller->consumeHistoryChanged());

    // There are 25 factory slots and 60 user slots, so 84 is the last index and 85 is one too
    // many. Slot 30 exists but holds no preset, which selectPresetIfValid() turns down.
    controller->selectPreset (85);
    controller->selectPreset (-1);
    controller->selectPresetIfValid (30);
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 1);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 1);

    controller->selectPresetIfValid (2);
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 2);
}

TEST_F (StateControllerTest, PresetNamesAndTheirSearch)
{
    EXPECT_EQ (controller->getPresetName (0), "Default");
    EXPECT_EQ (controller->getPresetName (3), "PRST003");
    EXPECT_EQ (controller->getPresetName (25), "N/A") << "an empty user slot";
    EXPECT_EQ (controller->getPresetName (85), "N/A");
    EXPECT_EQ (controller->getCurrentPresetName(), "Default");

    // The search ignores case, so "BRIGHT" finds the preset called "Bright".
    EXPECT_TRUE (controller->hasPresetNamed ("default"));
    EXPECT_TRUE (controller->hasPresetNamed ("BRIGHT"));
    EXPECT_TRUE (controller->hasPresetNamed ("user060"));
    EXPECT_FALSE (controller->hasPresetNamed ("Dark"));
}

// Renaming needs a preset that was chosen first, and becomes an undo step just for the current
// slot. Renaming another slot takes effect at once without entering the history.
TEST_F (StateControllerTest, RenamingTheCurrentPresetIsAStep)
{
    controller->renamePreset (0, "Mine");
    EXPECT_EQ (controller->getPresetName (0), "Default") << "no preset chosen yet";
    EXPECT_FALSE (controller->canUndo());
    EXPECT_FALSE (controller->isModified());

    controller->selectPreset (2);
    // Clears the mark in case selecting the preset raised it, so that the check below is about the
    // rename.
    controller->getManager().consumePresetListChanged();
    controller->renameCurrentPreset ("Brighter");
    EXPECT_EQ (controller->getCurrentPresetName(), "Brighter");
    EXPECT_TRUE (controller->isModified());
    EXPECT_TRUE (controller->getManager().consumePresetListChanged());
    ASSERT_EQ (controller->getHistory().getNextUndo()->kind, HistoryEntryKind::presetRename);

    controller->renameCurrentPreset ("Brighter");
    // Two steps in all: choosing preset 2 and the first rename.
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2) << "the same name is no step";

    controller->renamePreset (1, "Least");
    EXPECT_EQ (controller->getPresetName (1), "Least");
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2) << "another slot is no step";

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getCurrentPresetName(), "Bright");
}

// Storing makes the user slot current and gives it the edited values, while the factory preset
// they came from returns to its own. The undo count stays as it was.
TEST_F (StateControllerTest, StoringAUserPresetMovesTheEditsIntoIt)
{
    controller->selectPreset (2);
    change (gain, 0.25f);
    const int steps = controller->getHistory().getUndoCount();

    const int slot = controller->findFreeUserSlot();
    ASSERT_EQ (slot, 25);
    ASSERT_TRUE (controller->storeUserPreset (slot, "Mine"));

    auto& manager = controller->getManager();
    EXPECT_EQ (manager.getCurrentPreset(), 25);
    EXPECT_EQ (controller->getCurrentPresetName(), "Mine");
    EXPECT_FALSE (controller->isModified()) << "the new preset holds the values as they are";
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.25f);
    // The normalised 0.25 on gain's range of -18 to 18 is -18 + 0.25 * 36 = -9.
    EXPECT_EQ (manager.findSlot (25)->getValue (gain), -9.0);
    EXPECT_EQ (manager.findSlot (2)->getValue (gain), 4.0) << "the factory preset is back at its stored values";
    // User slots are numbered from 1000 in the file, so slot 25 is 1000 and slot 26 would be 1001.
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Mine"));
    EXPECT_EQ (controller->getHistory().getUndoCount(), steps) << "storing is no step";
    EXPECT_EQ (controller->findFreeUserSlot(), 26);
    // Counts the user slots, not the presets stored in them: it is 60 with one slot filled.
    EXPECT_EQ (controller->getUserPresetCount(), 60);

    EXPECT_FALSE (controller->storeUserPreset (3, "Not a user slot"));
    EXPECT_EQ (manager.getCurrentPreset(), 25);
}

TEST_F (StateControllerTest, SavingTheCurrentPresetClearsModifiedOnlyWhenTheFileWasWritten)
{
    ASSERT_TRUE (controller->storeUserPreset (25, "Mine"));
    change (gain, 0.6f);
    ASSERT_TRUE (controller->isModified());

    // A directory in the place of the settings file makes the write fail. The edits then exist in
    // memory alone, so the modified mark has to stay.
    settingsFile().deleteFile();
    settingsFile().createDirectory();
    EXPECT_FALSE (controller->saveCurrentPresetToFile());
    EXPECT_TRUE (controller->isModified());

    // With the directory gone the same call succeeds, so a failed save can simply be tried again.
    settingsFile().deleteRecursively();
    EXPECT_TRUE (controller->saveCurrentPresetToFile());
    EXPECT_FALSE (controller->isModified());
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Mine"));
}

// Overwriting writes the current values to the file as preset 1 and makes slot 0 current.
// Reverting takes that entry out again and returns to the built-in values, as a step of its own.
TEST_F (StateControllerTest, OverwritingAndRevertingTheDefaultPreset)
{
    controller->selectPreset (1);
    change (gain, 1.0f);

    ASSERT_TRUE (controller->isModified());
    ASSERT_TRUE (controller->overwriteDefaultPreset());
    EXPECT_FALSE (controller->isModified());
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 0);
    EXPECT_EQ (controller->getValue (gain), 18.0);
    EXPECT_TRUE (fileHoldsUserPreset (1, "Default"));

    const int steps = controller->getHistory().getUndoCount();
    ASSERT_TRUE (controller->revertDefaultPreset());
    EXPECT_EQ (controller->getValue (gain), 0.0);
    EXPECT_FALSE (fileHoldsUserPreset (1, "Default"));
    EXPECT_EQ (controller->getHistory().getUndoCount(), steps + 1);
    EXPECT_EQ (controller->getUndoDescription(), "Restore \"Default\" preset values");

    // Undo brings back the value of 18. The checks here say nothing about the file entry, which
    // the revert removed.
    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getValue (gain), 18.0);
}

// An operation that can't write its file must return false before it has changed the current
// preset, the values or the history. Otherwise memory and file would disagree after the failure.
TEST_F (StateControllerTest, FailedPresetFileOperationsChangeAndRecordNothing)
{
    ASSERT_TRUE (controller->storeUserPreset (25, "Mine"));
    change (gain, 0.6f);
    const int steps = controller->getHistory().getUndoCount();

    // Uses the same obstacle as the save test, a directory where the file should be. It comes
    // after storeUserPreset(), which needs to write.
    settingsFile().deleteFile();
    settingsFile().createDirectory();

    EXPECT_FALSE (controller->deleteCurrentUserPreset());
    EXPECT_FALSE (controller->revertDefaultPreset());
    EXPECT_FALSE (controller->overwriteDefaultPreset());
    EXPECT_FALSE (controller->storeUserPreset (26, "Lost"));

    EXPECT_EQ (controller->getManager().getCurrentPreset(), 25);
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.6f);
    EXPECT_EQ (controller->getHistory().getUndoCount(), steps);

    controller->selectPreset (1);
    EXPECT_FALSE (controller->deleteCurrentUserPreset()) << "not a user slot";
}

// Reverting a user preset takes the stored values back, clears the modified mark and keeps the
// slot stored. It is a step too, so the edit it discards can be recovered by undo.
TEST_F (StateControllerTest, RevertingTheCurrentPresetReadsAUserPresetBackFromTheFile)
{
    ASSERT_TRUE (controller->storeUserPreset (25, "Mine"));
    const float stored = controller->getNormalisedValue (gain);
    change (gain, 0.9f);

    controller->revertCurrentPreset();
    EXPECT_EQ (controller->getNormalisedValue (gain), stored);
    EXPECT_FALSE (controller->isModified());
    EXPECT_TRUE (controller->getManager().findSlot (25)->isStored());

    ASSERT_TRUE (controller->undo());
    EXPECT_EQ (controller->getNormalisedValue (gain), 0.9f);
}

// A and B hold separate values: gain goes to 18 in B while A keeps 0, and choosing a side brings
// its own value back.
TEST_F (StateControllerTest, ABStatesAndTheirFlags)
{
    controller->copyAtoB();
    EXPECT_TRUE (controller->isAbEqual());
    EXPECT_FALSE (controller->getManager().isAbInitial());

    controller->selectB();
    change (gain, 1.0f);
    EXPECT_FALSE (controller->isAbEqual());

    controller->selectA();
    EXPECT_EQ (controller->getValue (gain), 0.0);
    controller->selectB();
    EXPECT_EQ (controller->getValue (gain), 18.0);
    EXPECT_EQ (controller->getHistory().getNextUndo()->kind, HistoryEntryKind::abSelection);
    // The step names the side that was selected before the switch. The last switch went from A to
    // B, so undo would go to A.
    EXPECT_FALSE (controller->getHistory().getNextUndo()->bSelected);

    controller->copyBtoA();
    EXPECT_TRUE (controller->isAbEqual());
    EXPECT_EQ (controller->getManager().getStateA().getValue (gain), 18.0);
}

// The reset returns to preset 0 and to the initial A/B state in one go. It adds no step and leaves
// the existing count alone.
TEST_F (StateControllerTest, ResettingToTheStoredPresetsIsNoStep)
{
    controller->selectPreset (2);
    controller->copyAtoB();
    const int steps = controller->getHistory().getUndoCount();

    controller->resetPresetsToStored();
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 0);
    EXPECT_TRUE (controller->getManager().isAbInitial());
    EXPECT_EQ (controller->getValue (gain), 0.0);
    EXPECT_EQ (controller->getHistory().getUndoCount(), steps);
}

// A scale maps between the host's value and the parameter's: out is value / scale, in is value *
// scale. Scales belong to one parameter, and without one the value passes through unchanged.
TEST_F (StateControllerTest, HostScalesDivideOnTheWayOutAndMultiplyOnTheWayIn)
{
    EXPECT_EQ (controller->toHostValue (quality, 0.8f), 0.8f);
    EXPECT_EQ (controller->fromHostValue (quality, 0.8f), 0.8f);

    controller->setHostScale (quality, 0.5f);
    // 0.8 / 0.5 = 1.6, which is cut to 1. On the way in nothing is cut, so 3.0 * 0.5 gives 1.5
    // below and the receiver has to cope with values above 1.
    EXPECT_EQ (controller->toHostValue (quality, 0.8f), 1.0f) << "clamped";
    EXPECT_EQ (controller->toHostValue (quality, 0.25f), 0.5f);
    EXPECT_EQ (controller->fromHostValue (quality, 0.8f), 0.4f);
    EXPECT_EQ (controller->fromHostValue (quality, 3.0f), 1.5f) << "not clamped";
    EXPECT_EQ (controller->toHostValue (type, 0.8f), 0.8f) << "other parameters keep theirs";

    for (const float removed : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        // Sets a working scale again each time round, so that each of the three values is seen to
        // remove one and not just to leave none in place.
        controller->setHostScale (quality, 0.5f);
        controller->setHostScale (quality, removed);
        EXPECT_EQ (controller->toHostValue (quality, 0.8f), 0.8f);
    }

    // An index out of range is ignored, and converting with it returns the value as it came.
    controller->setHostScale (-1, 0.5f);
    EXPECT_EQ (controller->toHostValue (-1, 0.8f), 0.8f);
}

TEST_F (StateControllerTest, AHostOrderMapsPositionsBothWays)
{
    EXPECT_FALSE (controller->isHostOrderSet());
    // Until an order is set, a parameter's host position is its own index.
    EXPECT_EQ (controller->getHostPosition (5), 5);

    // The list gives the parameter at each host position. Reversed, position 0 holds parameter 7
    // and position 7 holds parameter 0, and looking up one way and then the other has to end at
    // the start.
    controller->setHostOrder ({ 7, 6, 5, 4, 3, 2, 1, 0 });
    EXPECT_TRUE (controller->isHostOrderSet());

    for (int position = 0; position < count; ++position)
    {
        EXPECT_EQ (controller->getParameterAtHostPosition (position), count - 1 - position);
        EXPECT_EQ (controller->getHostPosition (controller->getParameterAtHostPosition (position)), position);
    }
}

TEST_F (StateControllerTest, AChangedSampleRateFlagsTheParametersThatDependOnIt)
{
    controller->setSampleRate (48000.0);
    EXPECT_TRUE (controller->isDspUpdatePending (freq));
    EXPECT_FALSE (controller->isDspUpdatePending (gain));

    // The flag from the first rate stays up until it is cleared, so it must go before the repeated
    // rate can be shown to raise none.
    clearChangeFlags (controller->getManager());
    controller->setSampleRate (48000.0);
    EXPECT_FALSE (controller->isDspUpdatePending (freq)) << "the same rate again";

    controller->setSampleRate (44100.0);
    EXPECT_TRUE (controller->isDspUpdatePending (freq));
}

// A snapshot is a copy: changing freq in it does nothing to the controller until
// applySnapshotWithUndo() is called, which marks the preset modified and records the step as
// presetValues.
TEST_F (StateControllerTest, SnapshotsAndXmlGoThroughTheStore)
{
    ParamSnapshot snapshot (count);
    controller->captureValues (snapshot);
    EXPECT_EQ (snapshot.getValue (freq), 1200.0);

    juce::XmlElement element ("fragment");
    controller->writeValuesToXml (element);
    EXPECT_EQ (element.getStringAttribute ("bandFreq_1"), "1200");
    EXPECT_FALSE (element.hasAttribute ("bypass_master")) << "not stored";

    snapshot.setValue (freq, 300.0, true);
    clock.advance (2000);
    controller->applySnapshotWithUndo (snapshot);
    EXPECT_EQ (controller->getValue (freq), 300.0);
    EXPECT_TRUE (controller->isModified());
    EXPECT_EQ (controller->getHistory().getNextUndo()->kind, HistoryEntryKind::presetValues);
}

// Runs the operations in table order on one controller, so the later ones work on what the earlier
// ones left: undo and redo, for instance, need the steps recorded before them. A new operation
// that replaces the values as a whole belongs here with replaces set to true.
TEST_F (StateControllerTest, ReplacingTheValuesAsAWholeIsCountedAndEditsAreNot)
{
    struct Operation
    {
        const char* what;
        std::function<void (StateController&)> run;
        bool replaces;
    };

    juce::XmlElement fragment ("fragment");
    fragment.setAttribute ("bandFreq_1", "300");
    ParamSnapshot snapshot (count);
    controller->captureValues (snapshot);
    snapshot.setValue (freq, 500.0, true);

    const Operation operations[] = {
        { "a change with history", [] (StateController& c) { c.setNormalisedWithUndo (gain, 0.3f); }, false },
        { "a change from the editor", [] (StateController& c) { c.setNormalisedFromEditor (gain, 0.4f); }, false },
        { "a gesture",
          [] (StateController& c) {
              c.beginParameterGesture (q);
              c.setNormalisedWithUndo (q, 0.2f);
              c.endParameterGesture (q);
          },
          false },
        { "the levels reset", [] (StateController& c) { c.resetLevelParameters(); }, false },
        { "a rename", [] (StateController& c) { c.renameCurrentPreset ("Mine"); }, false },
        { "a preset", [] (StateController& c) { c.selectPreset (1); }, true },
        { "the next preset", [] (StateController& c) { c.selectNextPreset(); }, true },
        { "the previous preset", [] (StateController& c) { c.selectPreviousPreset(); }, true },
        { "B", [] (StateController& c) { c.selectB(); }, true },
        { "A to B", [] (StateController& c) { c.copyAtoB(); }, true },
        { "B to A", [] (StateController& c) { c.copyBtoA(); }, true },
        { "A", [] (StateController& c) { c.selectA(); }, true },
        { "undo", [] (StateController& c) { c.undo(); }, true },
        { "redo", [] (StateController& c) { c.redo(); }, true },
        { "a snapshot", [&snapshot] (StateController& c) { c.applySnapshotWithUndo (snapshot); }, true },
        { "a preset fragment", [&fragment] (StateController& c) { c.applyPresetXmlWithUndo (fragment); }, true },
        { "the band reverted", [] (StateController& c) { c.revertParametersToPreset (gain, q); }, true },
        { "the bands sorted", [] (StateController& c) { c.sortBands ({ freq }); }, true },
        { "the preset reverted", [] (StateController& c) { c.revertCurrentPreset(); }, true },
        { "the stored presets", [] (StateController& c) { c.resetPresetsToStored(); }, true },
    };

    for (const auto& operation : operations)
    {
        clock.advance (2000);
        const auto before = controller->getReplacementCount();
        // An odd count at rest would mean that a replacement began and never ended, and readers
        // would then discard their reads for good.
        ASSERT_EQ (before % 2, 0u) << operation.what;

        operation.run (*controller);

        // Twice for each replacement: once as it began, once as it ended.
        EXPECT_EQ (controller->getReplacementCount(), before + (operation.replaces ? 2u : 0u)) << operation.what;
    }
}

// The count moves once when the outermost replacement begins and once when it ends. If a nested
// one counted too, the number would turn even halfway through and a reader would trust values that
// are still changing.
TEST_F (StateControllerTest, AReplacementIsOddWhileUnderWayAndCountsOnceWhenNested)
{
    const auto before = controller->getReplacementCount();

    {
        const StateController::ScopedReplacement outer (*controller);
        EXPECT_EQ (controller->getReplacementCount(), before + 1);
        EXPECT_FALSE (controller->isReplacementCountStill (before)) << "a reader that began before sees the change";

        controller->selectPreset (2);
        EXPECT_EQ (controller->getReplacementCount(), before + 1) << "the preset inside counts with it";
    }

    EXPECT_EQ (controller->getReplacementCount(), before + 2);
    // A reader that starts after the end sees an even count, and it holds until the next
    // replacement.
    EXPECT_TRUE (controller->isReplacementCountStill (before + 2));
}

// The reader takes no lock. It reads the count, then the values, then asks whether the count has
// moved, and this order is what makes the check valid. A pair that passes has to come from a
// single replacement.
TEST_F (StateControllerTest, AReaderOnAnotherThreadSeesAReplacementItsReadsStraddled)
{
    // Two values the replacements always set together: a reader that finds its count unmoved
    // across its reads found them together too.
    std::atomic<bool> running { true };
    std::atomic<long> settledReads { 0 }, mixedReads { 0 };

    std::thread reader ([&] {
        while (running)
        {
            const auto count = controller->getReplacementCount();
            const double gainValue = controller->getValue (gain);
            const double outputValue = controller->getValue (outputGain);

            // An odd count means that the reads began inside a replacement. An even one that has
            // moved since means that a replacement began during them. Both kinds of read are
            // dropped.
            if ((count & 1) == 0 && controller->isReplacementCountStill (count))
            {
                ++settledReads;

                // The writer sets 18 with 12 and -18 with -12, so a pair is mixed when exactly one
                // of the two has its high value.
                if ((gainValue == 18.0) != (outputValue == 12.0))
                    ++mixedReads;
            }
        }
    });

    // A replacement that takes its time between the two, as a restore reading a block does.
    for (int i = 0; i < 20000 || settledReads < 1000; ++i)
    {
        const bool high = i % 2 == 0;
        // The guard lives to the end of the loop body, so both values are set inside one
        // replacement.
        const StateController::ScopedReplacement replacement (*controller);
        parameter (gain).setValue (high ? 18.0 : -18.0, true);
        // Gives the reader a chance to run while gain is new and outputGain is still old, the
        // state it must never accept.
        std::this_thread::yield();
        parameter (outputGain).setValue (high ? 12.0 : -12.0, true);
    }

    // The reader loops until this is false, so it has to be set before join(), which would
    // otherwise wait forever.
    running = false;
    reader.join();
    EXPECT_EQ (mixedReads.load(), 0) << "of " << settledReads.load();
}
