#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"

// The overlay style of buttons whose text is one icon-font character (arrows and other
// symbols). Text buttons keep the raised body; toggle buttons draw the symbol alone.
class LookAndFeelOverlaySymbol : public LookAndFeelOverlay
{
public:
    // The overlay's button text in the icon font at 11 s, one pixel lower.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    // The symbol only (no body, tick box or white copy), at 10 s for the arrows and the caret
    // up, 11 s for any other text; half alpha when disabled.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
