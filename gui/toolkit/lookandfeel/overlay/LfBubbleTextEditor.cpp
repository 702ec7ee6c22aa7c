/*
 * Repaints the overlay style's fields and labels in fixed white and black, takes the rest of the
 * drawing from LookAndFeelOverlay, and applies its own colour table after the base's.
 */
#include "gui/toolkit/lookandfeel/overlay/LfBubbleTextEditor.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/OverlayColourTables.h"

LfBubbleTextEditor::LfBubbleTextEditor()
{
    applyColourTable (*this, bubbleTextShortColourTable);
}

void LfBubbleTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void LfBubbleTextEditor::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void LfBubbleTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto area = label.getLocalBounds();

    if (! label.isBeingEdited())
    {
        const auto font = SharedFonts::getRegularFont (15.0f * scale);
        g.setFont (font);
        g.setColour (juce::Colours::black);
        // As many lines as fit, at least one: 40 pixels at a font height of 15 give 2.
        g.drawFittedText (label.getText(), area, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The frame takes the colour left by the branch above: black after the text, the label's
    // outline colour while an enabled label is edited.
    g.drawRect (area.toFloat(), 1.0f);
}

juce::Font LfBubbleTextEditor::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (15.0f * scale);
}
