#include "processor/KestruneAudioProcessor.h"

#include "params/model/ParameterText.h"
#include "params/model/StoredValue.h"
#include "params/settings/XmlFiles.h"
#include "platform/StrictXml.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

// The state block a host saves with the session: JUCE's binary XML form (the magic "VC2!",
// the text's length, the text on one line, a zero byte) around one element named after the
// product without its spaces:
//
//   <KZVVeskZQ _Version_="2.1.6" _Preset_="22" _PresetName_="Vocals I (Orvadel)"
//              bandSelected_1="0" ... analyzerSpeed="1"><param/></KZVVeskZQ>
//
// The current program is kept as its preset number (as the user presets file numbers them: 1 to
// 25 for the factory presets, 1000 on for the user's) with its name. Every stored parameter is an attribute named by its id holding its stored plain value (within
// its range, whatever its limits let through at the moment) as the shortest decimal text that
// reads back as the same double, so a restore brings back exactly what was saved and saving it
// again gives the same bytes. The preset store's extra values follow the parameters; the session
// element is the one child.

namespace
{
constexpr auto versionAttribute = "_Version_";
constexpr auto presetAttribute = "_Preset_";
constexpr auto presetNameAttribute = "_PresetName_";

// Elements and text runs; ours hold two.
constexpr int maxMarkupInBlock = 64;

juce::String stateElementName()
{
    return juce::String (KestruneAudioProcessor::productName).removeCharacters (" ");
}

juce::String formatExactValue (double value)
{
    char text[32];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

// Ours hold two elements with some 150 attributes in about 6 KiB.
platform::XmlLimits stateBlockLimits()
{
    platform::XmlLimits limits;
    limits.maximumBytes = 1024 * 1024;
    limits.maximumDepth = 4;
    limits.maximumElements = maxMarkupInBlock;
    limits.maximumAttributes = 1024;
    limits.maximumValueBytes = 64 * 1024;
    limits.maximumTotalAttributes = 8192;
    limits.maximumNames = 1024;
    return limits;
}

// The element of a block in JUCE's binary XML form, or nullptr: for a block of 8 bytes or
// less, another magic, a text length of 0 or less, or a text that is not UTF-8 or not a
// well-formed XML document within the limits above, read strictly (no DTD, no processing
// instruction). A length beyond the block is cut to it. JUCE's own reading of the block
// (AudioProcessor::getXmlFromBinary) goes through its XmlDocument, which is not made for
// hostile input.
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data) + headerSize;
    auto length = (std::size_t) std::min (storedLength, sizeInBytes - headerSize);

    // The text ends at the block's zero byte, also where the stored length counts it.
    if (const auto* zero = std::memchr (bytes, 0, length))
        length = (std::size_t) (static_cast<const char*> (zero) - bytes);

    return platform::readStrictXml (bytes, length, stateBlockLimits()).root;
}

// The slot of the program a block was saved at, when this process still has it: a factory
// program, or a user preset of the same name in the same slot (user presets are the user's,
// shared by every instance, and may have changed since the session was saved). 0 otherwise, and
// for a block that names none.
int savedProgram (const ParamManager& manager, const juce::XmlElement& state)
{
    const auto numberText = state.getStringAttribute (presetAttribute);

    if (numberText.isEmpty() || numberText.length() > 9 || ! numberText.containsOnly ("0123456789"))
        return 0;

    const int slot = manager.presetNumberToIndex (numberText.getIntValue());

    if (! manager.isValidSlot (slot))
        return 0;

    if (! manager.isUserSlot (slot))
        return slot;

    const bool samePreset = ! manager.isEmptyUserSlot (slot)
                            && manager.getPresetName (slot) == state.getStringAttribute (presetNameAttribute);
    return samePreset ? slot : 0;
}
} // namespace

void KestruneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    getHostTrackName();

    juce::XmlElement state (stateElementName());
    state.setAttribute (versionAttribute, versionString);

    {
        const platform::ScopedLock blockLock (stateBlockLock);
        writeState (state);
        copyXmlToBinary (state, destData);
    }

    // The message thread's look at the program waited for the save to end.
    if (programNoticeSkipped.exchange (false))
        requestDeferredWork();
}

void KestruneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    getHostTrackName();

    const auto block = parseStateBlock (data, sizeInBytes);
    const auto* state = block != nullptr && tagNameMatches (*block, stateElementName()) ? block.get() : nullptr;
    const auto savedVersion = state != nullptr ? state->getStringAttribute (versionAttribute) : juce::String();

    {
        const platform::ScopedLock blockLock (stateBlockLock);
        hostEchoes.restoring();

        {
            const StateController::ScopedReplacement replacement (stateController);
            applySavedVersionRanges (savedVersion.isNotEmpty() ? savedVersion : versionString);
            restoreState (state);
            followLimits (-1);
        }

        stateRestored (savedVersion.isNotEmpty() ? savedVersion : versionString);

        // The host reads the restored values, and ranges, from the restore: nothing of them, and
        // nothing asked before, is sent to it as a change.
        hostReadsEveryValue();
        restoredWhole();

        // So does the program: a VST3 host sets its program parameter from the restored
        // component as the next thing it does, and a notice of ours from the message thread
        // could reach it first and send that parameter back as an edit, with every value after
        // it. What the restore kept the message thread from telling is told by the restore.
        const platform::ScopedLock valuesLock (stateController.getLock());
        hostProgram = stateController.getManager().getCurrentPreset();
        programNoticeSkipped = false;
    }

    // The engine holds the restored state, quality and all, before the host's next block: a
    // host that restores between blocks, or before the first one (a render), hears it from that
    // block's first sample. Left to the block, a new quality would wait for the message thread,
    // as the audio thread never prepares the engine.
    applyChangesNow();
}

void KestruneAudioProcessor::applySavedVersionRanges (const juce::String&) {}

void KestruneAudioProcessor::stateRestored (const juce::String&) {}

void KestruneAudioProcessor::writeState (juce::XmlElement& state)
{
    {
        const platform::ScopedLock valuesLock (stateController.getLock());
        const auto& manager = stateController.getManager();

        const int program = manager.getCurrentPreset();
        state.setAttribute (presetAttribute, manager.presetIndexToNumber (program));
        state.setAttribute (presetNameAttribute, manager.getPresetName (program));

        for (int index = 0; index < manager.getNumParameters(); ++index)
        {
            const auto& parameter = manager.getParameter (index);

            // The stored value, not the one the current limits let through: limits follow other
            // parameters (a band's type, the quality), and a restore sets them only when those
            // reach the engine, so a state saved before would lose what they hid.
            if ((parameter.getStyle() & ParameterStyle::notStored) == 0)
                state.setAttribute (parameter.getId(), formatExactValue (valueInRange (parameter)));
        }

        for (const auto& [key, value] : manager.getExtraValues())
            if (juce::XmlElement::isValidXmlName (key))
                state.setAttribute (key, value);
    }

    state.addChildElement (new juce::XmlElement (sessionElement));
}

void KestruneAudioProcessor::restoreState (const juce::XmlElement* state)
{
    {
        const platform::ScopedLock valuesLock (stateController.getLock());
        stateController.resetPresetsToStored();

        if (state == nullptr)
            return;

        // The program the session was saved at, selected as a host selects it.
        auto& manager = stateController.getManager();

        if (const int program = savedProgram (manager, *state); program != 0)
            manager.selectPreset (program, true);

        // Read after the reset: a value the block lacks stays at the program's (slot 0's for a
        // block that names none still here). One whose text the parameter cannot read takes the
        // parameter's value, which the program's limits hold, not those of the state the
        // restore replaces.
        followLimits (-1);
        ParamSnapshot restored (manager.getNumParameters());
        manager.captureValues (restored);
        manager.readSnapshotFromXml (restored, *state);

        for (int index = 0; index < restored.getCount(); ++index)
        {
            const auto& parameter = manager.getParameter (index);
            const double value =
                parameterText::clampTo (restored.getValue (index), parameter.getMinimum(), parameter.getMaximum());
            restored.setValue (index, value, restored.isIncluded (index));
        }

        manager.applySnapshotValues (restored);
    }

    if (const auto* session = findChildElement (*state, sessionElement.getTagName()))
    {
        const auto tagName = sessionElement.getTagName();
        sessionElement = *session;
        sessionElement.setTagName (tagName);
    }
}
