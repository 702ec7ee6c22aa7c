/*
 * Hands the label to the shared drawTitleLabel with a font that follows the scale and a fixed
 * colour.
 */
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelBigLabel.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/TitleLabelDrawing.h"

void LookAndFeelBigLabel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawTitleLabel (g, label, SharedFonts::getSemiboldFont (24.0f * scale), juce::Colour (0xff111111));
}
