/*
 * Draws each label with the value field layout, without asking whether it can be edited.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextSlider.h"

#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

void LookAndFeelTextSlider::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelLayout (g, label, fieldLabelLayout (label, scale), scale);
}
