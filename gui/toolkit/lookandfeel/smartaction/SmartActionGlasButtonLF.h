#pragma once

#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"

// The selector buttons that show the current choice as one line of text on the recessed field.
// A text too long for the field shows its beginning with an ellipsis and its end, so that both
// the kind and the name of a long choice stay readable.
class SmartActionGlasButtonLF : public SmartActionLF
{
public:
    // Regular 14, scaled.
    juce::Font getDefaultFont (juce::Button&) override;

    // The field picture, the same whatever the colour, state or enabled state.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Draws nothing on a button too narrow for its padding.
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
