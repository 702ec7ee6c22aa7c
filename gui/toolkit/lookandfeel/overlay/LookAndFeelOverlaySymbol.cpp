/*
 * Draws button texts as icon-font glyphs, with a white copy under the glyph for text buttons and
 * none for toggles.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"

#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"

namespace
{
juce::Font iconFont (float height)
{
    return juce::Font (getIconTypeface()).withHeight (height);
}

// True only when the whole text is one of these glyphs; an arrow with another character beside it
// does not count.
bool isArrowGlyph (const juce::String& text)
{
    for (const auto glyph :
         { IconGlyph::arrowLeft, IconGlyph::arrowRight, IconGlyph::arrowUp, IconGlyph::arrowDown, IconGlyph::caretUp })
        if (text == juce::String::charToString (glyph))
            return true;

    return false;
}
} // namespace

void LookAndFeelOverlaySymbol::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    g.setFont (iconFont (11.0f * scale));

    const int yIndent = buttonTextIndent (button.getHeight());
    // A press moves both copies down together: with yIndent 4 the white one starts at 4 and the
    // coloured one at 3, pressed at 5 and 4.
    const int pressed = isDown ? 1 : 0;
    const int width = button.getWidth() - 2;
    const int height = button.getHeight() - yIndent * 2;
    const auto text = button.getButtonText();

    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 1, yIndent + pressed, width, height, juce::Justification::centred, 2, 0.0f);

    g.setColour (buttonTextColour (button));
    g.drawFittedText (text, 1, yIndent + pressed - 1, width, height, juce::Justification::centred, 2, 0.0f);
}

void LookAndFeelOverlaySymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto text = button.getButtonText();
    g.setFont (iconFont ((isArrowGlyph (text) ? 10.0f : 11.0f) * scale));

    const int yIndent = buttonTextIndent (button.getHeight());
    g.setColour (buttonTextColour (button));
    // Zero as the last argument selects JUCE's default minimum horizontal scale; it does not allow
    // unlimited squeezing.
    g.drawFittedText (text, 1, yIndent, button.getWidth() - 2, button.getHeight() - yIndent * 2,
                      juce::Justification::centred, 2, 0.0f);
}
