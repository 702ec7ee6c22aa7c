#pragma once

#include "params/model/ParamList.h"
#include "params/model/RelaxedAtomic.h"
#include "params/state/ParamSnapshot.h"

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

    // Every parameter's value (included) and the current extra values into the snapshot. The
    // values are the stored ones within their ranges (valueInRange), not what the limits of
    // the moment let through: a limit follows another value (a band's type, the quality), and
    // the snapshot applied again reads as its own values' limits say.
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

    // The slot takes the name as the preset-name rule makes it (ParamSnapshot::setName). False
    // without change for a slot out of range, for slot 0 while no preset has been chosen and
    // for a name the rule leaves empty; otherwise true when the name changed.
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
    // current slot's stored copy (values as captureValues takes them, compared exactly).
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

    //==============================================================================
    // Preset documents
    //
    // A preset element carries one attribute per stored parameter, named by its id (or short
    // id) and holding the value's text, optionally "_Partial_" (only the parameters it carries
    // count) and a child "logical" with the exact plain values as numbers. The user presets
    // live in the settings file: root "Kestrune", child "presets", one child "preset" per
    // number with "_No_" (presetIndexToNumber), "_Name_" and, once deleted, "_Deleted_" "1".
    //
    // The file operations parse the file anew each time and rewrite it whole through a
    // temporary file, keeping everything else it holds, so instances see each other's
    // presets at their next read. They report whether the file was written, and change slots
    // and flags only when it was. A file that does not parse is never written over: a write
    // renames it aside and starts a new document.

    // Loads the factory presets document (root "presets", one "preset" per slot from 0 in
    // document order, values in its child "Kestrune") and makes it the stored state: defaults
    // and stored copies from the slots, the current slot applied whole, A = B = it, and every
    // parameter's default its value in slot 0.
    void loadFactoryPresets (const juce::XmlElement& presets);

    // Reads the "preset" children that are not deleted into the slots their "_No_" (or their
    // position) names, with their "_Name_".
    void loadPresetsFromXml (const juce::XmlElement& presets);

    // Reads one preset element: each value from its text, else from "logical", else from the
    // short id; a value whose text fails and has no other source takes the parameter's
    // current value. Sets the partial and stored flags; the name is left to the caller.
    void readSnapshotFromXml (ParamSnapshot& snapshot, const juce::XmlElement& element) const;

    // Writes the snapshot's stored values (and extra values) as attributes, replacing those
    // of the same name in place; with withLogical also the exact values into "logical".
    void writeSnapshotToXml (const ParamSnapshot& snapshot, juce::XmlElement& element, bool withLogical) const;

    // Applies a preset element or fragment: a full element sets every parameter (those it
    // lacks to their current values, forced), a partial one only those it carries.
    void applyXml (const juce::XmlElement& element);

    // The current values as attributes, without "logical".
    void writeValuesToXml (juce::XmlElement& element) const;

    // The first user slot whose number no live element of the file uses; 25 when the file
    // holds no presets, -1 when all 60 are used.
    int findFreeUserSlot (const juce::String& fileName) const;

    // Marks the slot's element deleted. True when the file holds no live element of that
    // number afterwards (also when there is no file); false for a slot out of range, a file
    // that cannot be read or parsed, or a failed write.
    bool markUserPresetDeleted (const juce::String& fileName, int slot) const;

    // Captures the current values into the active slots and stores the current slot in the
    // file under its number; on success the slot is marked stored.
    bool writeCurrentPresetToFile (const juce::String& fileName);

    // The current slot returns to its stored copy, reads its element back from the file when
    // there is one (marking it stored again), and is applied.
    void loadCurrentPresetFromFile (const juce::String& fileName);

    // Stores the current values as a new user preset in a user slot: the edits move into it,
    // the previous preset returns to its stored state (read back from the file for a user
    // preset and the user's own "Default"), and the new slot becomes current. When another
    // writer has stored a preset in the slot since it was found free, the first slot free in
    // the file then is taken instead. Nothing changes when the slot is not a user slot, the
    // preset-name rule leaves the name empty, no slot is free or the file cannot be written.
    bool storeUserPreset (const juce::String& fileName, int slot, const juce::String& name);

    // Stores the current values as the user's "Default" preset (number 1) and makes slot 0
    // current with them. Nothing changes when the file cannot be written.
    bool overwriteDefaultPreset (const juce::String& fileName);

    // Hides the user's "Default" preset in the file and brings back the factory one in slot
    // 0, which becomes current; true then. False, with nothing changed, when the file cannot
    // be written.
    bool revertDefaultPreset (const juce::String& fileName);

private:
    bool isSelectable (int slot) const noexcept;
    void makeSlotZeroCurrent();
    // The first user slot that no live element of the presets element uses; 25 without one.
    int firstFreeUserSlot (const juce::XmlElement* presets) const;

    // Writes the snapshot (and its name) into the file under the number, with the data
    // folder's lock held from the read to the rename. A new preset whose number a live
    // element holds by then takes the first free user number instead (number tells which);
    // false when none is free.
    bool writePresetToFile (const juce::String& fileName, int& number, const ParamSnapshot& snapshot,
                            bool asNewPreset) const;
    bool valuesEqual (const ParamSnapshot& snapshot) const;

    std::set<juce::String> extraKeys;
    ExtraValues extraValues;
    ExtraValues defaultExtraValues;
    std::vector<ParamSnapshot> slots;
    std::vector<ParamSnapshot> storedSlots;
    const int factoryCount = 25;
    const int userCount = 60;
    RelaxedAtomic<int> currentPreset { 0 }; // written under the state lock, read by hosts from any thread
    bool presetChosen = false;
    ParamSnapshot stateA;
    ParamSnapshot stateB;
    bool bSelected = false;
    bool abInitial = true;
    bool presetListChanged = false;
    bool currentPresetChanged = true;
};
