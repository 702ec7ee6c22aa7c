/*
 * Paints a button whose text is a glyph of the icon font. Glass and glyph are both drawn in the
 * background step, and the text step is left empty, so the order is fixed within one method.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSymbolLF.h"

#include "gui/toolkit/IconFont.h"

void SmartActionSymbolLF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                const juce::Colour& backgroundColour,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int w = button.getWidth();
    const int h = button.getHeight();

    drawGlassButton (g, 0.0f, 0.0f, (float) w, (float) h, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown,
                     button.isEnabled(), backgroundColour);

    g.setFont (juce::Font (getIconTypeface()).withHeight (13.0f * scale));

    // At most 2 px, less on very low buttons: a 4 px button gets 1.
    const int yIndent = juce::jmin (2, button.proportionOfHeight (0.3f));

    // The shadow goes first, one pixel right and down, so the glyph covers it.
    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), 2, yIndent + 1, w - 2, h - 2 * yIndent, juce::Justification::centred, 2,
                      0.0f);

    const auto textColourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (textColourId, false).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), 1, yIndent, w - 2, h - 2 * yIndent, juce::Justification::centred, 2,
                      0.0f);
}

// Empty on purpose: the inherited version would paint the same characters again in the text font.
void SmartActionSymbolLF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}
