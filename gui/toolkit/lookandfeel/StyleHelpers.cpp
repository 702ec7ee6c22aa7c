#include "gui/toolkit/lookandfeel/StyleHelpers.h"

juce::Colour buttonTextColour (juce::Button& button)
{
    const auto id = button.getToggleState() ? juce::TextButton::textColourOnId
                                            : juce::TextButton::textColourOffId;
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
