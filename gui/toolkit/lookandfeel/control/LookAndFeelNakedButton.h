#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelCustom.h"

// Buttons as text only, without any picture, and labels without a field.
class LookAndFeelNakedButton : public LookAndFeelCustom
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override;

    // The caption on one line, ended with an ellipsis when it does not fit.
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
};
