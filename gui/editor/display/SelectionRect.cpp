/*
 * Paints a translucent rectangle with four dashed edges whose dash length and thickness follow the
 * scale.
 */
#include "gui/editor/display/SelectionRect.h"

SelectionRect::SelectionRect()
{
    // Mouse events pass through to what lies beneath, so the rectangle cannot interrupt the drag
    // that stretches it.
    setInterceptsMouseClicks (false, false);
}

void SelectionRect::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto sky = juce::Colour (0xff87cefa);

    g.setColour (sky.withAlpha ((juce::uint8) 0x19));
    g.fillRect (0, 0, getWidth(), getHeight());

    const auto dash = (float) (int) (3.0f * scale + 0.5f);
    const float dashes[] = { dash, dash };
    const auto thickness = (float) (int) (scale + 0.5f);

    // The right and bottom lines lie on the outer edge: only their inner half shows.
    g.setColour (sky.withAlpha ((juce::uint8) 0x7f));
    g.drawDashedLine ({ 1.0f, 0.0f, w - 2.0f, 0.0f }, dashes, 2, thickness);
    g.drawDashedLine ({ w, 0.0f, w, h }, dashes, 2, thickness);
    g.drawDashedLine ({ 1.0f, h, w - 2.0f, h }, dashes, 2, thickness);
    g.drawDashedLine ({ 0.0f, 0.0f, 0.0f, h }, dashes, 2, thickness);
}
