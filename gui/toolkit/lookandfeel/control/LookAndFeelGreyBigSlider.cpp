/*
 * Draws each label, editable or not, with the grey slider layout, its offsets cut to whole pixels.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyBigSlider.h"

#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

void LookAndFeelGreyBigSlider::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelLayout (g, label, greySliderLabelLayout (label, scale, (int) (4.5f * scale), (int) (3.5f * scale)), scale);
}
