#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"

// The overlay style of check boxes: a small raised square with an icon-font tick over it.
class LookAndFeelOverlayCheckbox : public LookAndFeelOverlay
{
public:
    LookAndFeelOverlayCheckbox();

    // The square is the raised button body moved 3 pixels down; a tick is the "ok" glyph at
    // 13 s in black over a 0x22000000 copy one pixel lower right. The component's own enabled
    // state is passed on, not the argument.
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool isHighlighted, bool isDown) override;
};
