#pragma once

#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButton.h"

// The naked style with bigger labels, set at the top of their border.
class LookAndFeelNakedButtonBig : public LookAndFeelNakedButton
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
