#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// A toggle drawn as an up/down indicator: two half-ellipses on the small button shape, the
// upper one lit while off, the lower one while on. The button's text is not drawn.
class LookAndFeelDirectionButton : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
