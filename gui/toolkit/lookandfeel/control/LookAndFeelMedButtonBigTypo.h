#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Toggles on the medium shape, blue when on, with a 19 s caption (the band numbers).
class LookAndFeelMedButtonBigTypo : public LookAndFeelCustom
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;
};
