/*
 * Carries out the changes that concern whole sets of values: presets and their file, A/B states,
 * snapshots and XML. An undoable operation records the state being left while history is on, then
 * lets the manager make the change; many then refresh the flags the editor reads. Operations that
 * write the file wait for the data folder's lock first, then take the controller's lock and the
 * preset file lock, and give up with nothing changed when the wait fails. The controller's lock is
 * recursive, so these methods call one another while holding it.
 */
#include "params/state/StateController.h"

#include "params/model/StoredValue.h"

// One value per parameter in index order, the layout that setValues in the undo code writes back
// by index.
std::vector<double> StateController::currentValues() const
{
    std::vector<double> values ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
        values[(size_t) i] = valueInRange (parameter (i));

    return values;
}

// Sized by the number of parameters and not by the snapshot's own count, so the list fits the same
// undo entries as currentValues.
std::vector<double> StateController::snapshotValues (const ParamSnapshot& snapshot) const
{
    std::vector<double> values ((size_t) getNumParameters());

    for (int i = 0; i < getNumParameters(); ++i)
        values[(size_t) i] = snapshot.getValue (i);

    return values;
}

// The caller holds the lock and calls this before it changes a value. Name, values and extra
// values go into one entry, so a single undo takes back the whole replacement.
void StateController::recordPresetValues()
{
    if (! historyEnabled)
        return;

    history.pushPresetValues (getCurrentPresetName(), currentValues(), manager->getExtraValues());
    historyChanged = true;
}

// Call it once the new values stand, with the lock held: both flags come from the manager
// comparing its present state.
void StateController::refreshAbEqualAndModified()
{
    abEqual = manager->isInactiveAbEqual();
    modified = manager->isCurrentPresetModified();
}

//==============================================================================
void StateController::selectPreset (int index)
{
    // Checked before the bracket opens, so a bad slot neither moves the replacement count nor
    // calls the listener.
    if (! manager->isValidSlot (index))
        return;

    const ScopedReplacement replacement (*this);

    if (historyEnabled)
    {
        // Records the slot being left: going from 3 to 7 pushes 3, and undo selects 3 again.
        history.pushPresetChange (manager->getCurrentPreset());
        historyChanged = true;
    }

    manager->selectPreset (index, true);
    refreshAbEqualAndModified();
}

bool StateController::selectPresetIfValid (int index)
{
    const platform::ScopedLock scopedLock (lock);

    // With 40 factory presets, -1 is refused, 12 passes as a factory slot, and 45 passes only if
    // it is a user slot that holds a preset. The lock is kept until the selection is made, so the
    // answer cannot go stale in between.
    if (index < 0
        || (index >= manager->getFactoryCount() && (! manager->isUserSlot (index) || manager->isEmptyUserSlot (index))))
        return false;

    selectPreset (index);
    return true;
}

bool StateController::selectPreviousPreset()
{
    const platform::ScopedLock scopedLock (lock);

    // Looked up before anything is recorded, so a step that finds nothing leaves the history
    // (its redo steps included) as it was.
    const int slot = manager->previousPresetIndex();

    if (slot >= 0)
        selectPreset (slot);

    return slot >= 0;
}

bool StateController::selectNextPreset()
{
    const platform::ScopedLock scopedLock (lock);
    const int slot = manager->nextPresetIndex();

    if (slot >= 0)
        selectPreset (slot);

    return slot >= 0;
}

juce::String StateController::getPresetName (int index) const
{
    const platform::ScopedLock scopedLock (lock);

    // The range test comes first, so isEmptyUserSlot is asked only about slots that exist.
    if (! manager->isValidSlot (index) || manager->isEmptyUserSlot (index))
        return "N/A";

    return manager->getPresetName (index);
}

juce::String StateController::getCurrentPresetName() const
{
    const platform::ScopedLock scopedLock (lock);
    return manager->getPresetName (manager->getCurrentPreset());
}

bool StateController::hasPresetNamed (const juce::String& name) const
{
    const platform::ScopedLock scopedLock (lock);
    // Both sides are lowered and compared whole: "Warm Bass" matches "warm bass" but not "warm".
    const auto wanted = name.toLowerCase();

    for (int slot = 0; slot < ParamManager::presetSlotCount; ++slot)
        if (manager->getPresetName (slot).toLowerCase() == wanted)
            return true;

    return false;
}

void StateController::renamePreset (int index, const juce::String& name)
{
    if (! manager->isValidSlot (index))
        return;

    const platform::ScopedLock scopedLock (lock);
    // Read before the manager overwrites it, as the undo step needs the old name.
    const auto previousName = manager->getPresetName (index);

    if (! manager->renamePreset (index, name))
        return;

    // Only a rename of the current slot is a step; a rename that changed nothing is none.
    if (index == manager->getCurrentPreset() && historyEnabled)
    {
        history.pushPresetRename (previousName);
        historyChanged = true;
    }

    modified = true;
}

void StateController::renameCurrentPreset (const juce::String& name)
{
    // Covers both the lookup and the rename, so no other thread can select a different preset
    // between them.
    const platform::ScopedLock scopedLock (lock);
    renamePreset (manager->getCurrentPreset(), name);
}

bool StateController::storeUserPreset (int index, const juce::String& name)
{
    // Waited for before the controller's lock, or other threads would queue behind the wait. Being
    // declared first, it is also released last.
    const auto folderLock = lockDataFolder();

    if (! folderLock.isLocked())
        return false;

    const ScopedReplacement replacement (*this);
    const platform::ScopedLock fileLock (settings.getPresetFileLock());

    if (! manager->storeUserPreset (fileName, index, name))
        return false;

    // The new current preset holds the values as they are.
    abEqual = manager->isInactiveAbEqual();
    modified = false;
    return true;
}

bool StateController::saveCurrentPresetToFile()
{
    const auto folderLock = lockDataFolder();

    if (! folderLock.isLocked())
        return false;

    // A plain lock and no replacement bracket, because writing the file changes no parameter
    // value.
    const platform::ScopedLock scopedLock (lock);
    const platform::ScopedLock fileLock (settings.getPresetFileLock());

    if (! manager->writeCurrentPresetToFile (fileName))
        return false;

    modified = false;
    return true;
}

bool StateController::overwriteDefaultPreset()
{
    const auto folderLock = lockDataFolder();

    if (! folderLock.isLocked())
        return false;

    const ScopedReplacement replacement (*this);
    const platform::ScopedLock fileLock (settings.getPresetFileLock());

    if (! manager->overwriteDefaultPreset (fileName))
        return false;

    // The slot now stores the values as they stand, so modified needs no comparison; whether A and
    // B are equal does.
    abEqual = manager->isInactiveAbEqual();
    modified = false;
    return true;
}

bool StateController::revertDefaultPreset()
{
    const auto folderLock = lockDataFolder();

    if (! folderLock.isLocked())
        return false;

    const ScopedReplacement replacement (*this);
    // The state is copied before the manager changes it but pushed only after the file was
    // written, so a failed write leaves no step. recordPresetValues would push at once and cannot
    // be used here.
    const auto name = getCurrentPresetName();
    const auto values = currentValues();
    const auto extraValues = manager->getExtraValues();

    const platform::ScopedLock fileLock (settings.getPresetFileLock());

    if (! manager->revertDefaultPreset (fileName))
        return false;

    if (historyEnabled)
    {
        history.pushPresetValues (name, values, extraValues);
        historyChanged = true;
    }

    return true;
}

void StateController::revertCurrentPreset()
{
    const ScopedReplacement replacement (*this);
    recordPresetValues();

    const int current = manager->getCurrentPreset();
    const auto* slot = manager->findSlot (current);

    // User presets and an overwritten "Default" are read from the file again; the other slots are
    // restored by the manager without it.
    if (manager->isUserSlot (current) || (current == 0 && slot->isStored()))
    {
        const platform::ScopedLock fileLock (settings.getPresetFileLock());
        manager->loadCurrentPresetFromFile (fileName);
    }
    else
    {
        manager->restoreCurrentPreset();
    }

    abEqual = manager->isInactiveAbEqual();
    modified = false;
}

bool StateController::deleteCurrentUserPreset()
{
    const auto folderLock = lockDataFolder();

    if (! folderLock.isLocked())
        return false;

    const ScopedReplacement replacement (*this);
    const int current = manager->getCurrentPreset();

    // Tested after the wait and under the lock, since another preset may have become current
    // meanwhile.
    if (! manager->isUserSlot (current))
        return false;

    const platform::ScopedLock fileLock (settings.getPresetFileLock());

    // While the file still holds the preset it must stay selectable, or it would come back
    // at the next start with no way to reach it now.
    if (! manager->markUserPresetDeleted (fileName, current))
        return false;

    revertCurrentPreset();
    // removePreset drops the deleted slot's steps and returns the slot to go to. Selecting that
    // through the manager records no step leading back to the deleted preset.
    manager->selectPreset (history.removePreset (current), true);
    // Raised even while history is off, because steps were removed and not recorded.
    historyChanged = true;
    refreshAbEqualAndModified();
    return true;
}

// The answer holds only for the moment of the call: the lock is released on return, before the
// caller stores anything in the slot.
int StateController::findFreeUserSlot()
{
    const platform::ScopedLock fileLock (settings.getPresetFileLock());
    return manager->findFreeUserSlot (fileName);
}

int StateController::getUserPresetCount()
{
    const platform::ScopedLock fileLock (settings.getPresetFileLock());
    return manager->getUserCount();
}

void StateController::resetPresetsToStored()
{
    const ScopedReplacement replacement (*this);
    manager->resetPresetsToStored();
}

//==============================================================================
void StateController::selectAb (bool useB)
{
    const platform::ScopedLock scopedLock (lock);

    // Selecting the state already selected changes nothing, and records nothing.
    if (manager->isBSelected() == useB)
        return;

    // Opened only once a change is certain, so selecting the same state again does not count as a
    // replacement.
    const ScopedReplacement replacement (*this);

    if (historyEnabled)
    {
        history.pushAbSelection (manager->isBSelected());
        historyChanged = true;
    }

    manager->selectAb (useB);
    // Swapping the two states does not alter whether they are equal, so abEqual stays as it is.
    modified = manager->isCurrentPresetModified();
}

void StateController::selectA()
{
    selectAb (false);
}

void StateController::selectB()
{
    selectAb (true);
}

void StateController::copyAtoB()
{
    const ScopedReplacement replacement (*this);

    // B's snapshot first takes the edits made while it was selected, so that undoing the copy
    // brings them back.
    manager->captureToActiveSlots();
    const auto& b = manager->getStateB();
    if (historyEnabled)
    {
        // Pushed before the copy, because b refers to the state about to be overwritten. With a
        // value of 3 in A and 5 in B, the step keeps 5; both hold 3 after the copy, and undo gives
        // B its 5 back.
        history.pushCopyAtoB (snapshotValues (b), b.getExtraValues(), manager->isAbInitial());
        historyChanged = true;
    }

    manager->copyAtoB();
    abEqual = true;
}

void StateController::copyBtoA()
{
    const ScopedReplacement replacement (*this);
    // Here A is overwritten, so its latest edits must reach its snapshot before the step is
    // recorded.
    manager->captureToActiveSlots();
    const auto& a = manager->getStateA();
    if (historyEnabled)
    {
        history.pushCopyBtoA (snapshotValues (a), a.getExtraValues(), manager->isAbInitial());
        historyChanged = true;
    }

    manager->copyBtoA();
    abEqual = true;
}

//==============================================================================
void StateController::captureValues (ParamSnapshot& snapshot)
{
    const platform::ScopedLock scopedLock (lock);
    manager->captureValues (snapshot);
}

void StateController::applySnapshotWithUndo (const ParamSnapshot& snapshot)
{
    const ScopedReplacement replacement (*this);
    // Must come before the snapshot is applied; otherwise the step would hold the new values and
    // undo would change nothing.
    recordPresetValues();
    manager->applySnapshotValues (snapshot);
    refreshAbEqualAndModified();
}

void StateController::recordUndoStepTo (const ParamSnapshot& before)
{
    const platform::ScopedLock scopedLock (lock);

    if (! historyEnabled)
        return;

    // The values come from the snapshot but the name is that of the current preset. No parameter
    // changes here, so there is no replacement bracket and the state flags stay as they are.
    history.pushPresetValues (getCurrentPresetName(), snapshotValues (before), before.getExtraValues());
    historyChanged = true;
}

void StateController::applyPresetXmlWithUndo (const juce::XmlElement& element)
{
    const ScopedReplacement replacement (*this);
    // Recorded before the element is read, so while history is on there is a step whatever the
    // element holds.
    recordPresetValues();
    manager->applyXml (element);
    refreshAbEqualAndModified();
}

void StateController::writeValuesToXml (juce::XmlElement& element)
{
    // Keeps other threads' locked changes out while the values are written, so the element does
    // not mix two states.
    const platform::ScopedLock scopedLock (lock);
    manager->writeValuesToXml (element);
}
