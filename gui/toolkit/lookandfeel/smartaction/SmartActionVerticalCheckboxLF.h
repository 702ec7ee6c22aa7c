#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

// The Didud Era panel's row of toggle buttons that choose what an operation acts on: the
// caption on top, the glass tick box under it at the left edge.
class SmartActionVerticalCheckboxLF : public SmartActionLF
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
};
