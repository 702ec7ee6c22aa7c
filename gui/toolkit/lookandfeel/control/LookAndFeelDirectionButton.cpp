/*
 * Paints a toggle as two half-ellipses over the small button picture, and shows its state by which
 * half is bright. drawToggleButton draws the picture first, then picks one of three colour pairs
 * and passes both halves to fillWithShadow. When disabled, both halves are dim, whatever the
 * toggle state.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelDirectionButton.h"

#include "gui/toolkit/lookandfeel/StyleHelpers.h"

namespace
{
// Angles run clockwise from twelve o'clock, so -85 to 85 gives an upper half and 95 to 265 a lower
// one, each closed at the centre of its bounds.
juce::Path halfEllipse (juce::Rectangle<float> bounds, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addPieSegment (bounds, juce::degreesToRadians (fromDegrees), juce::degreesToRadians (toDegrees), 0.0f);
    return path;
}

void fillWithShadow (juce::Graphics& g, const juce::Path& path, juce::Colour face, juce::Colour shadow)
{
    // The shadow goes first so that the face covers all but its one-pixel edge; a transparent
    // shadow leaves no mark.
    g.setColour (shadow);
    g.fillPath (path, juce::AffineTransform::translation (1.0f, 1.0f));
    g.setColour (face);
    g.fillPath (path);
}
} // namespace

void LookAndFeelDirectionButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();

    // The picture follows the enabled state only.
    if (! enabled)
        fadeForDisabledImage (g);

    drawControlImage (g, enabled ? ControlImages::smallOnBlue : ControlImages::smallOff, scale, button.getLocalBounds(),
                      imageBorderWidth (scale), false);

    // Centred in a square of the button's height at its left edge.
    const float s = scale;
    const float half = (float) button.getHeight() / 2.0f;
    // At height 20 and scale 1 the boxes start at y 5 and 6.5 with centres at 8.25 and 9.75, so
    // 1.5 pixels separate the halves.
    const auto upper = halfEllipse ({ half - 5.0f * s, half - 5.0f * s, 10.0f * s, 6.5f * s }, -85.0f, 85.0f);
    const auto lower = halfEllipse ({ half - 5.0f * s, half - 3.5f * s, 10.0f * s, 6.5f * s }, 95.0f, 265.0f);

    const auto white = juce::Colours::white;
    const auto dimWhite = withAlphaMultiplied (juce::Colours::white, 0.3);
    const auto dimBlack = withAlphaMultiplied (juce::Colours::black, 0.3);
    const auto none = juce::Colours::transparentBlack;

    if (! enabled)
    {
        fillWithShadow (g, upper, dimWhite, none);
        fillWithShadow (g, lower, dimWhite, none);
    }
    else if (on)
    {
        fillWithShadow (g, upper, dimWhite, none);
        fillWithShadow (g, lower, white, dimBlack);
    }
    else
    {
        fillWithShadow (g, upper, white, dimBlack);
        fillWithShadow (g, lower, dimWhite, none);
    }
}
