/*
 * Fills in an ImageToggle for the regular pictures and leaves the drawing to the base class's
 * drawImageToggle.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelRegularButton.h"

#include "gui/toolkit/SharedFonts.h"

void LookAndFeelRegularButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    ImageToggle style;
    style.onImages = &ControlImages::regularOnBlue;
    style.offImages = &ControlImages::regularOff;
    style.onOnlyWhenEnabled = false;
    style.stretchCentreColumn = false;
    style.font = SharedFonts::getSemiboldFont (13.0f * scale);
    // At scale 2 the text area starts at y 4 and is 11 pixels lower in height than the button.
    style.textArea = toggleTextArea (button, (int) (2.0f * scale), (int) (5.5f * scale));
    style.shadowArea = style.textArea.translated (1, 1);
    drawImageToggle (g, button, style);
}
