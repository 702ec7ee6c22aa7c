#pragma once

#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"

// The toolbar style of an icon button: the button text is one character of the icon font,
// drawn over a darker shadow at a height chosen by the glyph. The body is pressed only while
// the mouse is down.
class LookAndFeelToolbarSymbol : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    // The glyph's height at scale 1: 10 for the arrows, the caret up and the heart, 13 for the
    // black tie, 12.4 for any other text.
    static float glyphHeight (const juce::String& buttonText);
};
