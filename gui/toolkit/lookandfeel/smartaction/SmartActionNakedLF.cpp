/*
 * Paints a label's text twice in the same semibold font, first as a shadow and then in the label's
 * colour.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedLF.h"

#include "gui/toolkit/SharedFonts.h"

juce::Font SmartActionNakedLF::getLabelFont (juce::Label&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void SmartActionNakedLF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const float m = label.isEnabled() ? 1.0f : 0.5f;
    // The border is not subtracted, so text starts right at the edge; text that is too wide ends
    // in an ellipsis.
    const auto area = label.getLocalBounds().toFloat();
    const auto justification = label.getJustificationType();

    g.setFont (SharedFonts::getSemiboldFont (14.0f * scale));

    g.setColour (juce::Colours::black.withMultipliedAlpha (0.7f * m));
    g.drawText (label.getText(), area.translated (1.0f, 1.0f), justification, true);

    g.setColour (label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (m));
    g.drawText (label.getText(), area, justification, true);
}
