#pragma once

#include "gui/shell/dialogs/NameField.h"
#include "gui/shell/dialogs/WindowOverlay.h"

class StateController;

// "Create a user preset": the user types the new preset's name. The confirm button is enabled
// only for a name no preset has (letter case ignored); confirming, by the button or by Return,
// stores the trimmed name, sends actionPrefix + "add" and closes the panel. The editor stores
// the preset; the panel changes nothing itself.
class AddUserPresetOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    AddUserPresetOverlay (const juce::String& overlayTitle, StateController& controller);
    ~AddUserPresetOverlay() override;

    // The name confirmed (trimmed); empty until then.
    const juce::String& getPresetName() const noexcept { return presetName; }

    NameField& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    // Runs the name rule.
    void textEditorTextChanged (juce::TextEditor&) override;

    // Confirms only what the confirm button would: a taken name is not created.
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

protected:
    AddUserPresetOverlay (const juce::String& overlayTitle, StateController& controller,
                          const juce::String& actionPrefix, const juce::String& confirmText);

    // Whether the trimmed text may be confirmed.
    virtual bool isNameAllowed (const juce::String& name) const;
    virtual juce::String getDescription() const;

    void updateConfirmButton();
    void confirm();

    NameField nameEditor { "presetNameEditor" };
    juce::TextButton confirmButton;
    juce::TextButton cancelButton { "Cancel" };
    juce::String presetName;
    const juce::String actionPrefix;
    StateController& stateController;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AddUserPresetOverlay)
};
