/*
 * Fills in an ImageToggle with the small pictures and a semibold caption, then lets
 * drawImageToggle paint it.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextLinkSymbolButton.h"

#include "gui/toolkit/SharedFonts.h"

void LookAndFeelTextLinkSymbolButton::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    ImageToggle style;
    style.onImages = &ControlImages::smallOnBlue;
    style.offImages = &ControlImages::smallOff;
    // Unlike the other small toggles, a button that is on but disabled gets the "off" picture.
    style.onOnlyWhenEnabled = true;
    style.stretchCentreColumn = true;
    style.font = SharedFonts::getSemiboldFont (13.0f * scale);
    style.textArea = toggleTextArea (button, (int) (2.0f * scale), (int) (5.5f * scale));
    style.shadowArea = style.textArea.translated (1, 1);
    drawImageToggle (g, button, style);
}
