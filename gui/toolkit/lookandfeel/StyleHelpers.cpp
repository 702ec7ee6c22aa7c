#include "gui/toolkit/lookandfeel/StyleHelpers.h"

#include <cmath>

juce::Colour buttonTextColour (juce::Button& button)
{
    const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    return button.findColour (id).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
}

int toggleTextWidth (const juce::ToggleButton& button)
{
    const juce::Font font (juce::jmin (13.0f, 0.6f * (float) button.getHeight()));
    return font.getStringWidth (button.getButtonText());
}

int buttonTextIndent (int buttonHeight)
{
    return juce::jmin (4, juce::roundToInt ((float) buttonHeight * 0.3f));
}

juce::Colour withAlphaMultiplied (juce::Colour colour, double factor) noexcept
{
    // nearbyint rounds halves to the even neighbour; factors given as double keep 0.3 below
    // the half that its float holds above.
    const double alpha = std::nearbyint ((double) colour.getAlpha() * factor);
    return colour.withAlpha ((juce::uint8) juce::jlimit (0.0, 255.0, std::isfinite (alpha) ? alpha : 0.0));
}
