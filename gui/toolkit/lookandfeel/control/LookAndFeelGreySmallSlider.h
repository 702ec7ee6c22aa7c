#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallSlider.h"

// A small knob whose value box is a field with a small grey bar at its left.
class LookAndFeelGreySmallSlider : public LookAndFeelSmallSlider
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
