#pragma once

#include "params/ParamList.h"
#include "params/ParamSnapshot.h"

#include <set>

// The product's parameters and the whole preset state of one plug-in instance: 85 preset
// slots (the "Default" preset, 24 further factory presets, 60 user presets), a pristine
// stored copy of every slot, the current preset and the two comparison states A and B.
//
// The live state is the parameters themselves; the current slot is brought up to date from
// them whenever the store switches away from it, so each slot keeps the edits made while it
// was current until it is restored. While A/B is initial every capture goes into both A and
// B; the first copy between them separates them.
//
// Nothing here locks. The state controller serialises every call, and holds the preset file
// lock around the operations that read or rewrite the settings file.
class ParamManager : public ParamList
{
public:
    static constexpr int productParameterCount = 139;
    static constexpr int presetSlotCount = 85;

    // The product has 139 parameters; tests may build a store over fewer.
    explicit ParamManager (int parameterCount = productParameterCount);

    // Once every parameter is set: default rulers, slot names ("Default", "PRST%03d",
    // "USER%03d"), every slot, its defaults and its stored copy a full copy of the current
    // values, and A = B = slot 0.
    void initialisePresetSlots();

    //==============================================================================
    // Capture and apply

    // Every parameter's value (included) and the current extra values into the snapshot.
    void captureValues (ParamSnapshot& snapshot) const;

    // captureValues into a slot; a slot out of range is ignored.
    void captureValuesInto (int slot);

    // The current values into the current slot and into A and B while A/B is initial,
    // otherwise into the selected one.
    void captureToActiveSlots();

    // Sets every parameter's value and default from the snapshot. As a preset, parameters
    // styled notRecalledByPresets are left alone, and a partial snapshot sets only its
    // included parameters and merges its extra values instead of replacing them.
    void applySnapshot (const ParamSnapshot& snapshot, bool asPreset, bool force);

    // Sets the values only (forced, whatever the style), for smart-operation results and
    // preset fragments; a partial snapshot sets only its included values.
    void applySnapshotValues (const ParamSnapshot& snapshot);

    //==============================================================================
    // Presets

    int getFactoryCount() const noexcept { return factoryCount; }
    int getUserCount() const noexcept { return userCount; }
    int getCurrentPreset() const noexcept { return currentPreset; }
    bool isPresetChosen() const noexcept { return presetChosen; }

    bool isValidSlot (int slot) const noexcept { return slot >= 0 && slot < presetSlotCount; }
    bool isUserSlot (int slot) const noexcept { return slot >= factoryCount && slot < presetSlotCount; }

    // The slot and its pristine copy; nullptr for a slot out of range.
    ParamSnapshot* findSlot (int slot) noexcept;
    const ParamSnapshot* findSlot (int slot) const noexcept;
    const ParamSnapshot* findStoredSlot (int slot) const noexcept;

    // Preset numbers as stored in the user presets file: slot + 1 for factory slots,
    // slot - 25 + 1000 for user slots (1000 to 1059). Neither checks the range: callers check
    // the slot; a number that maps to no int gives -1.
    int presetIndexToNumber (int slot) const noexcept;
    int presetNumberToIndex (int number) const noexcept;

    // Captures the current values into the active slots, applies the slot and makes it
    // current. A slot out of range does nothing.
    void selectPreset (int slot, bool asPreset);

    // The current slot returns to its stored copy and is applied. For a factory slot other
    // than 0, true when its name changed; for slot 0 and user slots the stored flag is
    // cleared (they are re-read from the user presets file) and the result is true.
    bool restoreCurrentPreset();

    // Parameters first..last (clamped to the parameter range) return to the current slot's
    // stored values; the current slot takes them too. Defaults are not touched.
    void revertParameters (int first, int last);

    // Every slot back to its stored copy; slot 0 current and applied; A selected, A = B =
    // slot 0 and A/B initial again. Used when the host restores a saved state.
    void resetPresetsToStored();

    // Empty for a slot out of range.
    juce::String getPresetName (int slot) const;

    // False without change for a slot out of range, and for slot 0 while no preset has been
    // chosen; otherwise true when the name changed.
    bool renamePreset (int slot, const juce::String& name);

    // A user slot that holds no preset.
    bool isEmptyUserSlot (int slot) const noexcept;

    // Navigation over the selectable slots: every factory slot and the user slots that hold
    // a preset. -1 when there is none in that direction.
    int previousPresetIndex() const noexcept;
    int nextPresetIndex() const noexcept;
    bool hasPreviousPreset() const noexcept { return previousPresetIndex() >= 0; }
    bool hasNextPreset() const noexcept { return nextPresetIndex() >= 0; }
    bool selectPreviousPreset();
    bool selectNextPreset();

    // The current values, the current slot's name or the extra values differ from the
    // current slot's stored copy (values compared exactly).
    bool isCurrentPresetModified() const;

    bool consumeCurrentPresetChanged() noexcept;
    bool consumePresetListChanged() noexcept;
    void markPresetListChanged() noexcept { presetListChanged = true; }

    //==============================================================================
    // A/B

    bool isBSelected() const noexcept { return bSelected; }
    bool isAbInitial() const noexcept { return abInitial; }
    void setAbInitial (bool isNowInitial) noexcept { abInitial = isNowInitial; }

    ParamSnapshot& getStateA() noexcept { return stateA; }
    ParamSnapshot& getStateB() noexcept { return stateB; }

    // Captures into the active slots, then applies the chosen state (not forced, so only
    // values that differ are flagged). Whether A/B is initial does not change.
    void selectAb (bool useB);

    // Captures into the active slots, copies one state onto the other, applies it when it is
    // the selected one, and ends the initial A/B state.
    void copyAtoB();
    void copyBtoA();

    // The current values and extra values equal the state that is not selected.
    bool isInactiveAbEqual() const;

    //==============================================================================
    // Extra values

    const ExtraValues& getExtraValues() const noexcept { return extraValues; }

    // Empty when the key is absent.
    juce::String getExtraValue (const juce::String& key) const;

    // Sets every key of the map; other keys stay.
    void mergeExtraValues (const ExtraValues& values);

private:
    bool isSelectable (int slot) const noexcept;
    bool valuesEqual (const ParamSnapshot& snapshot) const;

    std::set<juce::String> extraKeys;
    ExtraValues extraValues;
    ExtraValues defaultExtraValues;
    std::vector<ParamSnapshot> slots;
    std::vector<ParamSnapshot> storedSlots;
    const int factoryCount = 25;
    const int userCount = 60;
    int currentPreset = 0;
    bool presetChosen = false;
    ParamSnapshot stateA;
    ParamSnapshot stateB;
    bool bSelected = false;
    bool abInitial = true;
    bool presetListChanged = false;
    bool currentPresetChanged = true;
};
