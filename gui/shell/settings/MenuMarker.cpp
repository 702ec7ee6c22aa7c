/*
 * Paints the dot and its glyph to fill the component, and lets clicks through to what lies
 * beneath.
 */
#include "gui/shell/settings/MenuMarker.h"

#include "gui/toolkit/IconFont.h"

MenuMarker::MenuMarker()
{
    setInterceptsMouseClicks (false, false);
}

void MenuMarker::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff0084f2));
    g.fillEllipse (getLocalBounds().toFloat());

    g.setColour (juce::Colours::white);
    drawIconGlyph (g, IconGlyph::exclamation, (float) getHeight(), getLocalBounds().toFloat());
}
