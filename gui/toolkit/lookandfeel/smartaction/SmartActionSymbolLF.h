#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

// Glass push buttons whose text is one icon character, drawn with the body (so drawButtonText
// draws nothing).
class SmartActionSymbolLF : public SmartActionLF
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
