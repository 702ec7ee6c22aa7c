/*
 * Shows a fixed notice with one button, whose click sends the change message and no action. A new
 * scale goes to the base class first, then the panel's size is set again. The layout step also
 * passes the scale on to the style in overlayLookAndFeel.
 */
#include "gui/shell/dialogs/CannotCreatePresetOverlay.h"

CannotCreatePresetOverlay::CannotCreatePresetOverlay (const juce::String& overlayTitle) : WindowOverlay (overlayTitle)
{
    addControl (okButton);
    setSize (truncated (320.5), truncated (110.5));
}

void CannotCreatePresetOverlay::setScale (float newScale)
{
    WindowOverlay::setScale (newScale);
    setSize (truncated (320.5), truncated (110.5));
}

void CannotCreatePresetOverlay::resized()
{
    WindowOverlay::resized();
    // The same truncated width and height serve for the offset and the size, so the gap to the
    // right and bottom edges is exactly panel.margin.
    okButton.setBounds (getWidth() - truncated (80.5) - panel.margin, getHeight() - truncated (22.5) - panel.margin,
                        truncated (80.5), truncated (22.5));
    overlayLookAndFeel.scale = scale;
}

void CannotCreatePresetOverlay::paint (juce::Graphics& g)
{
    paintPanel (g, getTitle());
    paintDescription (g,
                      "All available preset slots are already in use. You'll have to delete at least one preset "
                      "before creating a new one.",
                      panel.contentTop + truncated (30.5), getWidth() - truncated (30.5));
}

void CannotCreatePresetOverlay::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        sendChangeMessage();
}
