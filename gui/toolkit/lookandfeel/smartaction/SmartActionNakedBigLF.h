#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedLF.h"

// The panel's large caption: semibold text 1.5 times the caption size, inside the label's
// border, over a dark copy one pixel right and down.
class SmartActionNakedBigLF : public SmartActionNakedLF
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
