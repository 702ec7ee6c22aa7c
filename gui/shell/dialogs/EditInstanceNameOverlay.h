#pragma once

#include "gui/shell/dialogs/NameField.h"
#include "gui/shell/dialogs/WindowOverlay.h"

class KestruneAudioProcessor;

// "Rename this plug-in instance": opened with the instance's name. The confirm button is
// enabled for a name no registered instance has exactly (this one included); confirming, by
// the button or by Return on a non-empty text, renames the instance through the processor,
// which settles a clash itself, then sends "editInstanceNamerOverlay_rename" and closes.
class EditInstanceNameOverlay : public WindowOverlay, public juce::ChangeListener, public juce::TextEditor::Listener
{
public:
    EditInstanceNameOverlay (const juce::String& overlayTitle, KestruneAudioProcessor& processor);
    ~EditInstanceNameOverlay() override;

    NameField& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getConfirmButton() noexcept { return confirmButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    // setInstanceName (the trimmed text, not made unique), then the messages.
    void renameInstance();

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    void updateConfirmButton();

    NameField nameEditor;
    juce::TextButton confirmButton { "Rename Instance" };
    juce::TextButton cancelButton { "Cancel" };
    KestruneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditInstanceNameOverlay)
};
