#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

// The panel's "fromFreq" and "toFreq" knobs: the machined knob, whose look follows the
// slider's width.
class SmartActionSmallRotarySliderLF : public SmartActionLF
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
