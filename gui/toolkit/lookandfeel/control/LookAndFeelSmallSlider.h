#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// The style of the smaller knobs; it draws exactly as the control look. The grey small-slider
// style builds on it.
class LookAndFeelSmallSlider : public LookAndFeelCustom
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float, float, float,
                           juce::Slider&) override;
};
