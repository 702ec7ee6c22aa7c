#pragma once

#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlay.h"

// The text fields and labels of the dynamic help tip: white fields without outline and plain
// black framed labels, whatever the label's colours and enabled state.
class LfBubbleTextEditor : public LookAndFeelOverlay
{
public:
    LfBubbleTextEditor();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Also the font of the text editor of a label being edited.
    juce::Font getLabelFont (juce::Label&) override;
};
