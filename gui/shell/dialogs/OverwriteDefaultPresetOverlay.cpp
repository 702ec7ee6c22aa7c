/*
 * Asks whether to overwrite the default preset and reports the answer by messages, writing no
 * preset itself. The two buttons are placed by the shared layOutConfirmAndCancel, after the base
 * class has done its own layout. The resized step also gives overlayLookAndFeel the current scale.
 */
#include "gui/shell/dialogs/OverwriteDefaultPresetOverlay.h"

OverwriteDefaultPresetOverlay::OverwriteDefaultPresetOverlay (const juce::String& overlayTitle)
    : WindowOverlay (overlayTitle)
{
    addControl (confirmButton);
    addControl (cancelButton);
    setSize (truncated (360.5), truncated (140.5));
}

void OverwriteDefaultPresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (330.5), truncated (140.5));
}

void OverwriteDefaultPresetOverlay::resized()
{
    WindowOverlay::resized();
    layOutConfirmAndCancel (confirmButton, cancelButton);
    overlayLookAndFeel.scale = scale;
}

void OverwriteDefaultPresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g,
                      "You are about to overwrite the default preset. Are you sure?\n"
                      "(the default present can be reset to factory any time).",
                      panel.contentTop + truncated (30.5), panel.innerWidth);
}

void OverwriteDefaultPresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &confirmButton)
        sendActionMessage ("overwriteDefaultPresetOverlay_overwrite");

    // Tested apart from the action above so that both answers send the change message; after a
    // confirmation it follows the overwrite action.
    if (button == &confirmButton || button == &cancelButton)
        sendChangeMessage();
}
