/*
 * Draws each label with the grey slider layout and the same offsets as the big grey knob.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreySmallSlider.h"

#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

void LookAndFeelGreySmallSlider::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelLayout (g, label, greySliderLabelLayout (label, scale, (int) (4.5f * scale), (int) (3.5f * scale)), scale);
}
