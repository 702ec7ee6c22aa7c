#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// A slider whose value box is always drawn as a value field.
class LookAndFeelTextSlider : public LookAndFeelCustom
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
