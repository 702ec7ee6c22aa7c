/*
 * Fills in an ImageToggle for the medium pictures and leaves the drawing to the base class's
 * drawImageToggle.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButtonBigTypo.h"

#include "gui/toolkit/SharedFonts.h"

void LookAndFeelMedButtonBigTypo::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    ImageToggle style;
    style.onImages = &ControlImages::mediumOnBlue;
    style.offImages = &ControlImages::mediumOff;
    style.onOnlyWhenEnabled = false;
    style.stretchCentreColumn = false;
    style.font = SharedFonts::getSemiboldFont (19.0f * scale);
    // At scale 2 the caption starts at x 11 and loses 21 pixels of width and 9 of height.
    style.textArea = toggleTextArea (button, 0, (int) (4.5f * scale));
    style.shadowArea = style.textArea.translated (1, 1);
    drawImageToggle (g, button, style);
}
