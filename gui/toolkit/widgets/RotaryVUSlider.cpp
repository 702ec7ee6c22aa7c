/*
 * Draws one or two level rings around a knob and keeps the repainted area small while the levels
 * move. setRingRange stores the first ring's ends, updateRing rebuilds the paths and marks the
 * changed stretches for repainting, and paintOverChildren fills the stored paths. Ends stored with
 * noUpdate, or written to the second ring's members, reach the paths at the next updateRing or
 * resized.
 */
#include "gui/toolkit/widgets/RotaryVUSlider.h"

#include <cmath>

namespace
{
// The angle of a proportion of the 264-degree sweep, in radians from 12 o'clock.
float angleOf (float proportion)
{
    return (proportion * 264.0f - 132.0f) * 0.017453292f;
}

// A ring end as a number: what is not one (NaN) counts as 0.
float ringEnd (float value)
{
    // Infinity gives 1; NaN and minus infinity both fail the comparison and give 0.
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : (value > 0.0f ? 1.0f : 0.0f);
}
} // namespace

RotaryVUSlider::RotaryVUSlider() : BetterSlider (juce::String())
{
    setBufferedToImage (false);
}

void RotaryVUSlider::setRingRange (float a, float b, bool noUpdate)
{
    a = ringEnd (a);
    b = ringEnd (b);

    // Compared in argument order, so a reversed pair updates every time.
    if (a == ringLower && b == ringUpper)
        return;

    ringLower = juce::jmin (a, b);
    ringUpper = juce::jmax (a, b);

    if (! noUpdate)
        updateRing();
}

void RotaryVUSlider::setRingColour (juce::Colour colour)
{
    if (colour == ringColour)
        return;

    ringColour = colour;
    repaint();
}

juce::Rectangle<float> RotaryVUSlider::ringSquare() const
{
    const float width = (float) getWidth();
    const float height = (float) (getHeight() - getTextBoxHeight());
    const float inset = ringInset * scale;
    const float side = juce::jmax (juce::jmin (width, height) - 2.0f * inset, 0.0f);
    const float left = inset + (width > height ? (width - height + 0.5f) * 0.5f : 0.0f);
    return { left, inset, side, side };
}

juce::Path RotaryVUSlider::ringBetween (float lower, float upper) const
{
    juce::Path path;
    path.addPieSegment (ringSquare(), angleOf (lower), angleOf (upper), 1.0f - 0.12f * ringThickness);
    return path;
}

void RotaryVUSlider::updateRing()
{
    ring = ringBetween (ringLower, ringUpper);

    // Repaints only the part of the ring between each end and where it was drawn last.
    const auto repaintBetween = [this] (float from, float to) {
        // Rounded outwards to whole pixels, so partly covered edge pixels are refreshed too.
        repaint (ringBetween (juce::jmin (from, to), juce::jmax (from, to)).getBounds().getSmallestIntegerContainer());
    };

    if (angleOf (ringLower) != angleOf (previousLower))
    {
        repaintBetween (previousLower, ringLower);
        previousLower = ringLower;
    }

    // An upper end moving from 0.4 to 0.5 repaints just the bounds of the stretch from -26.4 to 0
    // degrees.
    if (angleOf (ringUpper) != angleOf (previousUpper))
    {
        repaintBetween (previousUpper, ringUpper);
        previousUpper = ringUpper;
    }

    if (showSecondRing)
    {
        // These ends are public members, so they are clamped here rather than when they are set.
        secondRing = ringBetween (ringEnd (secondRingLower), ringEnd (secondRingUpper));
        repaint (secondRing.getBounds().getSmallestIntegerContainer());
    }
}

void RotaryVUSlider::paintOverChildren (juce::Graphics& g)
{
    if (! paintSliderOnTop)
        paintSlider (g);

    paintHighlight (g);

    // Equal ends, as at the start, mean an unlit ring.
    if (ringLower != ringUpper)
    {
        g.setColour (ringColour);
        g.fillPath (ring);
    }

    if (showSecondRing && secondRingLower != secondRingUpper)
    {
        g.setColour (secondRingColour);
        g.fillPath (secondRing);
    }

    // A translucent ring colour would otherwise leave its alpha on the graphics context.
    g.setOpacity (1.0f);
    paintRingMarker (g);

    if (paintSliderOnTop)
        paintSlider (g);
}

void RotaryVUSlider::resized()
{
    BetterSlider::resized();
    updateRing();
    // updateRing marks little or nothing when the ends have not moved, yet a new size shifts the
    // entire ring.
    repaint();
}
