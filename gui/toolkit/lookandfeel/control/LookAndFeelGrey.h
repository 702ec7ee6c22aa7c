#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Labels as fields with a grey bar placed on whole pixels, and grey text of text buttons that
// are off.
class LookAndFeelGrey : public LookAndFeelCustom
{
public:
    LookAndFeelGrey();

    void drawLabel (juce::Graphics&, juce::Label&) override;
};
