#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// The style of the bigger knobs; it draws exactly as the control look (a knob's size class
// follows from its component's size). The grey big-slider style builds on it.
class LookAndFeelBigSlider : public LookAndFeelCustom
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float, float, float,
                           juce::Slider&) override;
};
