#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/dialogs/NameRule.h"
#include "gui/shell/editor/StateText.h"

namespace
{
const juce::Colour warningColour (0xffff0000);
constexpr int warningTimeoutMilliseconds = 6000;

// Whether the element names at least one parameter: a text of the product's form that holds
// none of its values is no state either.
bool namesAnyParameter (const juce::XmlElement& element, const StateController& controller)
{
    for (int i = 0; i < controller.getNumParameters(); ++i)
        if (element.hasAttribute (controller.getManager().getParameter (i).getId()))
            return true;

    return false;
}

// The name, or, when a preset has it already (in any letter case), the name with " 2", " 3"
// ... shortened where the number would break the name rule's length.
juce::String unusedPresetName (StateController& controller, const juce::String& name)
{
    if (! controller.hasPresetNamed (name))
        return name;

    for (int number = 2;; ++number)
    {
        const auto suffix = " " + juce::String (number);
        const auto candidate = name.substring (0, NameRule::maximumLength - suffix.length()).trimEnd() + suffix;

        if (! controller.hasPresetNamed (candidate))
            return candidate;
    }
}
} // namespace

void KestruneEditor::copyStateToClipboard()
{
    if (ports.clipboard != nullptr)
        ports.clipboard->copyText (StateText::write (stateController));
}

void KestruneEditor::pasteStateFromClipboard()
{
    const auto text = ports.clipboard != nullptr ? ports.clipboard->getText() : juce::String();

    // On X11 the clipboard empties when the program that copied goes (another instance removed
    // from the session): there is nothing to read, which is not a text of the wrong kind.
    if (text.isEmpty())
    {
        showInfoBanner (warningColour, "Nothing pasted: the clipboard is empty.", {}, warningTimeoutMilliseconds,
                        false);
        return;
    }

    pasteState (text);
}

void KestruneEditor::pasteState (const juce::String& text)
{
    auto element = StateText::read (text);

    if (element == nullptr || ! namesAnyParameter (*element, stateController))
    {
        showInfoBanner (warningColour, "Nothing pasted: the text is no KZV Vesk ZQ state.", {},
                        warningTimeoutMilliseconds, false);
        return;
    }

    const auto presetName = element->getStringAttribute (StateText::presetNameAttribute).trim();
    element->removeAttribute (StateText::presetNameAttribute);

    // One undo step; attributes that name no parameter are ignored, each value's text is read
    // and clamped by its parameter.
    stateController.applyPresetXmlWithUndo (*element);
    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();

    if (NameRule::isValidName (presetName))
        storePastedPreset (presetName);
}

void KestruneEditor::storePastedPreset (const juce::String& name)
{
    const int slot = stateController.findFreeUserSlot();

    if (slot < 0)
    {
        showInfoBanner (warningColour,
                        "State pasted; no preset \"" + name + "\" created: all user preset slots are in use.", {},
                        warningTimeoutMilliseconds, false);
        return;
    }

    const auto presetName = unusedPresetName (stateController, name);

    if (! stateController.storeUserPreset (slot, presetName))
    {
        showInfoBanner (warningColour, "State pasted; the preset \"" + presetName + "\" could not be stored.", {},
                        warningTimeoutMilliseconds, false);
        return;
    }

    kestruneProcessor.refreshHostDisplay();
}
