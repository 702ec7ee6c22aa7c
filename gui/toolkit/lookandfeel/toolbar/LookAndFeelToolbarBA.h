#pragma once

#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"

// The toolbar style of an A/B state button: the letters "A" dimmed and "B" lit,
// for the button of state B. The body is pressed only while
// the mouse is down, not for the toggle state.
class LookAndFeelToolbarBA : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
