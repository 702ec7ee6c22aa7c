#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Toggles on the regular button shape, blue when on, the caption two scaled pixels lower.
class LookAndFeelRegularButton : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
