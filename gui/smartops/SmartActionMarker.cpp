/*
 * Fills the marker's bounds with a stored colour.
 */
#include "gui/smartops/SmartActionMarker.h"

void SmartActionMarker::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void SmartActionMarker::paint (juce::Graphics& g)
{
    // The alpha is replaced, not scaled, whatever it was.
    g.setColour (isEnabled() ? colour : colour.withAlpha ((juce::uint8) 0x7f));
    g.fillRect (getLocalBounds());
}
