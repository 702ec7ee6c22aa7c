/*
 * Turns a state text into a code the user can copy or mail, with an optional preset name written
 * into it. setStateText stores the text in shareText, and each edit of the name field rebuilds
 * shareText through makeShareCode and shows the result. Copying and mailing both read shareText
 * rather than the code box. The clipboard and the link launcher may be null, in which case nothing
 * is copied or opened.
 */
#include "gui/shell/dialogs/SharePresetOverlay.h"

#include "gui/shell/dialogs/NameRule.h"
#include "gui/shell/editor/StateText.h"
#include "gui/toolkit/SharedFonts.h"
#include "processor/KestruneAudioProcessor.h"

SharePresetOverlay::SharePresetOverlay (const juce::String& overlayTitle, std::shared_ptr<Clipboard> clipboardToUse,
                                        std::shared_ptr<LinkLauncher> linksToUse)
    : WindowOverlay (overlayTitle), clipboard (std::move (clipboardToUse)), links (std::move (linksToUse))
{
    addControl (copyButton);
    addControl (emailButton);

    codeEditor.setMultiLine (true, true);
    codeEditor.setReadOnly (true);
    codeEditor.setSelectAllWhenFocused (true);
    // The code box has its own style, so it is added directly below: addControl would replace that
    // style with the overlay's.
    codeEditor.setLookAndFeel (&codeLookAndFeel);
    addAndMakeVisible (codeEditor);

    nameEditor.setTextToShowWhenEmpty ("Preset Name (optional)", juce::Colour (0xff808080));
    addControl (nameEditor);
    nameEditor.addListener (this);

    setSize (truncated (440.5), truncated (370.5));
}

SharePresetOverlay::~SharePresetOverlay()
{
    // Undoes the constructor's registrations while the editors and the style still exist.
    nameEditor.removeListener (this);
    codeEditor.setLookAndFeel (nullptr);
}

void SharePresetOverlay::setStateText (const juce::String& stateText)
{
    shareText = stateText;
    codeEditor.setText (makeShareCode(), true);
    nameEditor.setText ({}, false);
}

juce::String SharePresetOverlay::makeShareCode() const
{
    return makeShareCode (shareText, nameEditor.getText());
}

// Works on plain text without parsing it. For S _preset_name="Old" a="1" and the name New, head is
// S, the old attribute is cut from tail, leaving a="1" with its leading space, and the result is S
// _preset_name="New" a="1".
juce::String SharePresetOverlay::makeShareCode (const juce::String& stateText, const juce::String& name)
{
    const int firstSpace = stateText.indexOfChar (' ');

    // Without a space there is no place for an attribute, so the text comes back unchanged and the
    // name is ignored.
    if (firstSpace < 0)
        return stateText;

    const auto head = stateText.substring (0, firstSpace);
    auto tail = stateText.substring (firstSpace);
    const auto attributeStart = juce::String (" ") + StateText::presetNameAttribute + "=\"";

    // A name there already is replaced.
    if (tail.startsWith (attributeStart))
    {
        // The search starts just past the opening quote; if no closing quote follows, tail is left
        // whole.
        const int closingQuote = tail.indexOfChar (attributeStart.length(), '"');

        if (closingQuote >= 0)
            tail = tail.substring (closingQuote + 1);
    }

    const auto safeName = name.retainCharacters (NameRule::allowedCharacters);

    // Also taken when every typed character was dropped; a name cut out above then stays out.
    if (safeName.isEmpty())
        return head + tail;

    return head + attributeStart + safeName + "\"" + tail;
}

juce::URL SharePresetOverlay::makeMailLink() const
{
    const juce::String product (KestruneAudioProcessor::productName);

    return juce::URL ("mailto:")
        .withParameter ("subject", product + " Preset")
        .withParameter ("body", "This e-mail contains a " + product
                                    + " Preset. To load it, just copy and paste the code below into a " + product
                                    + " instance.\n\n-------- copy code below this line --------\n\n" + shareText
                                    + "\n\n-------- copy code above this line --------\n\n\n");
}

void SharePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (440.5), truncated (370.5));
    overlayLookAndFeel.scale = newScale;
}

void SharePresetOverlay::resized()
{
    WindowOverlay::resized();

    codeEditor.setScrollBarThickness (truncated (8.5));
    codeEditor.applyFontToAllText (SharedFonts::getRegularFont (13.0f * scale));

    const int width = getWidth(), height = getHeight();
    nameEditor.setBounds (truncated (15.5), truncated (75.5), width - truncated (30.5), truncated (20.5));
    // The two buttons share the width equally. At scale 1.0 each is (440 - 45) / 2 = 197 wide, so
    // this one spans 15 to 212 and the e-mail button 227 to 424.
    copyButton.setBounds (truncated (15.5), height - truncated (41.5), (width - truncated (45.5)) / 2,
                          truncated (26.5));
    emailButton.setBounds (copyButton.getRight() + truncated (15.5), height - truncated (41.5),
                           (width - truncated (45.5)) / 2, truncated (26.5));
    codeEditor.setBounds (truncated (12.5), truncated (104.5), width - truncated (24.5), truncated (215.5));
}

void SharePresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());

    const juce::Colour black (0xff000000);
    drawShadowedMultiLineText (g, "Copy & paste the following code to share or recall the current plug-in state.",
                               truncated (15.5), panel.contentTop + truncated (30.5), getWidth() - truncated (30.5),
                               black);
    drawShadowedMultiLineText (g,
                               "Optional: By specifying a preset name, this code will automatically try to create a "
                               "user preset (when pasted).",
                               truncated (15.5), panel.contentTop + truncated (49.5), getWidth() - truncated (30.5),
                               black);
}

void SharePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &copyButton)
    {
        // The selection only shows the user what was taken; the clipboard gets its text from
        // shareText.
        codeEditor.selectAll();

        if (clipboard != nullptr)
            clipboard->copyText (shareText);
    }
    else if (button == &emailButton)
    {
        // Passing true keeps the parameters, escaped, in the link; without them the mail would
        // have no subject or body.
        if (links != nullptr)
            links->openLink (makeMailLink().toString (true));
    }
}

void SharePresetOverlay::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != &nameEditor)
        return;

    // Storing the result back is repeatable because makeShareCode replaces a leading name: typing
    // A and then AB leaves one attribute holding AB, and clearing the field removes it.
    shareText = makeShareCode();
    codeEditor.setText (makeShareCode(), true);
}
