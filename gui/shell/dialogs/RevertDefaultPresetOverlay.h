/*
 * A confirmation panel whose two buttons are members, hooked up by the constructor so that clicks
 * on either arrive in buttonClicked. A scale change also resizes the panel, which lays the buttons
 * out again.
 */
#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"

// "Revert the default preset to the factory setting?": confirming sends
// "revertDefaultPresetOverlay_revert".
class RevertDefaultPresetOverlay : public WindowOverlay
{
public:
    explicit RevertDefaultPresetOverlay (const juce::String& overlayTitle);

    // Both accessors return references to members, so they must not be kept beyond the overlay's
    // life.
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

private:
    juce::TextButton confirmButton { "Yes, Delete" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevertDefaultPresetOverlay)
};
