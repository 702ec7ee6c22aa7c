/*
 * Paints a label as a single line of semibold text, shadow first, with a size that follows the
 * scale and not the label's own font.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedBigLF.h"

#include "gui/toolkit/SharedFonts.h"

void SmartActionNakedBigLF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const float m = label.isEnabled() ? 1.0f : 0.5f;
    const auto border = label.getBorderSize();
    const int left = border.getLeft();
    const int width = label.getWidth() - border.getLeftAndRight();
    const int height = label.getHeight() - border.getTopAndBottom();
    const auto justification = label.getJustificationType();

    g.setFont (SharedFonts::getSemiboldFont (21.0f * scale));

    // A disabled label halves both alphas, taking the shadow from 0.7 to 0.35.
    g.setColour (juce::Colours::black.withMultipliedAlpha (0.7f * m));
    g.drawFittedText (label.getText(), left + 1, 2, width, height, justification, 1, 1.0f);

    g.setColour (label.findColour (juce::Label::textColourId, false).withMultipliedAlpha (m));
    // The final 1 forbids squeezing, so long text ends in an ellipsis.
    g.drawFittedText (label.getText(), left, 1, width, height, justification, 1, 1.0f);
}
