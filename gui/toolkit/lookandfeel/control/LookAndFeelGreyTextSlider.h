#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// A slider whose editable value box is a field with a grey bar; other labels are text over a
// shadow in a 13 s font. It applies the reference colours once more.
class LookAndFeelGreyTextSlider : public LookAndFeelCustom
{
public:
    LookAndFeelGreyTextSlider();

    void drawLabel (juce::Graphics&, juce::Label&) override;
};
