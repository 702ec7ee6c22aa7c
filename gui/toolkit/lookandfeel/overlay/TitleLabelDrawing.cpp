/*
 * Paints a label's background and, outside editing, its text twice, white first so that the
 * coloured pass covers it.
 */
#include "gui/toolkit/lookandfeel/overlay/TitleLabelDrawing.h"

void drawTitleLabel (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour textColour)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the label's own text editor shows the text, so it is not painted here as
    // well.
    if (label.isBeingEdited())
    {
        if (label.isEnabled())
            g.setColour (label.findColour (juce::Label::outlineColourId));

        return;
    }

    const auto border = label.getBorderSize();
    const juce::Rectangle<int> area (border.getLeft(), border.getTop(), label.getWidth(), label.getHeight());

    g.setFont (font);
    g.setColour (juce::Colours::white);
    // A minimum scale of 1.0 forbids squeezing, so an overlong text is shortened with an ellipsis.
    g.drawFittedText (label.getText(), area.translated (0, 1), label.getJustificationType(), 1, 1.0f);
    g.setColour (textColour);
    g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, 1.0f);
}
