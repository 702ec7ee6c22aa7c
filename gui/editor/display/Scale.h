#pragma once

#include "gui/editor/widgets/ScalableComp.h"

// The EQ display's background: black, the frequency and dB grid fading out toward the 0 dB
// line, and the labels of the frequency axis, the filter gain axis (left) and the analyser
// level axis (right). Buffered to an image; takes no mouse input.
class Scale : public ScalableComp
{
public:
    Scale();

    void paint (juce::Graphics& g) override;
    void resized() override {}

    // The regular text face at the height, in the colour, drawn into the box with the
    // justification (an ellipsis when it does not fit).
    static void drawLabel (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h,
                           juce::Justification justification, juce::Colour colour, float fontHeight);

    // The x of a frequency in the graph rectangle, on the display's axis from 9 Hz to 44 kHz.
    static float frequencyPosition (const juce::Rectangle<float>& graph, float hz);

    // The graph rectangle the grid fills, set by the display on every layout.
    juce::Rectangle<float> graphArea;

    // Copies of the display's axis zooms: 0 for +/-12 dB (left) and +/-48 dB (right), 1 for
    // twice that.
    int eqRange = 0;
    int analyserRange = 0;
};
