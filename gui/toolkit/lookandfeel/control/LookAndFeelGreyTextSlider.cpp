/*
 * Chooses a label's layout by whether it can be edited, then draws either kind through
 * drawLabelLayout.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyTextSlider.h"

#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/lookandfeel/control/LabelLayout.h"

LookAndFeelGreyTextSlider::LookAndFeelGreyTextSlider()
{
    applyColourTable (*this, referenceColourTable);
}

void LookAndFeelGreyTextSlider::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Both branches yield one layout type, so the drawing call is shared; at scale 2 the grey
    // offsets are 11 and 5.
    drawLabelLayout (g, label,
                     isEditableLabel (label)
                         ? greySliderLabelLayout (label, scale, (int) (5.5f * scale), (int) (2.5f * scale))
                         : shadowedLabelLayout (label, scale, 13.0f),
                     scale);
}
