/*
 * Draws buttons, toggles and labels as plain text, with each font height multiplied by the current
 * scale. Toggle state shows through the text colour alone, and a disabled label through halved
 * opacity.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButton.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"

// Empty, so that no button picture from the base class appears behind the text.
void LookAndFeelNakedButton::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void LookAndFeelNakedButton::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (SharedFonts::getRegularFont (14.0f * scale));
    // The "on" colour is used whatever the button's state.
    g.setColour (button.findColour (juce::TextButton::textColourOnId));

    const int indent = buttonTextIndent (button.getHeight());
    // Up to two lines, set to the right with one pixel free at each side; a last argument of 0
    // selects the framework's default limit for squeezing text.
    g.drawFittedText (button.getButtonText(), 1, indent, button.getWidth() - 2, button.getHeight() - indent * 2,
                      juce::Justification::right, 2, 0.0f);
}

void LookAndFeelNakedButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    g.setFont (SharedFonts::getSemiboldFont (14.0f * scale));
    // Toggles take their colours from the TextButton ids, so setting ToggleButton::textColourId
    // has no effect here.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    g.drawText (button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void LookAndFeelNakedButton::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const double m = label.isEnabled() ? 1.0 : 0.5;
    const auto area = label.getLocalBounds();
    const auto text = label.getText();

    g.setFont (SharedFonts::getSemiboldFont (13.0f * scale));
    g.setColour (withAlphaMultiplied (juce::Colours::black, m));
    // A minimum scale of 1 forbids squeezing, so a text too long for its one line is shortened
    // instead.
    g.drawFittedText (text, area, label.getJustificationType(), 1, 1.0f);
    g.setColour (withAlphaMultiplied (label.findColour (juce::Label::textColourId), m));
    g.drawFittedText (text, area, label.getJustificationType(), 1, 1.0f);
}
