#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"

// The overlay panels' editable text fields and their labels: a light grey field without a
// visible outline, labels in the regular font at 15 s.
class LfTextEditor : public LookAndFeelOverlay
{
public:
    LfTextEditor();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // The overlay's framed label in the regular font at 15 s and the label's own minimum
    // horizontal scale.
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Also the font of the text editor of a label being edited.
    juce::Font getLabelFont (juce::Label&) override;
};
