/*
 * Draws a bevelled body and centres the button text on it in the icon typeface, with a font height
 * picked by comparing the whole text with known glyphs.
 */
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarSymbol.h"

#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"

// The match is exact, so an arrow followed by another character gets the fallback height.
float LookAndFeelToolbarSymbol::glyphHeight (const juce::String& buttonText)
{
    for (const auto glyph : { IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown,
                              IconGlyph::caretUp, IconGlyph::heart })
        if (buttonText == juce::String::charToString (glyph))
            return 10.0f;

    if (buttonText == juce::String::charToString (IconGlyph::blackTie))
        return 13.0f;

    return 12.4f;
}

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    drawBevelFor (g, button, isDown);
    // The scale is applied here, since glyphHeight returns unscaled sizes.
    g.setFont (juce::Font (getIconTypeface()).withHeight (glyphHeight (button.getButtonText()) * scale));
    drawShadowedButtonText (g, button, button.getButtonText(), juce::Colour (0x99000000), buttonTextColour (button));
}
