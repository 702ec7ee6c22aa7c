/*
 * Draws a mouse outline, built once in the constructor, between two labels that swap with the
 * toggle state, all scaled to the component's size.
 */
#include "gui/shell/settings/MouseToggleButton.h"

#include "gui/toolkit/SharedFonts.h"

namespace
{
// A mouse seen from above, 60 x 100 units: the body, the split between its two buttons and
// the wheel cut out (even-odd filled).
juce::Path makeMouseOutline()
{
    juce::Path path;
    path.addRoundedRectangle (0.0f, 0.0f, 60.0f, 100.0f, 28.0f);
    path.addRectangle (29.0f, 0.0f, 2.0f, 40.0f);
    path.addRoundedRectangle (25.0f, 14.0f, 10.0f, 20.0f, 5.0f);
    path.addRectangle (0.0f, 40.0f, 60.0f, 2.0f);
    // Even-odd makes a point inside two shapes a hole and inside three filled: (27, 20), in body
    // and wheel, is cut out, while (30, 20), in the split as well, is filled.
    path.setUsingNonZeroWinding (false);
    return path;
}
} // namespace

MouseToggleButton::MouseToggleButton() : outline (makeMouseOutline())
{
    setClickingTogglesState (true);
    setRepaintsOnMouseActivity (true);
}

void MouseToggleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = getWidth(), h = getHeight();
    const bool on = getToggleState();

    g.setFont (SharedFonts::getRegularFont ((float) (h / 4)));

    const int b = h / 3;
    const int leftEnd = (int) (0.3 * w), rightStart = (int) (0.7 * w);

    const auto drawLabels = [&] (juce::Colour colour, int baseline) {
        g.setColour (colour);
        const auto left = leftLabel (on), right = rightLabel (on);
        g.drawSingleLineText (left, leftEnd, baseline, juce::Justification::right);
        g.drawSingleLineText (right, rightStart, baseline, juce::Justification::left);
    };

    // White goes first and one pixel higher, so that the black text over it keeps a light upper
    // edge.
    drawLabels (juce::Colour (0xffffffff), b - 1);
    drawLabels (juce::Colour (0xff000000), b);

    // At 200 x 100 the labels end at 60 and start at 140; the outline, fitted into 40 to 160 with
    // its proportions kept, spans 70 to 130.
    const juce::Rectangle<float> area ((float) (int) (0.2 * w), 0.0f, (float) (int) (0.6 * w), (float) h);
    g.setColour (juce::Colour (0xff202020));
    g.fillPath (outline, outline.getTransformToScaleToFit (area, true, juce::Justification::centred));
}
