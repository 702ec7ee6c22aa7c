/*
 * Declares a two-button question panel whose only data of its own is the preset name. The owner
 * passes the name in with setPreset and can read it back with getPresetName when the delete
 * message comes, as that message is a fixed text without the name.
 */
#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"

// "Delete the user preset?": names the preset; confirming sends
// "deleteUserPresetOverlay_delete".
class DeleteUserPresetOverlay : public WindowOverlay
{
public:
    explicit DeleteUserPresetOverlay (const juce::String& overlayTitle);

    // Stores the name without a repaint, so call it before the panel is drawn.
    void setPreset (const juce::String& name) { presetName = name; }
    const juce::String& getPresetName() const noexcept { return presetName; }

    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void setScale (float newScale) override;
    void resized() override;

    // The question's baseline is 30 pixels at every scale.
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

private:
    juce::TextButton confirmButton { "Yes, Delete" };
    juce::TextButton cancelButton { "Cancel" };
    juce::String presetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteUserPresetOverlay)
};
