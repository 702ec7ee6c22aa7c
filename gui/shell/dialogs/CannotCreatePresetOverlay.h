#pragma once

#include "gui/shell/dialogs/WindowOverlay.h"

// The notice that every user preset slot is in use; "Ok" closes it.
class CannotCreatePresetOverlay : public WindowOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& overlayTitle);

    juce::TextButton& getOkButton() noexcept { return okButton; }

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

private:
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CannotCreatePresetOverlay)
};
