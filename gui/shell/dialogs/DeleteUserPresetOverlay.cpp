/*
 * Asks whether to delete the preset named in presetName and reports the answer by messages,
 * deleting nothing itself. Both buttons end in the change message. A new scale goes to the base
 * class before the size is set again, and the layout works back from the panel's right and bottom
 * edges.
 */
#include "gui/shell/dialogs/DeleteUserPresetOverlay.h"

DeleteUserPresetOverlay::DeleteUserPresetOverlay (const juce::String& overlayTitle) : WindowOverlay (overlayTitle)
{
    addControl (confirmButton);
    addControl (cancelButton);
    setSize (truncated (320.5), truncated (110.5));
}

void DeleteUserPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (320.5), truncated (110.5));
}

void DeleteUserPresetOverlay::resized()
{
    WindowOverlay::resized();

    // The only panel that leaves its controls' style at the scale the editor gave it.
    confirmButton.setBounds (getWidth() - truncated (105.5) - panel.margin,
                             getHeight() - truncated (23.5) - panel.margin, truncated (110.5), truncated (26.5));
    // Placed from the confirm button's left edge and top, so that button's bounds must be set
    // first.
    cancelButton.setBounds (confirmButton.getX() - truncated (80.5) - truncated (2.5), confirmButton.getY(),
                            truncated (80.5), truncated (26.5));
}

void DeleteUserPresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g, "You are about to delete \"" + presetName + "\", are you sure?", panel.contentTop + 30,
                      panel.innerWidth);
}

void DeleteUserPresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        sendActionMessage ("deleteUserPresetOverlay_delete");

    // A separate test, not an else: confirming sends the action and then this message too, while
    // Cancel sends this one alone.
    if (button == &confirmButton || button == &cancelButton)
        sendChangeMessage();
}
