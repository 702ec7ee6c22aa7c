/*
 * Pins how ParamManager moves values between the live parameters, the 85 preset slots and the A
 * and B states. A slot has a working copy, which takes the live values when another slot is
 * selected, and a stored copy, which restoring, reverting and the modified check go back to. Edits
 * made with setValue touch only the live parameters until a selection, an A/B switch or a capture
 * carries them on. The consume calls clear the flag they report, so tests often call one first to
 * drop an earlier change.
 */
#include "tests/params/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace presetTest;

namespace
{
double valueOf (const ParamManager& manager, int index)
{
    return manager.getParameter (index).getValue();
}

void setValue (ParamManager& manager, int index, double value)
{
    manager.getParameter (index).setValue (value, false);
}
} // namespace

TEST (ParamManager, ConstructionGivesEightyFiveEmptySlotsOfTheProductsCount)
{
    ParamManager manager;

    EXPECT_EQ (manager.getNumParameters(), 139);
    EXPECT_EQ (manager.getFactoryCount(), 25);
    EXPECT_EQ (manager.getUserCount(), 60);
    EXPECT_EQ (manager.getCurrentPreset(), 0);
    EXPECT_FALSE (manager.isPresetChosen());
    EXPECT_FALSE (manager.isBSelected());
    EXPECT_TRUE (manager.isAbInitial());

    // These are the first and last slots of the factory range 0 to 24 and the user range 25 to 84.
    // The null check is an ASSERT because the next lines dereference the pointer.
    for (const int slot : { 0, 24, 25, 84 })
    {
        ASSERT_NE (manager.findSlot (slot), nullptr);
        EXPECT_EQ (manager.findSlot (slot)->getCount(), 139);
        EXPECT_EQ (manager.findStoredSlot (slot)->getCount(), 139);
        EXPECT_FALSE (manager.findSlot (slot)->isStored());
    }

    // A slot that does not exist is answered with null, so callers must test the pointer before
    // using it.
    for (const int slot : { -1, 85, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        EXPECT_EQ (manager.findSlot (slot), nullptr);
        EXPECT_EQ (manager.findStoredSlot (slot), nullptr);
    }

    EXPECT_EQ (manager.getStateA().getCount(), 139);
    EXPECT_EQ (manager.getStateB().getCount(), 139);

    // The first poll shows the initial preset; the list has not changed yet.
    EXPECT_TRUE (manager.consumeCurrentPresetChanged());
    EXPECT_FALSE (manager.consumeCurrentPresetChanged());
    EXPECT_FALSE (manager.consumePresetListChanged());
}

TEST (ParamManager, InitialisingNamesTheSlotsAndFillsThemWithTheConstructionValues)
{
    auto manager = makeManager();

    // A factory name carries the slot index itself, apart from slot 0. User names count from 1
    // again, so slot 84 is 84 - 24 = 60.
    const std::pair<int, const char*> names[] = { { 0, "Default" },  { 1, "PRST001" },  { 9, "PRST009" },
                                                  { 24, "PRST024" }, { 25, "USER001" }, { 26, "USER002" },
                                                  { 84, "USER060" } };

    for (const auto& [slot, name] : names)
        EXPECT_EQ (manager->getPresetName (slot), name) << slot;

    for (int slot = 0; slot < ParamManager::presetSlotCount; ++slot)
    {
        const auto& snapshot = *manager->findSlot (slot);
        const auto& stored = *manager->findStoredSlot (slot);

        // ASSERT ends the test at the first mismatch; otherwise one wrong fill could report a
        // failure for each parameter of 85 slots.
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ (snapshot.getValue (i), valueOf (*manager, i)) << slot << " " << i;
            ASSERT_EQ (snapshot.getDefault (i), valueOf (*manager, i));
            ASSERT_TRUE (snapshot.isIncluded (i));
            ASSERT_EQ (stored.getValue (i), snapshot.getValue (i));
        }

        EXPECT_EQ (stored.getName(), snapshot.getName());
        // Filling a slot with values does not mark it as stored. Navigation relies on that
        // difference to pass over user slots.
        EXPECT_FALSE (snapshot.isStored());
    }

    EXPECT_EQ (manager->getStateA().getValue (freq), 1000.0);
    EXPECT_EQ (manager->getStateB().getValue (type), 1.0);
    EXPECT_FALSE (manager->getParameter (gain).getRulerValues().isEmpty()) << "default rulers built";
    EXPECT_FALSE (manager->isCurrentPresetModified());
    EXPECT_TRUE (manager->isInactiveAbEqual());
}

TEST (ParamManager, PresetNumbersFollowTheFactoryAndUserRanges)
{
    auto manager = makeManager();

    // A factory number is the slot plus 1, and a user number is 1000 plus the distance from slot
    // 25, so slot 84 becomes 1000 + 59 = 1059.
    const std::pair<int, int> slotsAndNumbers[] = { { 0, 1 },     { 1, 2 },     { 24, 25 },
                                                    { 25, 1000 }, { 26, 1001 }, { 84, 1059 } };

    for (const auto& [slot, number] : slotsAndNumbers)
    {
        EXPECT_EQ (manager->presetIndexToNumber (slot), number) << slot;
        EXPECT_EQ (manager->presetNumberToIndex (number), slot) << number;
    }

    // Numbers without a slot map outside 0..84, where callers reject them; none overflows.
    EXPECT_EQ (manager->presetNumberToIndex (0), -1);
    // 999 lies below the user range and is mapped like a factory number, 999 - 1 = 998. 1060 maps
    // to 60 + 25 = 85, one past the last slot.
    EXPECT_EQ (manager->presetNumberToIndex (999), 998);
    EXPECT_EQ (manager->presetNumberToIndex (1060), 85);
    EXPECT_FALSE (manager->isValidSlot (manager->presetNumberToIndex (std::numeric_limits<int>::max())));
    // Subtracting 1 from the smallest int would overflow, which is undefined for signed integers,
    // so the extremes are checked for an invalid slot rather than an exact result.
    EXPECT_FALSE (manager->isValidSlot (manager->presetNumberToIndex (std::numeric_limits<int>::min())));
    EXPECT_EQ (manager->presetIndexToNumber (std::numeric_limits<int>::max()), -1);
}

TEST (ParamManager, SelectingAPresetKeepsTheEditsOfTheSlotItLeaves)
{
    auto manager = makeManager();
    // Construction leaves this flag set. Without clearing it, the check after the selection would
    // pass even if selecting raised nothing.
    manager->consumeCurrentPresetChanged();
    manager->findSlot (5)->setValue (gain, -4.5, true);

    setValue (*manager, gain, 3.0);
    // Leaving slot 0 first captures the live 3.0 into its working copy, then slot 5 is applied.
    // The stored copy of slot 0 stays at 0.0, which is what makes a later restore possible.
    manager->selectPreset (5, true);

    EXPECT_EQ (manager->getCurrentPreset(), 5);
    EXPECT_TRUE (manager->consumeCurrentPresetChanged());
    EXPECT_TRUE (manager->isPresetChosen());
    EXPECT_EQ (valueOf (*manager, gain), -4.5);
    EXPECT_EQ (manager->findSlot (0)->getValue (gain), 3.0);
    EXPECT_EQ (manager->findStoredSlot (0)->getValue (gain), 0.0);

    manager->selectPreset (0, true);
    EXPECT_EQ (valueOf (*manager, gain), 3.0);

    // Selecting the current slot again applies it but is no change of preset.
    manager->consumeCurrentPresetChanged();
    manager->selectPreset (0, true);
    EXPECT_FALSE (manager->consumeCurrentPresetChanged());

    for (const int slot : { -1, 85, std::numeric_limits<int>::max() })
    {
        // The slot must be checked before anything is captured: the live 7.0 may not reach slot 0,
        // whose working copy still holds 3.0.
        setValue (*manager, gain, 7.0);
        manager->selectPreset (slot, true);
        EXPECT_EQ (manager->getCurrentPreset(), 0);
        EXPECT_EQ (manager->findSlot (0)->getValue (gain), 3.0) << "nothing captured for slot " << slot;
    }
}

TEST (ParamManager, NavigationSkipsUserSlotsWithoutAStoredPreset)
{
    auto manager = makeManager();

    EXPECT_FALSE (manager->hasPreviousPreset());
    EXPECT_FALSE (manager->selectPreviousPreset());
    EXPECT_EQ (manager->nextPresetIndex(), 1);

    manager->selectPreset (24, true);
    // No user slot is stored yet, so nothing follows slot 24. The answer is -1 and the search does
    // not wrap round to slot 0.
    EXPECT_EQ (manager->nextPresetIndex(), -1);
    EXPECT_FALSE (manager->hasNextPreset());
    EXPECT_FALSE (manager->selectNextPreset());
    EXPECT_EQ (manager->getCurrentPreset(), 24);

    manager->findSlot (31)->setStored (true);
    manager->findSlot (40)->setStored (true);
    EXPECT_TRUE (manager->isEmptyUserSlot (30));
    EXPECT_FALSE (manager->isEmptyUserSlot (31));
    EXPECT_FALSE (manager->isEmptyUserSlot (3)) << "factory slots are never empty user slots";
    // False is also the answer for a slot out of range, so it does not prove that a preset is
    // there.
    EXPECT_FALSE (manager->isEmptyUserSlot (85));

    // From 24 the search passes 25 to 30 and lands on 31, then passes 32 to 39 and lands on 40.
    EXPECT_TRUE (manager->selectNextPreset());
    EXPECT_EQ (manager->getCurrentPreset(), 31);
    EXPECT_TRUE (manager->selectNextPreset());
    EXPECT_EQ (manager->getCurrentPreset(), 40);
    EXPECT_FALSE (manager->selectNextPreset());

    EXPECT_EQ (manager->previousPresetIndex(), 31);
    EXPECT_TRUE (manager->selectPreviousPreset());
    EXPECT_TRUE (manager->selectPreviousPreset());
    EXPECT_EQ (manager->getCurrentPreset(), 24);
    EXPECT_TRUE (manager->hasPreviousPreset()) << "factory slots are always selectable";
}

TEST (ParamManager, WhileABIsInitialBothStatesFollowTheCurrentValues)
{
    auto manager = makeManager();

    setValue (*manager, gain, 2.0);
    // B was filled with gain 0.0 at initialisation, yet the live 2.0 survives the switch, because
    // in the initial state the current values go to both sides.
    manager->selectAb (true);
    EXPECT_TRUE (manager->isBSelected());
    EXPECT_EQ (valueOf (*manager, gain), 2.0);

    setValue (*manager, gain, 5.0);
    manager->selectAb (false);

    EXPECT_FALSE (manager->isBSelected());
    // Switching back and forth does not end the initial state; the next test shows that a copy
    // does.
    EXPECT_TRUE (manager->isAbInitial());
    EXPECT_EQ (valueOf (*manager, gain), 5.0);
    EXPECT_EQ (manager->getStateA().getValue (gain), 5.0);
    EXPECT_EQ (manager->getStateB().getValue (gain), 5.0);
}

TEST (ParamManager, AfterACopyEachStateKeepsItsOwnValues)
{
    auto manager = makeManager();

    setValue (*manager, gain, 2.0);
    // A is selected, so its newest values are the live ones. They have to be captured before the
    // copy, or B would receive the old 0.0 instead of 2.0.
    manager->copyAtoB();
    EXPECT_FALSE (manager->isAbInitial());
    EXPECT_EQ (manager->getStateB().getValue (gain), 2.0);
    EXPECT_TRUE (manager->isInactiveAbEqual());

    setValue (*manager, gain, 6.0);
    // The comparison is between the live values and the state not selected, so an edit shows at
    // once, without a capture.
    EXPECT_FALSE (manager->isInactiveAbEqual());

    // The edits above may have left flags behind; clearing them means that those seen next come
    // from the switch.
    clearChangeFlags (*manager);
    manager->selectAb (true);
    EXPECT_EQ (valueOf (*manager, gain), 2.0);
    EXPECT_EQ (manager->getStateA().getValue (gain), 6.0);
    EXPECT_TRUE (manager->getParameter (gain).hasChangeFlags (ParameterChange::allPending));
    EXPECT_FALSE (manager->getParameter (freq).hasChangeFlags (ParameterChange::allPending))
        << "switching states is not forced: unchanged values are not flagged";

    // The inactive state is now A with 6.0 while the live gain is 2.0. Setting 6.0 makes the two
    // sides equal again.
    EXPECT_FALSE (manager->isInactiveAbEqual());
    setValue (*manager, gain, 6.0);
    EXPECT_TRUE (manager->isInactiveAbEqual());

    // With B selected, copying A over B applies it (forced); copying B over A does not.
    setValue (*manager, gain, 1.0);
    manager->copyBtoA();
    EXPECT_EQ (manager->getStateA().getValue (gain), 1.0);
    EXPECT_EQ (valueOf (*manager, gain), 1.0);

    manager->selectAb (false);
    setValue (*manager, freq, 250.0);
    clearChangeFlags (*manager);
    // A is selected, so the copy writes only the inactive B. The live parameters are not applied
    // again, and freq stays without a flag.
    manager->copyAtoB();
    EXPECT_EQ (manager->getStateB().getValue (freq), 250.0);
    EXPECT_FALSE (manager->getParameter (freq).hasChangeFlags (ParameterChange::allPending));

    manager->selectAb (true);
    clearChangeFlags (*manager);
    manager->copyAtoB();
    // The type value has not changed in this test, so only a forced apply can flag it.
    EXPECT_TRUE (manager->getParameter (type).hasChangeFlags (ParameterChange::allPending))
        << "the selected B is applied forced";
}

TEST (ParamManager, ApplyingASnapshotHasThreeBranches)
{
    auto manager = makeManager ({ { "colour", "red" }, { "shape", "round" } });

    ParamSnapshot snapshot (count);
    manager->captureValues (snapshot);
    // The last argument marks the value as included. freq is left out on purpose, and quality is
    // included although presets do not recall it, so the branches below can be told apart.
    snapshot.setValue (gain, 4.0, true);
    snapshot.setValue (freq, 200.0, false);
    snapshot.setValue (quality, 0.0, true);
    // Must follow the setValue calls, because it copies the values held at that moment: the
    // defaults become 4.0, 200.0 and 0.0.
    snapshot.setDefaultsToValues();
    // The missing shape entry separates replacing the extra values, which loses it, from merging,
    // which keeps it.
    snapshot.setExtraValues ({ { "colour", "blue" } });

    // Each branch starts from a new manager so that values, defaults and flags of the one before
    // cannot leak in.
    const auto freshManager = [] { return makeManager ({ { "colour", "red" }, { "shape", "round" } }); };

    {
        // Not as a preset: everything, styles ignored; the extra values are replaced.
        auto m = freshManager();
        m->applySnapshot (snapshot, false, true);
        EXPECT_EQ (valueOf (*m, gain), 4.0);
        EXPECT_EQ (valueOf (*m, freq), 200.0);
        EXPECT_EQ (valueOf (*m, quality), 0.0);
        EXPECT_EQ (m->getParameter (quality).getDefaultValue(), 0.0);
        EXPECT_EQ (m->getParameter (freq).getDefaultValue(), 200.0);
        EXPECT_EQ (m->getExtraValues(), snapshot.getExtraValues());
    }

    {
        // A full preset: parameters not recalled by presets keep value and default.
        auto m = freshManager();
        m->applySnapshot (snapshot, true, true);
        EXPECT_EQ (valueOf (*m, gain), 4.0);
        // freq is applied although it is not included: the included mark counts only when the
        // snapshot is partial.
        EXPECT_EQ (valueOf (*m, freq), 200.0);
        EXPECT_EQ (valueOf (*m, quality), 3.0);
        EXPECT_EQ (m->getParameter (quality).getDefaultValue(), 3.0);
        EXPECT_EQ (m->getExtraValues(), snapshot.getExtraValues());
    }

    {
        // A partial preset: only included values, and the extra values are merged.
        auto m = freshManager();
        auto partial = snapshot;
        partial.setPartial (true);
        clearChangeFlags (*m);
        m->applySnapshot (partial, true, true);

        EXPECT_EQ (valueOf (*m, gain), 4.0);
        EXPECT_EQ (m->getParameter (gain).getDefaultValue(), 4.0);
        EXPECT_EQ (valueOf (*m, freq), 1000.0);
        EXPECT_EQ (m->getParameter (freq).getDefaultValue(), 1000.0);
        // Even a forced apply leaves a skipped parameter untouched, so no flag appears on it.
        EXPECT_EQ (m->getParameter (freq).getChangeFlags(), 0);
        // Being included is not enough in a partial preset; the parameter must also be one that
        // presets recall.
        EXPECT_EQ (valueOf (*m, quality), 3.0);
        EXPECT_EQ (m->getExtraValue ("colour"), "blue");
        EXPECT_EQ (m->getExtraValue ("shape"), "round");

        // The same partial snapshot not as a preset is applied whole.
        m->applySnapshot (partial, false, true);
        EXPECT_EQ (valueOf (*m, freq), 200.0);
        EXPECT_EQ (m->getExtraValue ("shape"), "");
    }

    {
        // Unforced, unchanged values raise no flag; forced ones always do.
        auto m = freshManager();
        ParamSnapshot same (count);
        m->captureValues (same);
        clearChangeFlags (*m);
        m->applySnapshot (same, false, false);
        EXPECT_FALSE (m->getParameter (type).hasChangeFlags (ParameterChange::allPending));
        m->applySnapshot (same, false, true);
        // Masking and comparing with the full mask demands every pending bit, not just one of
        // them.
        EXPECT_EQ (m->getParameter (type).getChangeFlags() & ParameterChange::allPending, ParameterChange::allPending);
    }
}

TEST (ParamManager, SnapshotValuesIgnoreStylesAndLeaveDefaults)
{
    auto manager = makeManager ({ { "colour", "red" }, { "shape", "round" } });

    ParamSnapshot snapshot (count);
    manager->captureValues (snapshot);
    snapshot.setValue (quality, 1.0, true);
    snapshot.setValue (gain, -6.0, false);
    snapshot.setExtraValues ({ { "colour", "green" } });

    auto partial = snapshot;
    partial.setPartial (true);
    // This call has no preset argument and applies quality even though presets do not recall it.
    // The partial flag still counts: gain is not included and stays at 0.0, and the extra values
    // are merged.
    manager->applySnapshotValues (partial);

    EXPECT_EQ (valueOf (*manager, quality), 1.0);
    EXPECT_EQ (manager->getParameter (quality).getDefaultValue(), 3.0);
    EXPECT_EQ (valueOf (*manager, gain), 0.0);
    EXPECT_EQ (manager->getExtraValue ("colour"), "green");
    EXPECT_EQ (manager->getExtraValue ("shape"), "round");

    // Without the partial flag the included marks are ignored, so gain arrives, and the extra
    // values are replaced, which drops shape.
    manager->applySnapshotValues (snapshot);
    EXPECT_EQ (valueOf (*manager, gain), -6.0);
    EXPECT_EQ (manager->getParameter (gain).getDefaultValue(), 0.0);
    EXPECT_EQ (manager->getExtraValue ("shape"), "");
}

TEST (ParamManager, ParametersNotRecalledByPresetsStillFollowABAndReset)
{
    auto manager = makeManager();

    setValue (*manager, quality, 0.0);
    // Slot 3 holds 3.0 for quality, but selecting it leaves the live 0.0 alone.
    manager->selectPreset (3, true);
    EXPECT_EQ (valueOf (*manager, quality), 0.0);

    // B takes 0.0 while A goes on to 4.0, so the 0.0 seen after the switch must have come from B.
    manager->copyAtoB();
    setValue (*manager, quality, 4.0);
    manager->selectAb (true);
    EXPECT_EQ (valueOf (*manager, quality), 0.0);

    // A reset does bring back the stored 3.0, so it cannot be replaced by simply selecting slot 0.
    manager->resetPresetsToStored();
    EXPECT_EQ (valueOf (*manager, quality), 3.0);
}

TEST (ParamManager, RenamingDefaultWaitsForAChosenPreset)
{
    auto manager = makeManager();

    EXPECT_FALSE (manager->renamePreset (0, "Mine"));
    EXPECT_EQ (manager->getPresetName (0), "Default");
    EXPECT_FALSE (manager->consumePresetListChanged());

    // Renaming works on a slot that is not current, and slot 3 needs no earlier selection. Giving
    // the same name again counts as no change and raises no list flag.
    EXPECT_TRUE (manager->renamePreset (3, "Bright"));
    EXPECT_TRUE (manager->consumePresetListChanged());
    EXPECT_FALSE (manager->renamePreset (3, "Bright"));
    EXPECT_FALSE (manager->consumePresetListChanged());

    // Slot 0 is current already, but selecting it explicitly is what marks a preset as chosen and
    // lifts the refusal.
    manager->selectPreset (0, true);
    EXPECT_TRUE (manager->renamePreset (0, "Mine"));
    EXPECT_EQ (manager->getPresetName (0), "Mine");

    EXPECT_FALSE (manager->renamePreset (-1, "x"));
    EXPECT_FALSE (manager->renamePreset (85, "x"));
    EXPECT_EQ (manager->getPresetName (85), "");
}

TEST (ParamManager, RestoringTheCurrentPreset)
{
    auto manager = makeManager();

    // A factory slot: values and name return; the result tells whether the name changed.
    manager->selectPreset (3, true);
    manager->renamePreset (3, "Renamed");
    // Clears the flag raised by the rename, so the one found after the restore belongs to the
    // restore.
    manager->consumePresetListChanged();
    setValue (*manager, gain, 9.0);
    EXPECT_TRUE (manager->isCurrentPresetModified());

    EXPECT_TRUE (manager->restoreCurrentPreset());
    EXPECT_EQ (manager->getPresetName (3), "PRST003");
    EXPECT_TRUE (manager->consumePresetListChanged());
    EXPECT_EQ (valueOf (*manager, gain), 0.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());
    // The name is already PRST003 again, so a second restore has nothing to report.
    EXPECT_FALSE (manager->restoreCurrentPreset());

    // A user slot loses its stored flag, so navigation skips it until it is read again.
    manager->findSlot (30)->setStored (true);
    manager->selectPreset (30, true);
    // Slot 30 was not renamed here, so the true result goes with the loss of its stored flag.
    EXPECT_TRUE (manager->restoreCurrentPreset());
    EXPECT_FALSE (manager->findSlot (30)->isStored());

    manager->selectPreset (24, true);
    // Slot 30 was the only stored user slot, so once its flag is gone nothing follows slot 24.
    EXPECT_FALSE (manager->hasNextPreset());

    // Slot 0 too.
    manager->findSlot (0)->setStored (true);
    manager->selectPreset (0, true);
    EXPECT_TRUE (manager->restoreCurrentPreset());
    EXPECT_FALSE (manager->findSlot (0)->isStored());
}

TEST (ParamManager, ModifiedComparesValuesNameAndExtraValuesWithTheStoredCopy)
{
    auto manager = makeManager ({ { "colour", "red" } });
    manager->selectPreset (2, true);

    EXPECT_FALSE (manager->isCurrentPresetModified());

    setValue (*manager, freq, 1000.5);
    EXPECT_TRUE (manager->isCurrentPresetModified());
    // Setting the exact old value ends the modified state, so the answer comes from comparing
    // values and not from a mark left by an edit.
    setValue (*manager, freq, 1000.0);
    EXPECT_FALSE (manager->isCurrentPresetModified());

    manager->renamePreset (2, "Other");
    EXPECT_TRUE (manager->isCurrentPresetModified());
    manager->renamePreset (2, "PRST002");

    manager->mergeExtraValues ({ { "colour", "blue" } });
    EXPECT_TRUE (manager->isCurrentPresetModified());
    // Extra values count in the A/B comparison as well: B still holds red.
    EXPECT_FALSE (manager->isInactiveAbEqual());
    manager->mergeExtraValues ({ { "colour", "red" } });
    EXPECT_FALSE (manager->isCurrentPresetModified());
}

TEST (ParamManager, RevertingParametersClampsTheRangeAndSkipsUnrecalledOnes)
{
    auto manager = makeManager();
    manager->selectPreset (4, true);

    setValue (*manager, gain, 5.0);
    setValue (*manager, freq, 300.0);
    setValue (*manager, quality, 1.0);
    // Brings the edits into slot 4 as well, so the checks below can show that a revert changes the
    // slot and not only the live values.
    manager->captureToActiveSlots();

    // Both ends of the range are included, so equal bounds revert exactly one parameter.
    manager->revertParameters (gain, gain);
    EXPECT_EQ (valueOf (*manager, gain), 0.0);
    EXPECT_EQ (valueOf (*manager, freq), 300.0);

    // Bounds outside the parameters are clamped, and the call covers them all.
    manager->revertParameters (-10, 1000);
    EXPECT_EQ (valueOf (*manager, freq), 1000.0);
    EXPECT_EQ (manager->findSlot (4)->getValue (freq), 1000.0);
    EXPECT_EQ (valueOf (*manager, quality), 1.0) << "not recalled by presets";
    // The slot's own copy reads the stored 3.0 although the live value keeps 1.0, so the two can
    // differ after a revert.
    EXPECT_EQ (manager->findSlot (4)->getValue (quality), 3.0);

    // A first index above the last makes an empty range. Nothing is checked afterwards; the call
    // only has to return.
    manager->revertParameters (5, 2);
}

TEST (ParamManager, ResetToStoredMakesSlotZeroCurrentAndABInitial)
{
    auto manager = makeManager();

    manager->selectPreset (5, true);
    setValue (*manager, gain, 7.0);
    manager->copyAtoB();
    manager->selectAb (true);
    // Leaving slot 5 captures 7.0 into it, so the reset has an edited slot that is not current, a
    // changed B and another current slot to undo.
    manager->selectPreset (6, true);
    manager->consumeCurrentPresetChanged();

    manager->resetPresetsToStored();

    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_FALSE (manager->isBSelected());
    EXPECT_TRUE (manager->isAbInitial());
    // The reset does not withdraw this mark, although slot 0 is current again.
    EXPECT_TRUE (manager->isPresetChosen());
    EXPECT_EQ (valueOf (*manager, gain), 0.0);
    EXPECT_EQ (manager->findSlot (5)->getValue (gain), 0.0);
    EXPECT_EQ (manager->getStateB().getValue (gain), 0.0);

    // Whoever shows the current preset and the list (the editor's preset box) is told of both.
    EXPECT_TRUE (manager->consumeCurrentPresetChanged()) << "slot 0 took slot 6's place";
    EXPECT_TRUE (manager->consumePresetListChanged()) << "the slots took their stored names again";

    manager->resetPresetsToStored();
    EXPECT_FALSE (manager->consumeCurrentPresetChanged()) << "slot 0 was current already";
}

TEST (ParamManager, ExtraValuesTravelWithCapturesAndSlots)
{
    auto manager = makeManager ({ { "colour", "red" } });

    EXPECT_EQ (manager->getExtraValue ("colour"), "red");
    EXPECT_EQ (manager->getExtraValue ("missing"), "");
    EXPECT_EQ (manager->findSlot (40)->getExtraValues().at ("colour"), "red");

    // The change is live only. Leaving slot 0 stores blue there, slot 1 brings back its own red,
    // and returning to slot 0 restores blue.
    manager->mergeExtraValues ({ { "colour", "blue" } });
    manager->selectPreset (1, true);
    EXPECT_EQ (manager->getExtraValue ("colour"), "red");
    manager->selectPreset (0, true);
    EXPECT_EQ (manager->getExtraValue ("colour"), "blue");

    // Slots out of range are ignored. No check follows, so the point is that both calls return.
    manager->captureValuesInto (-1);
    manager->captureValuesInto (85);
}
