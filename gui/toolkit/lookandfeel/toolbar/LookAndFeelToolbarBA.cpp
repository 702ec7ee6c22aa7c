/*
 * Draws the bevelled body, then a dimmed "A" and a lit "B", each with a shadow, moved equally far
 * left and right of the button's centre.
 */
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarBA.h"

#include "gui/toolkit/lookandfeel/toolbar/ToolbarLetters.h"

void LookAndFeelToolbarBA::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool isDown)
{
    drawBevelFor (g, button, isDown);
    g.setFont (g.getCurrentFont().withHeight (14.0f * scale));

    // The distance is whole pixels: 5 at scale 1, 11 at scale 2.
    const int offset = (int) (5.5f * scale);
    const auto letters = toolbarLetterColours (button.isEnabled());
    drawShadowedButtonText (g, button, "A", juce::Colour (0x55000000), letters.dimmed, -offset);
    drawShadowedButtonText (g, button, "B", juce::Colour (0x55000000), letters.lit, offset);
}
