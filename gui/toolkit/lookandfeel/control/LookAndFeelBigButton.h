#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Toggles on the large upright shape, for captions of two or three lines.
class LookAndFeelBigButton : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
