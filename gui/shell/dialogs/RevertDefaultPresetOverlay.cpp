/*
 * Asks before the default preset is put back. Its size, button places and text widths all derive
 * from the overlay's scale. Confirming sends the action message and then the change message, while
 * cancelling sends the change message alone.
 */
#include "gui/shell/dialogs/RevertDefaultPresetOverlay.h"

RevertDefaultPresetOverlay::RevertDefaultPresetOverlay (const juce::String& overlayTitle) : WindowOverlay (overlayTitle)
{
    addControl (confirmButton);
    addControl (cancelButton);
    setSize (truncated (360.5), truncated (140.5));
}

void RevertDefaultPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    // Comes after the base call because truncated multiplies by the current scale: at 1.5 the
    // panel becomes 540 by 210.
    setSize (truncated (360.5), truncated (140.5));
}

void RevertDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();

    // At scale 1.0 this gives x = 360 - 105 - 14 = 241, and Cancel starts at 241 - 80 - 2 = 159.
    confirmButton.setBounds (getWidth() - truncated (105.5) - panel.margin,
                             getHeight() - truncated (23.5) - panel.margin, truncated (110.5), truncated (26.5));
    cancelButton.setBounds (confirmButton.getX() - truncated (80.5) - truncated (2.5), confirmButton.getY(),
                            truncated (80.5), truncated (26.5));
    overlayLookAndFeel.scale = scale;
}

void RevertDefaultPresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g, "You are about to revert your default preset back to the factory setting, are you sure?",
                      panel.contentTop + truncated (30.5), getWidth() - truncated (30.5));
}

void RevertDefaultPresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        sendActionMessage ("revertDefaultPresetOverlay_revert");

    if (button == &confirmButton || button == &cancelButton)
        sendChangeMessage();
}
