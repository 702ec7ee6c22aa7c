#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

// The panel's section captions: semibold light text over a dark copy one pixel right and down,
// across the label's whole bounds.
class SmartActionNakedLF : public SmartActionLF
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
};
