/*
 * Runs a panel that renames one plugin instance through a processor held by reference, which must
 * outlive the panel. The field starts with the current name, and each text change asks
 * InstanceRegistry again whether the text is free. The button and Return both lead to
 * renameInstance, but they test the text differently. Cancel sends only the change message and
 * leaves the processor alone.
 */
#include "gui/shell/dialogs/EditInstanceNameOverlay.h"

#include "processor/InstanceRegistry.h"
#include "processor/KestruneAudioProcessor.h"

EditInstanceNameOverlay::EditInstanceNameOverlay (const juce::String& overlayTitle,
                                                  KestruneAudioProcessor& processorToRename)
    : WindowOverlay (overlayTitle), processor (processorToRename)
{
    for (juce::Component* control :
         { (juce::Component*) &nameEditor, (juce::Component*) &confirmButton, (juce::Component*) &cancelButton })
        addControl (*control);

    nameEditor.addListener (this);
    setSize (truncated (360.5), truncated (140.5));

    // The field's change message arrives later; the rule holds from the start.
    nameEditor.setText (processor.getInstanceName(), true);
    updateConfirmButton();
}

EditInstanceNameOverlay::~EditInstanceNameOverlay()
{
    // The counterpart of the addListener call in the constructor; it takes this panel off the
    // field's listener list before the members are destroyed.
    nameEditor.removeListener (this);
}

void EditInstanceNameOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (360.5), truncated (140.5));
}

void EditInstanceNameOverlay::resized()
{
    WindowOverlay::resized();

    layOutConfirmAndCancel (confirmButton, cancelButton);
    overlayLookAndFeel.scale = scale;
    layOutNameField (nameEditor);
}

void EditInstanceNameOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g, "Rename this specific plugin instance.", panel.contentTop + truncated (30.5),
                      getWidth() - truncated (30.5));
    paintLabel (g, "Instance name:");
}

void EditInstanceNameOverlay::updateConfirmButton()
{
    const auto text = nameEditor.getText();
    // The instance's own name counts as taken, so the button is disabled when the panel opens with
    // it and enabled once the text becomes a free name.
    confirmButton.setEnabled (text.isNotEmpty() && InstanceRegistry::isNameFree (text));
}

void EditInstanceNameOverlay::textEditorTextChanged (juce::TextEditor&)
{
    updateConfirmButton();
}

void EditInstanceNameOverlay::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return does not ask InstanceRegistry: a taken name goes through here although the button is
    // disabled for it, and the processor settles the clash.
    if (nameEditor.getText().isNotEmpty())
        renameInstance();
}

void EditInstanceNameOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        renameInstance();
    else if (button == &cancelButton)
        sendChangeMessage();
}

void EditInstanceNameOverlay::renameInstance()
{
    // The processor gets the new name before the two messages are sent, so a listener that reacts
    // to them does so after this call.
    processor.setInstanceName (nameEditor.getText().trim(), false);
    sendActionMessage ("editInstanceNamerOverlay_rename");
    sendChangeMessage();
}
