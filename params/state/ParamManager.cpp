/*
 * Moves values between the live parameters, the preset slots and the two comparison states.
 * Capturing writes the live values into snapshots and applying writes a snapshot back, so
 * switching operations capture first and restoring ones do not. The slots collect edits, while
 * their stored copies are the reference for restoring and for the modified check.
 * initialisePresetSlots has to run after the parameters are set, since it fills both from the live
 * values. Changes of preset or name raise flags that a caller collects through the consume
 * methods.
 */
#include "params/state/ParamManager.h"

#include "params/model/StoredValue.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{
bool isRecalledByPresets (const Parameter& parameter)
{
    return (parameter.getStyle() & ParameterStyle::notRecalledByPresets) == 0;
}
} // namespace

// The base list is built before the members, so the snapshots can be sized from the count it
// reports.
ParamManager::ParamManager (int parameterCount)
    : ParamList (parameterCount),
      slots ((size_t) presetSlotCount, ParamSnapshot (getNumParameters())),
      storedSlots ((size_t) presetSlotCount, ParamSnapshot (getNumParameters())),
      stateA (getNumParameters()),
      stateB (getNumParameters())
{
}

void ParamManager::initialisePresetSlots()
{
    initialiseRulers();

    for (const auto& [key, value] : extraValues)
        extraKeys.insert (key);

    defaultExtraValues = extraValues;

    for (int slot = 0; slot < presetSlotCount; ++slot)
    {
        auto& snapshot = slots[(size_t) slot];

        // With 25 factory slots, slot 24 becomes PRST024, slot 25 USER001 and slot 84 USER060.
        if (slot == 0)
            snapshot.setName ("Default");
        else if (slot < factoryCount)
            snapshot.setName (juce::String::formatted ("PRST%03d", slot));
        else
            snapshot.setName (juce::String::formatted ("USER%03d", slot - factoryCount + 1));

        captureValues (snapshot);
        // Has to follow the capture, because the defaults are taken from the values just written.
        snapshot.setDefaultsToValues();
    }

    // Copied only after the loop, so the stored copies and both comparison states carry names and
    // defaults as well as values.
    storedSlots = slots;
    stateA = slots[0];
    stateB = slots[0];
}

//==============================================================================
void ParamManager::captureValues (ParamSnapshot& snapshot) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        snapshot.setValue (i, valueInRange (getParameter (i)), true);

    snapshot.setExtraValues (extraValues);
}

void ParamManager::captureValuesInto (int slot)
{
    if (auto* snapshot = findSlot (slot))
        captureValues (*snapshot);
}

void ParamManager::captureToActiveSlots()
{
    captureValues (slots[(size_t) currentPreset]);

    if (abInitial)
    {
        captureValues (stateA);
        captureValues (stateB);
    }
    else
    {
        // Once the states are separated, the one not selected must stay untouched, or the
        // comparison would lose its other side.
        captureValues (bSelected ? stateB : stateA);
    }
}

void ParamManager::applySnapshot (const ParamSnapshot& snapshot, bool asPreset, bool force)
{
    // A snapshot over fewer parameters leaves the rest alone: with 100 values against 139
    // parameters, only indexes 0 to 99 are set.
    const int shared = std::min (getNumParameters(), snapshot.getCount());
    // The partial flag counts only for a preset. Otherwise the snapshot is applied whole, its
    // values not marked as included too, and its extra values replace the live ones.
    const bool onlyIncluded = asPreset && snapshot.isPartial();

    for (int i = 0; i < shared; ++i)
    {
        auto& parameter = getParameter (i);

        if (asPreset && ! isRecalledByPresets (parameter))
            continue;

        if (onlyIncluded && ! snapshot.isIncluded (i))
            continue;

        parameter.setValue (snapshot.getValue (i), force);
        parameter.setDefaultValue (snapshot.getDefault (i));
    }

    if (onlyIncluded)
        mergeExtraValues (snapshot.getExtraValues());
    else
        extraValues = snapshot.getExtraValues();
}

void ParamManager::applySnapshotValues (const ParamSnapshot& snapshot)
{
    const int shared = std::min (getNumParameters(), snapshot.getCount());

    for (int i = 0; i < shared; ++i)
        if (! snapshot.isPartial() || snapshot.isIncluded (i))
            getParameter (i).setValue (snapshot.getValue (i), true);

    if (snapshot.isPartial())
        mergeExtraValues (snapshot.getExtraValues());
    else
        extraValues = snapshot.getExtraValues();
}

//==============================================================================
ParamSnapshot* ParamManager::findSlot (int slot) noexcept
{
    return isValidSlot (slot) ? &slots[(size_t) slot] : nullptr;
}

const ParamSnapshot* ParamManager::findSlot (int slot) const noexcept
{
    return isValidSlot (slot) ? &slots[(size_t) slot] : nullptr;
}

const ParamSnapshot* ParamManager::findStoredSlot (int slot) const noexcept
{
    return isValidSlot (slot) ? &storedSlots[(size_t) slot] : nullptr;
}

int ParamManager::presetIndexToNumber (int slot) const noexcept
{
    // Slot 24 gives 25 and slot 25 gives 1000. The sum is done in 64 bits because a slot near the
    // top of the int range would overflow when 1000 is added.
    const auto number = slot < factoryCount ? (juce::int64) slot + 1 : (juce::int64) slot - factoryCount + 1000;
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() ? (int) number : -1;
}

int ParamManager::presetNumberToIndex (int number) const noexcept
{
    // The inverse mapping: 25 gives slot 24, 1000 gives slot 25 and 1059 gives slot 84.
    const auto slot = number > 999 ? (juce::int64) factoryCount + number - 1000 : (juce::int64) number - 1;
    return slot >= std::numeric_limits<int>::min() && slot <= std::numeric_limits<int>::max() ? (int) slot : -1;
}

void ParamManager::selectPreset (int slot, bool asPreset)
{
    if (! isValidSlot (slot))
        return;

    // Must come before the apply, which overwrites the live values. Choosing the slot that is
    // already current therefore keeps its edits instead of restoring it.
    captureToActiveSlots();
    applySnapshot (slots[(size_t) slot], asPreset, true);

    if (slot != currentPreset)
    {
        currentPreset = slot;
        currentPresetChanged = true;
    }

    // Set even when the slot was current already; from then on renamePreset accepts slot 0.
    presetChosen = true;
}

bool ParamManager::restoreCurrentPreset()
{
    auto& slot = slots[(size_t) currentPreset];
    // Taken before the assignment below replaces the name along with the values.
    const auto previousName = slot.getName();

    slot = storedSlots[(size_t) currentPreset];
    const bool nameChanged = slot.getName() != previousName;

    if (nameChanged)
        presetListChanged = true;

    // Applied whole, including parameters that presets do not recall. No capture comes first, so
    // the live edits are dropped.
    applySnapshot (slot, false, true);

    if (currentPreset > 0 && currentPreset < factoryCount)
        return nameChanged;

    // With the flag cleared, a user slot counts as empty and navigation passes over it until it is
    // marked stored again.
    slot.setStored (false);
    return true;
}

void ParamManager::revertParameters (int first, int last)
{
    first = std::max (0, first);
    last = std::min (getNumParameters() - 1, last);

    auto& slot = slots[(size_t) currentPreset];
    const auto& stored = storedSlots[(size_t) currentPreset];

    // The slot takes each value in the range, while the loop below leaves live parameters alone
    // when presets do not recall them. After clamping, first may exceed last, and then nothing
    // changes.
    for (int j = first; j <= last; ++j)
        slot.setValue (j, stored.getValue (j), true);

    for (int j = first; j <= last; ++j)
        if (isRecalledByPresets (getParameter (j)))
            getParameter (j).setValue (slot.getValue (j), true);
}

void ParamManager::resetPresetsToStored()
{
    slots = storedSlots;

    // The slots take their stored names again, and slot 0 is current: whoever shows them
    // (the editor's preset box) shows them anew.
    presetListChanged = true;

    if (currentPreset != 0)
    {
        currentPreset = 0;
        currentPresetChanged = true;
    }

    bSelected = false;
    // A capture before this would write the old live values over slot 0, which has just been
    // reset.
    applySnapshot (slots[0], false, true);
    stateA = slots[0];
    stateB = slots[0];
    abInitial = true;
}

juce::String ParamManager::getPresetName (int slot) const
{
    if (const auto* snapshot = findSlot (slot))
        return snapshot->getName();

    return {};
}

bool ParamManager::renamePreset (int slot, const juce::String& name)
{
    auto* snapshot = findSlot (slot);

    if (snapshot == nullptr || (slot == 0 && ! presetChosen))
        return false;

    const bool changed = snapshot->setName (name);

    if (changed)
        presetListChanged = true;

    return changed;
}

bool ParamManager::isEmptyUserSlot (int slot) const noexcept
{
    return isUserSlot (slot) && ! slots[(size_t) slot].isStored();
}

bool ParamManager::isSelectable (int slot) const noexcept
{
    // The stored flag matters only for user slots, so slot 0 stays reachable after
    // restoreCurrentPreset clears its flag.
    return isValidSlot (slot) && (slot < factoryCount || slots[(size_t) slot].isStored());
}

int ParamManager::previousPresetIndex() const noexcept
{
    for (int slot = currentPreset - 1; slot >= 0; --slot)
        if (isSelectable (slot))
            return slot;

    return -1;
}

int ParamManager::nextPresetIndex() const noexcept
{
    // The search does not wrap round. From slot 24, with 25 and 26 empty and 27 stored, it returns
    // 27.
    for (int slot = currentPreset + 1; slot < presetSlotCount; ++slot)
        if (isSelectable (slot))
            return slot;

    return -1;
}

bool ParamManager::selectPreviousPreset()
{
    const int slot = previousPresetIndex();

    if (slot < 0)
        return false;

    selectPreset (slot, true);
    return true;
}

bool ParamManager::selectNextPreset()
{
    const int slot = nextPresetIndex();

    if (slot < 0)
        return false;

    selectPreset (slot, true);
    return true;
}

bool ParamManager::valuesEqual (const ParamSnapshot& snapshot) const
{
    // Exact comparison works because captureValues takes its values through the same valueInRange,
    // so an untouched parameter matches its captured value. Included flags are not consulted.
    for (int i = 0; i < getNumParameters(); ++i)
        if (valueInRange (getParameter (i)) != snapshot.getValue (i))
            return false;

    return extraValues == snapshot.getExtraValues();
}

bool ParamManager::isCurrentPresetModified() const
{
    const auto& slot = slots[(size_t) currentPreset];
    const auto& stored = storedSlots[(size_t) currentPreset];

    // The name comes from the slot but the values from the live parameters, since the slot's own
    // values lag behind until the next capture.
    return slot.getName() != stored.getName() || ! valuesEqual (stored);
}

bool ParamManager::consumeCurrentPresetChanged() noexcept
{
    // Reading clears the flag, so a second call gives false until the preset changes again.
    return std::exchange (currentPresetChanged, false);
}

bool ParamManager::consumePresetListChanged() noexcept
{
    return std::exchange (presetListChanged, false);
}

//==============================================================================
void ParamManager::selectAb (bool useB)
{
    // The capture uses bSelected to pick its target, so the flag may change only after it;
    // switched earlier, the live values would overwrite the state about to be applied.
    captureToActiveSlots();
    applySnapshot (useB ? stateB : stateA, false, false);
    bSelected = useB;
}

void ParamManager::copyAtoB()
{
    // Brings A up to date when it is the live one. With B live and the states separated, the edits
    // go into B and the copy replaces them, though the current slot keeps them.
    captureToActiveSlots();
    stateB = stateA;

    if (bSelected)
        applySnapshot (stateB, false, true);

    abInitial = false;
}

void ParamManager::copyBtoA()
{
    captureToActiveSlots();
    stateA = stateB;

    // Needed only when A is live; with B selected, the live values are already the source of the
    // copy.
    if (! bSelected)
        applySnapshot (stateA, false, true);

    abInitial = false;
}

bool ParamManager::isInactiveAbEqual() const
{
    return valuesEqual (bSelected ? stateA : stateB);
}

//==============================================================================
juce::String ParamManager::getExtraValue (const juce::String& key) const
{
    const auto found = extraValues.find (key);
    // An absent key and a key holding empty text read the same here.
    return found != extraValues.end() ? found->second : juce::String();
}

void ParamManager::mergeExtraValues (const ExtraValues& values)
{
    for (const auto& [key, value] : values)
        extraValues[key] = value;
}
