/*
 * Draws a knob's tick ring, its two end marks, an optional value marker and an optional background
 * arc. resized works out the ring's square from the component's size, scale, insetFactor and
 * maxSize, and paint draws into that stored square. A change of insetFactor or maxSize therefore
 * shows only once resized has run again. The setters just store their value and ask for a repaint.
 */
#include "gui/toolkit/widgets/RotaryRuler.h"

#include "gui/toolkit/lookandfeel/StyleHelpers.h"

#include <cmath>

namespace
{
float radians (float degrees)
{
    return 2.0f * juce::MathConstants<float>::pi * degrees / 360.0f;
}

// A pie segment of the area centred on the angle (degrees), halfWidth radians either side.
void addMark (juce::Path& path, juce::Rectangle<float> area, float degrees, float halfWidth, float innerProportion)
{
    const float centre = radians (degrees);
    path.addPieSegment (area, centre - halfWidth, centre + halfWidth, innerProportion);
}

// The colour at a tenth of its alpha.
juce::Colour dim (juce::Colour colour)
{
    return withAlphaMultiplied (colour, 0.1);
}
} // namespace

RotaryRuler::RotaryRuler()
{
    setInterceptsMouseClicks (false, false);
    // The cached image is redrawn only after a repaint, so writing a public member alone changes
    // nothing on screen.
    setBufferedToImage (true);
}

void RotaryRuler::setNumTicks (int count)
{
    numTicks = count;
    repaint();
}

void RotaryRuler::setMarkerValue (float value)
{
    if (value == markerValue)
        return;

    markerValue = value;
    repaint();
}

void RotaryRuler::setColourMode (int mode)
{
    colourMode = juce::jlimit (0, 2, mode);
    repaint();
}

void RotaryRuler::setRange (float minimum, float maximum)
{
    if (minimum == rangeMin && maximum == rangeMax)
        return;

    rangeMin = minimum;
    rangeMax = maximum;
    repaint();
}

void RotaryRuler::resized()
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();
    float side = juce::jmin (width, height);
    // A wide component centres the square a quarter pixel right of the exact middle: 100 x 80
    // gives 10.25. A tall one keeps it at the top left.
    float left = width > height ? (width - height + 0.5f) * 0.5f : 0.0f;

    if (maxSize > 0.0f && side > maxSize)
    {
        // Half of the cut-off width moves the square right, in whole pixels, while its top stays:
        // side 80 with maxSize 60 adds 10.
        left += (float) juce::roundToInt ((side - maxSize) * 0.5f);
        side = maxSize;
    }

    const float inset = scale * insetFactor;
    // An inset larger than half the side gives an empty square, which paint skips.
    const float ring = juce::jmax (side - 2.0f * inset, 0.0f);
    area = { left + inset, inset, ring, ring };
}

void RotaryRuler::paint (juce::Graphics& g)
{
    // Negated so that a NaN scale returns as well; scale is a divisor below.
    if (area.isEmpty() || ! (scale > 0.0f))
        return;

    // The diameter without the interface scale, so the tick width changes at the same knob sizes
    // at every scale.
    const float r = area.getWidth() / scale;
    const float tickWidth = r < 60.0f ? 0.0644f : (r < 80.0f ? 0.0552f : 0.046f);
    const auto shadowOffset = juce::AffineTransform::translation (scale, scale);

    if (numTicks > 0)
    {
        juce::Path ticks;

        // Both ends of the sweep get a tick: 48 divisions of 264 degrees draw 49 ticks, 5.5
        // degrees apart.
        for (int i = 0; i <= numTicks; ++i)
            addMark (ticks, area, sweep / (float) numTicks * (float) i + startAngle, 0.4f * tickWidth, 0.904f);

        auto shadowLeft = shadowColour, shadowRight = shadowColour;
        auto tickLeft = tickColour, tickRight = tickColour;

        if (colourMode == 0)
        {
            shadowLeft = dim (shadowColour);
            tickRight = dim (tickColour);
        }
        else if (colourMode == 1)
        {
            shadowRight = dim (shadowColour);
            tickLeft = dim (tickColour);
        }

        const float y = area.getCentreY();
        g.setGradientFill (juce::ColourGradient (shadowLeft, area.getX(), y, shadowRight, area.getRight(), y, false));
        g.fillPath (ticks, shadowOffset);
        g.setGradientFill (juce::ColourGradient (tickLeft, area.getX(), y, tickRight, area.getRight(), y, false));
        g.fillPath (ticks);
    }

    const auto arcArea = area.expanded (scale * 0.5f);
    juce::Path arcs;
    addMark (arcs, arcArea, startAngle, 0.6f * tickWidth, 0.88f);
    addMark (arcs, arcArea, startAngle + sweep, 0.6f * tickWidth, 0.88f);

    // No marker on an empty range, whose position would be no number.
    const float span = rangeMax - rangeMin;

    if (markerValue > 0.0f && span > 0.0f)
    {
        // With the default range and sweep, 0.5 gives -132 + 132 = 0 degrees, straight up.
        const float angle = startAngle + (markerValue - rangeMin) * sweep / span;

        if (std::isfinite (angle))
            addMark (arcs, arcArea, angle, 0.6f * tickWidth, 0.88f);
    }

    g.setColour (shadowColour);
    g.fillPath (arcs, shadowOffset);
    g.setColour (tickColour);
    g.fillPath (arcs);

    if (showBackgroundArc)
    {
        juce::Path arc;
        arc.addPieSegment (area.reduced (7.0f * scale), radians (startAngle - 5.0f),
                           radians (startAngle + sweep + 5.0f), 0.79f);
        g.setColour (juce::Colour (0x44000000));
        g.fillPath (arc);
    }
}
