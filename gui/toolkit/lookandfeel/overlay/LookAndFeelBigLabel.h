#pragma once

#include "gui/toolkit/ScalableLookAndFeel.h"

// The overlay panels' big title lines: semibold text at 24 s in 0xff111111 with a one-pixel
// white copy below it. It keeps the V4 colours: it has no colour table.
class LookAndFeelBigLabel : public juce::ScalableLookAndFeel
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
};
