#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Toggles on the medium shape, amber when on.
class LookAndFeelMedButton : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
