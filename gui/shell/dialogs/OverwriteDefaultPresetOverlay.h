#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"

// "Overwrite the default preset?": confirming sends "overwriteDefaultPresetOverlay_overwrite".
class OverwriteDefaultPresetOverlay : public WindowOverlay, public juce::ChangeListener
{
public:
    explicit OverwriteDefaultPresetOverlay (const juce::String& overlayTitle);

    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    // Narrower than the panel it starts as: the dialog's scale call sets the shown size.
    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    juce::TextButton confirmButton { "Yes, overwrite" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverwriteDefaultPresetOverlay)
};
