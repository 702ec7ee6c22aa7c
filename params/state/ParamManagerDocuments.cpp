/*
 * Moves presets between ParamManager's slots and XML: the factory document, the user's settings
 * file and single elements of values. Both directions go through a ParamSnapshot, which
 * readSnapshotFromXml fills and writeSnapshotToXml writes out; live parameters are captured into
 * one before a write and set from one after a read. The settings file's writers hold its folder's
 * lock from the read to the write, change the parsed tree and write the whole tree back. Storing
 * or overwriting a preset touches its slot only after the file write has succeeded, so a failure
 * leaves the slot as it was.
 */
#include "params/state/ParamManager.h"

#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"
#include "platform/DataFolder.h"
#include "platform/NumberText.h"

#include <locale>
#include <sstream>

namespace
{
constexpr auto rootName = "Kestrune";
constexpr auto presetsName = "presets";
constexpr auto presetName = "preset";
constexpr auto logicalName = "logical";
constexpr auto numberAttribute = "_No_";
constexpr auto nameAttribute = "_Name_";
constexpr auto deletedAttribute = "_Deleted_";
constexpr auto partialAttribute = "_Partial_";

// Only the writing side asks this: readSnapshotFromXml still takes a value for a notStored
// parameter when the element carries one.
bool isStored (const Parameter& parameter)
{
    return (parameter.getStyle() & ParameterStyle::notStored) == 0;
}

// Exact plain values: twenty significant digits in the "C" locale, the form the maker's
// files have always held ("1200", "0.5", "0.40999999999999997558").
juce::String formatLogicalValue (double value)
{
    std::ostringstream text;
    // A new stream starts with the global C++ locale, which the process may have set to one that
    // writes a decimal comma or groups digits.
    text.imbue (std::locale::classic());
    // Seventeen significant digits already tell any two doubles apart, so the text pins down the
    // exact value. Without std::fixed the stream drops trailing zeros.
    text.precision (20);
    text << value;
    return text.str();
}

juce::File settingsFile (const juce::String& fileName)
{
    return juce::File (makeAppDataPath (fileName));
}

// The first "preset" child with the number; deleted ones count only for writers, which reuse
// the element.
juce::XmlElement* findPresetElement (const juce::XmlElement& presets, int number, bool includeDeleted)
{
    for (auto* child = presets.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (tagNameMatches (*child, presetName) && child->getIntAttribute (numberAttribute) == number
            && (includeDeleted || ! child->getBoolAttribute (deletedAttribute)))
            return child;

    return nullptr;
}
} // namespace

void ParamManager::loadFactoryPresets (const juce::XmlElement& presets)
{
    loadPresetsFromXml (presets);

    // Each slot, even one the document leaves out, takes its own values as its defaults. This has
    // to come before the copies below, because they carry the defaults along.
    for (auto& slot : slots)
        slot.setDefaultsToValues();

    storedSlots = slots;

    const auto& current = slots[(size_t) currentPreset];
    applySnapshot (current, false, true);
    stateA = current;
    stateB = current;

    // Slot 0 supplies the parameters' own defaults even when currentPreset is another slot.
    for (int i = 0; i < getNumParameters(); ++i)
        getParameter (i).setDefaultValue (slots[0].getDefault (i));
}

void ParamManager::loadPresetsFromXml (const juce::XmlElement& presets)
{
    // The number assumed for a preset that carries none. It counts loaded presets, numbered or
    // not: if the first one loaded says 5 and the second says nothing, the second is taken as
    // number 2. Deleted presets do not use up a position.
    int position = 1;

    for (auto* child = presets.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (! tagNameMatches (*child, presetName) || child->getBoolAttribute (deletedAttribute))
            continue;

        const int number = child->hasAttribute (numberAttribute) ? child->getIntAttribute (numberAttribute) : position;
        auto* slot = findSlot (presetNumberToIndex (number));

        // A number without a slot is passed over, and position stays where it is.
        if (slot == nullptr)
            continue;

        // False for an unchanged name and also for one that cleans to nothing. The slot then keeps
        // its old name, but its values are still read.
        if (slot->setName (child->getStringAttribute (nameAttribute)))
            presetListChanged = true;

        // The values sit either in a nested element named like the document's root or directly on
        // the preset element, which is the form writePresetToFile produces.
        const auto* values = findChildElement (*child, rootName);
        readSnapshotFromXml (*slot, values != nullptr ? *values : *child);
        ++position;
    }
}

// Lays the element's values over those the snapshot already holds. What the element does not
// mention keeps its earlier value, so callers fill the snapshot first with whatever should serve
// as the fallback.
void ParamManager::readSnapshotFromXml (ParamSnapshot& snapshot, const juce::XmlElement& element) const
{
    const bool partial = element.getBoolAttribute (partialAttribute);
    const auto* logical = findChildElement (element, logicalName);

    // On a text that fails, textToValue leaves the parameter's current value in value.
    const auto readValue = [&element, logical] (const Parameter& parameter, const juce::String& name, double& value) {
        // The display text wins over the exact number; the logical child is asked only when the
        // text is absent or cannot be read.
        if (element.hasAttribute (name) && parameter.textToValue (element.getStringAttribute (name), value))
            return true;

        if (logical == nullptr || ! logical->hasAttribute (name))
            return false;

        // An attribute that is present but holds no number counts as found with the value 0, so
        // the short id is not tried after it.
        const auto number = platform::parseLeadingNumber (logical->getStringAttribute (name));
        value = number ? number->value : 0.0;
        return true;
    };

    snapshot.setPartial (partial);

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& parameter = getParameter (i);
        double value = snapshot.getValue (i);
        bool found = readValue (parameter, parameter.getId(), value);

        // The short id has its turn only after the full id has failed in both places.
        if (! found && parameter.hasShortId())
            found = readValue (parameter, parameter.getShortId(), value);

        // A full snapshot includes every parameter, found or not. A partial one includes just
        // those found: if it names a single parameter, that one is included, and the others hold a
        // value but stay excluded.
        snapshot.setValue (i, value, found || ! partial);
    }

    // The snapshot's earlier extras are never merged in. A full document falls back on the default
    // for a missing key, while a partial one carries only the keys it names.
    auto extras = partial ? ExtraValues() : defaultExtraValues;

    for (const auto& key : extraKeys)
        if (element.hasAttribute (key))
            extras[key] = element.getStringAttribute (key);

    snapshot.setExtraValues (extras);
    snapshot.setStored (true);
}

// Writes the values whether or not their included bit is set. Attributes under other names that a
// reused element already has are left alone.
void ParamManager::writeSnapshotToXml (const ParamSnapshot& snapshot, juce::XmlElement& element, bool withLogical) const
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& parameter = getParameter (i);

        if (isStored (parameter))
            element.setAttribute (parameter.getId(), parameter.valueToText (snapshot.getValue (i)));
    }

    // A key that is no XML name, such as one with a space in it, would make the document
    // malformed, so it is left out.
    for (const auto& [key, value] : snapshot.getExtraValues())
        if (juce::XmlElement::isValidXmlName (key))
            element.setAttribute (key, value);

    if (! withLogical)
        return;

    // A preset rewritten in place usually has this child already; creating another on each save
    // would pile up duplicates.
    auto* logical = findChildElement (element, logicalName);

    if (logical == nullptr)
        logical = element.createNewChildElement (logicalName);

    // The same parameters again as exact numbers, which readSnapshotFromXml turns to when a
    // display text cannot be read.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& parameter = getParameter (i);

        if (isStored (parameter))
            logical->setAttribute (parameter.getId(), formatLogicalValue (snapshot.getValue (i)));
    }
}

void ParamManager::applyXml (const juce::XmlElement& element)
{
    ParamSnapshot values (getNumParameters());
    // Starts from the live values, so parameters the element does not name stay where they are.
    captureValues (values);
    readSnapshotFromXml (values, element);
    applySnapshotValues (values);
}

void ParamManager::writeValuesToXml (juce::XmlElement& element) const
{
    ParamSnapshot values (getNumParameters());
    captureValues (values);
    // Display texts only: a reader gets back the precision that valueToText gives, not the exact
    // number.
    writeSnapshotToXml (values, element, false);
}

//==============================================================================
int ParamManager::firstFreeUserSlot (const juce::XmlElement* presets) const
{
    // Without a list of presets, all user slots are free, and they begin right after the factory
    // ones.
    if (presets == nullptr)
        return factoryCount;

    // Judged by the document alone, not by the slots in memory. With factoryCount 10, presets in
    // slots 10 and 11 and a deleted one in 12, the answer is 12.
    std::vector<bool> used ((size_t) presetSlotCount, false);

    for (auto* child = presets->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (! tagNameMatches (*child, presetName) || child->getBoolAttribute (deletedAttribute))
            continue;

        const int slot = presetNumberToIndex (child->getIntAttribute (numberAttribute));

        // A number from the file may map outside the slots, and would then index past the end of
        // used.
        if (isValidSlot (slot))
            used[(size_t) slot] = true;
    }

    for (int slot = factoryCount; slot < presetSlotCount; ++slot)
        if (! used[(size_t) slot])
            return slot;

    // All user slots are taken.
    return -1;
}

// The answer is only a hint, because no lock is held once the file has been read.
// writePresetToFile checks again under the lock when it is told that the preset is new.
int ParamManager::findFreeUserSlot (const juce::String& fileName) const
{
    const auto content = readXmlFile (settingsFile (fileName));
    return firstFreeUserSlot (content.root != nullptr ? findChildElement (*content.root, presetsName) : nullptr);
}

// Hides a preset by flagging its element rather than removing it. True also means that there was
// nothing to hide. Slot 0 is accepted, which revertDefaultPreset relies on.
bool ParamManager::markUserPresetDeleted (const juce::String& fileName, int slot) const
{
    const auto file = settingsFile (fileName);

    if (! isValidSlot (slot) || file == juce::File())
        return false;

    // No folder, no file: nothing to hide.
    if (! file.getParentDirectory().isDirectory())
        return true;

    const auto folderLock = lockFolderOf (file);

    if (! folderLock.isLocked())
        return false;

    auto content = readXmlFile (file);

    if (content.status == XmlFileContent::Status::missing)
        return true;

    // A file that exists but cannot be parsed is a failure, and it is left untouched.
    if (content.status != XmlFileContent::Status::parsed)
        return false;

    const auto* presets = findChildElement (*content.root, presetsName);

    if (presets == nullptr)
        return true;

    if (auto* element = findPresetElement (*presets, presetIndexToNumber (slot), true))
        element->setAttribute (deletedAttribute, "1");

    return writeXmlFile (*content.root, file);
}

// The number goes in and out: with asNewPreset it may come back changed, so a caller must derive
// the slot from it afterwards. It means something only when the result is true.
bool ParamManager::writePresetToFile (const juce::String& fileName, int& number, const ParamSnapshot& snapshot,
                                      bool asNewPreset) const
{
    const auto file = settingsFile (fileName);

    if (file == juce::File() || ! platform::createPrivateFolder (file.getParentDirectory()))
        return false;

    // From the read to the rename: presets and settings that other instances, processes and
    // plug-in formats write meanwhile are read first, never written over.
    const auto folderLock = lockFolderOf (file);

    if (! folderLock.isLocked())
        return false;

    // A damaged file still holds the user's presets: it is kept aside, under another name,
    // once the new file is ready to take its place.
    auto update = readXmlFileForUpdate (file, rootName, false);

    if (update.root == nullptr)
        return false;

    auto& root = update.root;

    auto* presets = findChildElement (*root, presetsName);

    if (presets == nullptr)
        presets = root->createNewChildElement (presetsName);

    // A new preset never takes the place of one that another writer stored since its slot
    // was found free: it goes to the first slot that is free now.
    if (asNewPreset && findPresetElement (*presets, number, false) != nullptr)
    {
        const int free = firstFreeUserSlot (presets);

        // Nothing has been written yet, so the file keeps all its presets.
        if (free < 0)
            return false;

        number = presetIndexToNumber (free);
    }

    // A deleted element with this number is revived instead of adding a second one, since lookups
    // stop at the first match.
    auto* element = findPresetElement (*presets, number, true);

    if (element != nullptr)
    {
        if (element->getBoolAttribute (deletedAttribute))
            element->setAttribute (deletedAttribute, "0");
    }
    else
    {
        element = presets->createNewChildElement (presetName);
        element->setAttribute (numberAttribute, number);
    }

    element->setAttribute (nameAttribute, snapshot.getName());
    writeSnapshotToXml (snapshot, *element, true);
    return writeXmlFile (*root, file, nullptr, update.replaced);
}

bool ParamManager::writeCurrentPresetToFile (const juce::String& fileName)
{
    // The slot is what gets written, so it has to be brought up to date first. The capture stays
    // in place even if the write fails.
    captureToActiveSlots();
    auto& slot = slots[(size_t) currentPreset];
    int number = presetIndexToNumber (currentPreset);

    if (! writePresetToFile (fileName, number, slot, false))
        return false;

    if (! slot.isStored())
    {
        slot.setStored (true);
        presetListChanged = true;
    }

    return true;
}

void ParamManager::loadCurrentPresetFromFile (const juce::String& fileName)
{
    // The restored preset is the base: whatever the file does not supply keeps these values, and
    // without a matching element the slot simply stays restored.
    restoreCurrentPreset();
    auto& slot = slots[(size_t) currentPreset];

    const auto content = readXmlFile (settingsFile (fileName));

    if (content.root != nullptr && tagNameMatches (*content.root, rootName))
    {
        if (const auto* presets = findChildElement (*content.root, presetsName))
        {
            if (const auto* element = findPresetElement (*presets, presetIndexToNumber (currentPreset), false))
            {
                if (slot.setName (element->getStringAttribute (nameAttribute)))
                    presetListChanged = true;

                readSnapshotFromXml (slot, *element);
            }
        }
    }

    // Runs whether or not the file held the preset, so the parameters follow the slot either way.
    applySnapshot (slot, false, true);
}

// Saves the live values as a user preset and selects it. The preset that was current goes back to
// its stored form, so the edits end up in the new preset only.
bool ParamManager::storeUserPreset (const juce::String& fileName, int slot, const juce::String& name)
{
    if (! isUserSlot (slot))
        return false;

    // A temporary, so that a refused name or a failed write leaves the slots unchanged.
    ParamSnapshot preset (getNumParameters());
    captureValues (preset);

    // The temporary has no name yet: setName refuses only a name the rule leaves empty.
    if (! preset.setName (name))
        return false;

    int number = presetIndexToNumber (slot);

    if (! writePresetToFile (fileName, number, preset, true))
        return false;

    // The write may have moved the preset to another free slot.
    slot = presetNumberToIndex (number);

    auto& target = slots[(size_t) slot];
    // Has to happen before the old preset is reloaded below, which replaces the live values.
    captureValues (target);
    target.setName (name);

    // The user's own "Default" lives in the file like a user preset.
    if (isUserSlot (currentPreset) || (currentPreset == 0 && slots[0].isStored()))
        loadCurrentPresetFromFile (fileName);
    else
        restoreCurrentPreset();

    selectPreset (slot, false);
    captureToActiveSlots();
    target.setStored (true);
    presetListChanged = true;
    return true;
}

void ParamManager::makeSlotZeroCurrent()
{
    // Done while currentPreset still names the old slot, so the live edits are kept there before
    // slot 0's values replace them.
    captureToActiveSlots();
    applySnapshot (slots[0], false, true);

    if (currentPreset != 0)
    {
        currentPreset = 0;
        currentPresetChanged = true;
    }

    // Set even when slot 0 was current already, unlike currentPresetChanged.
    presetChosen = true;
}

bool ParamManager::overwriteDefaultPreset (const juce::String& fileName)
{
    ParamSnapshot preset (getNumParameters());
    captureValues (preset);
    // Only the values are replaced; the default preset keeps its name.
    preset.setName (slots[0].getName());

    int number = presetIndexToNumber (0);

    if (! writePresetToFile (fileName, number, preset, false))
        return false;

    // Slot 0 takes the live values first, so making it current applies the same values again.
    captureValuesInto (0);
    makeSlotZeroCurrent();

    if (! slots[0].isStored())
    {
        slots[0].setStored (true);
        presetListChanged = true;
    }

    return true;
}

bool ParamManager::revertDefaultPreset (const juce::String& fileName)
{
    // The file comes first: if the preset cannot be hidden there, nothing in memory changes.
    if (! markUserPresetDeleted (fileName, 0))
        return false;

    // restoreCurrentPreset works on the current slot, so slot 0 has to be that slot by then.
    makeSlotZeroCurrent();
    return restoreCurrentPreset();
}
