#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelBigSlider.h"

// A big knob whose value box is a field with a small grey bar at its left.
class LookAndFeelGreyBigSlider : public LookAndFeelBigSlider
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
