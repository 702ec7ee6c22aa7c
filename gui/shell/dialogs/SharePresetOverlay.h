#pragma once

#include "gui/shell/dialogs/NameField.h"
#include "gui/shell/dialogs/WindowOverlay.h"
#include "gui/shell/ports/Clipboard.h"
#include "gui/shell/ports/LinkLauncher.h"
#include "gui/toolkit/lookandfeel/overlay/LfTextEditor.h"

#include <memory>

// "Share the state": shows the share code of the state it was given in a read-only box, with
// an optional preset name typed into the field above it, copies the code to the clipboard and
// hands it to the user's mail program as a new message. It stays open until its dialog is
// closed; it sends no message.
class SharePresetOverlay : public WindowOverlay, public juce::TextEditor::Listener
{
public:
    SharePresetOverlay (const juce::String& overlayTitle, std::shared_ptr<Clipboard> clipboard,
                        std::shared_ptr<LinkLauncher> links);
    ~SharePresetOverlay() override;

    // The state text to share; the name field is emptied.
    void setStateText (const juce::String& stateText);

    // The share code of the text held and the name typed.
    juce::String makeShareCode() const;

    // The state text with `_preset_name` holding the name as its first attribute (replacing
    // one there already), or without it for an empty name. Characters a name may not hold are
    // dropped from it, so the attribute never needs escaping.
    static juce::String makeShareCode (const juce::String& stateText, const juce::String& name);

    // "mailto:" with the subject and a body holding the code between two marker lines.
    juce::URL makeMailLink() const;

    const juce::String& getShareText() const noexcept { return shareText; }
    juce::TextEditor& getCodeEditor() noexcept { return codeEditor; }
    NameField& getNameEditor() noexcept { return nameEditor; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::TextButton& getEmailButton() noexcept { return emailButton; }

    void setScale (float newScale) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    // Return in the name field does nothing.
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

private:
    LfTextEditor codeLookAndFeel;
    juce::TextButton copyButton { "Copy to Clipboard" };
    juce::TextButton emailButton { "Share via e-mail" };
    juce::TextEditor codeEditor;
    NameField nameEditor;
    juce::String shareText;

    const std::shared_ptr<Clipboard> clipboard;
    const std::shared_ptr<LinkLauncher> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharePresetOverlay)
};
