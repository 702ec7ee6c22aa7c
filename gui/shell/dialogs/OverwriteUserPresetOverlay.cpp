/*
 * Reuses the add-preset dialog for a preset that already exists, giving the base its message
 * prefix and button text, and overriding its name check and description.
 */
#include "gui/shell/dialogs/OverwriteUserPresetOverlay.h"

#include "params/state/StateController.h"

OverwriteUserPresetOverlay::OverwriteUserPresetOverlay (const juce::String& overlayTitle, StateController& controller)
    : AddUserPresetOverlay (overlayTitle, controller, "overwriteUserPresetOverlay_", "Overwrite preset")
{
}

void OverwriteUserPresetOverlay::setPresetName (const juce::String& name)
{
    confirmButton.setEnabled (false);
    presetName = name;
    // No listener hears this text change, so the button is switched on here directly.
    nameEditor.setText (name, false);
    confirmButton.setEnabled (true);
}

// With "Bass" as the current preset, "Bass" passes by exact comparison, while "bass" is found by
// the search, differs in case and is refused.
bool OverwriteUserPresetOverlay::isNameAllowed (const juce::String& name) const
{
    // Keeping the current name is allowed; the lower-cased search finds the current preset too.
    return name.isNotEmpty()
           && (! stateController.hasPresetNamed (name) || name == stateController.getCurrentPresetName());
}

juce::String OverwriteUserPresetOverlay::getDescription() const
{
    return "You are about to overwrite the user preset.";
}
