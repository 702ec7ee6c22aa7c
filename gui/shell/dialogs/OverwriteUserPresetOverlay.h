#pragma once

#include "gui/shell/dialogs/AddUserPresetOverlay.h"

// "Overwrite or rename the current user preset": opened with the preset's name in the field.
// The confirm button is enabled for a name no preset has, or for the current name exactly;
// confirming sends "overwriteUserPresetOverlay_add".
class OverwriteUserPresetOverlay : public AddUserPresetOverlay
{
public:
    OverwriteUserPresetOverlay (const juce::String& overlayTitle, StateController& controller);

    // The current preset's name, put into the field without a change notification; the
    // confirm button is enabled.
    void setPresetName (const juce::String& name);

protected:
    bool isNameAllowed (const juce::String& name) const override;
    juce::String getDescription() const override;
};
