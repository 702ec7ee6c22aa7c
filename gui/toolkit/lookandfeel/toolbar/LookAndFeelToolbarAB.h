#pragma once

#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"

// The toolbar style of an A/B state button: the letters "A" lit and "B" dimmed,
// for the button of state A. The body is pressed only while
// the mouse is down, not for the toggle state.
class LookAndFeelToolbarAB : public LookAndFeelToolbar
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
