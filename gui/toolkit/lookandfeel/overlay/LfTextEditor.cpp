/*
 * Gives the overlay style its own colour table, field fill and label font, and leaves the label
 * painting to the base's drawFramedLabel.
 */
#include "gui/toolkit/lookandfeel/overlay/LfTextEditor.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/OverlayColourTables.h"

LfTextEditor::LfTextEditor()
{
    applyColourTable (*this, overlayControlColourTable);
}

void LfTextEditor::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (juce::Colour (0xffeeeeee));
    g.fillRect (0, 0, width, height);
}

void LfTextEditor::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Fully transparent, so the frame leaves no mark; the override in effect removes the base's
    // outline and bevel.
    g.setColour (juce::Colours::transparentBlack);
    g.drawRect (0, 0, width, height, 1);
}

void LfTextEditor::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawFramedLabel (g, label, getLabelFont (label), label.getMinimumHorizontalScale());
}

juce::Font LfTextEditor::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (15.0f * scale);
}
