/*
 * Draws a glow that is strongest halfway down the left edge, then a dashed bar through the same
 * gradient, so both fade out towards the top and bottom.
 */
#include "gui/smartops/SmartActionDisplayMarker.h"

#include "gui/toolkit/ColourAlpha.h"

void SmartActionDisplayMarker::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const juce::Colour base (markerColour);
    const auto centre = isEnabled() ? base : withAlphaFraction (base, 0.3f);

    // The glow and the dashes share the one radial fill.
    g.setGradientFill (
        juce::ColourGradient (centre, 0.0f, h / 2.0f, base.withAlpha ((juce::uint8) 0), 0.0f, 0.0f, true));
    g.fillRect (getLocalBounds());

    const float dashes[] = { w, w };
    // Entry 1 is the gap; every nonzero phase counts as 1.
    const int first = dashPhase == 0 ? 0 : 1;
    g.drawDashedLine ({ w / 2.0f, 0.0f, w / 2.0f, h }, dashes, 2, w, first);
}
