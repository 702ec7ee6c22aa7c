/*
 * Runs a panel that asks for a preset name. Each text change puts the trimmed text through
 * isNameAllowed, and the answer enables or disables the confirm button. The button and Return both
 * end in confirm(), while Cancel sends only the change message and leaves presetName as it was. A
 * derived panel reuses this flow with its own message prefix and button text, and can override the
 * name rule and the description.
 */
#include "gui/shell/dialogs/AddUserPresetOverlay.h"

#include "params/state/StateController.h"

AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& overlayTitle, StateController& controller)
    : AddUserPresetOverlay (overlayTitle, controller, "addUserPresetOverlay_", "Create preset")
{
}

// While this constructor runs, the virtual isNameAllowed resolves to this class's version; a
// derived rule counts only from the next updateConfirmButton call.
AddUserPresetOverlay::AddUserPresetOverlay (const juce::String& overlayTitle, StateController& controller,
                                            const juce::String& prefix, const juce::String& confirmText)
    : WindowOverlay (overlayTitle), confirmButton (confirmText), actionPrefix (prefix), stateController (controller)
{
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from three different pointer types.
    for (juce::Component* control :
         { (juce::Component*) &nameEditor, (juce::Component*) &confirmButton, (juce::Component*) &cancelButton })
        addControl (*control);

    nameEditor.addListener (this);
    setSize (truncated (360.5), truncated (140.5));

    // The empty field's name is not allowed: the button starts disabled.
    updateConfirmButton();
}

AddUserPresetOverlay::~AddUserPresetOverlay()
{
    nameEditor.removeListener (this);
}

void AddUserPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (360.5), truncated (140.5));
}

void AddUserPresetOverlay::resized()
{
    WindowOverlay::resized();

    layOutConfirmAndCancel (confirmButton, cancelButton);
    overlayLookAndFeel.scale = scale;
    layOutNameField (nameEditor);
}

void AddUserPresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g, getDescription(), panel.contentTop + truncated (30.5), getWidth() - truncated (30.5));
    paintLabel (g, "New preset name:");
}

juce::String AddUserPresetOverlay::getDescription() const
{
    return "You are about to create a new global user preset.";
}

bool AddUserPresetOverlay::isNameAllowed (const juce::String& name) const
{
    return name.isNotEmpty() && ! stateController.hasPresetNamed (name);
}

void AddUserPresetOverlay::updateConfirmButton()
{
    // Trimmed as in confirm(), so the name checked is the name stored: three spaces count as empty
    // and leave the button disabled.
    confirmButton.setEnabled (isNameAllowed (nameEditor.getText().trim()));
}

void AddUserPresetOverlay::textEditorTextChanged (juce::TextEditor&)
{
    updateConfirmButton();
}

void AddUserPresetOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The editor delivers its text-change callback later, so the button may still reflect older
    // text when Return arrives.
    updateConfirmButton();

    if (confirmButton.isEnabled())
        confirm();
}

void AddUserPresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        confirm();
    else if (button == &cancelButton)
        sendChangeMessage();
}

// Stores the name before either message goes out, so a listener can read it from getPresetName.
// With the default prefix, " Bass " is stored as "Bass" and the action is
// "addUserPresetOverlay_add".
void AddUserPresetOverlay::confirm()
{
    presetName = nameEditor.getText().trim();
    sendActionMessage (actionPrefix + "add");
    sendChangeMessage();
}
