/*
 * Draws label captions in a 16-point font times the scale, centred over a black shadow, at half
 * opacity when disabled.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButtonBig.h"

#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/StyleHelpers.h"

void LookAndFeelNakedButtonBig::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const double m = label.isEnabled() ? 1.0 : 0.5;
    const auto border = label.getBorderSize();
    // The top is fixed at 1, while the height still loses both borders: a label 24 high with
    // borders of 1 gives 22.
    const juce::Rectangle<int> area (border.getLeft(), 1, label.getWidth() - border.getLeftAndRight(),
                                     label.getHeight() - border.getTopAndBottom());
    const auto text = label.getText();

    g.setFont (SharedFonts::getSemiboldFont (16.0f * scale));
    g.setColour (withAlphaMultiplied (juce::Colours::black, m));
    // The label's own justification is ignored, and the shadow offset stays one pixel at every
    // scale.
    g.drawFittedText (text, area.translated (1, 1), juce::Justification::centredTop, 1, 1.0f);
    g.setColour (withAlphaMultiplied (label.findColour (juce::Label::textColourId), m));
    g.drawFittedText (text, area, juce::Justification::centredTop, 1, 1.0f);
}
