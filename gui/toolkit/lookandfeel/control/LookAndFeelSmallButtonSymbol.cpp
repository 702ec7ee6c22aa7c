/*
 * Fills in an ImageToggle with the small pictures and an icon font, then lets drawImageToggle
 * paint it.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallButtonSymbol.h"

#include "gui/toolkit/IconFont.h"

void LookAndFeelSmallButtonSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    ImageToggle style;
    style.onImages = &ControlImages::smallOnBlue;
    style.offImages = &ControlImages::smallOff;
    style.onOnlyWhenEnabled = false;
    style.stretchCentreColumn = false;
    // The caption is drawn in the icon typeface, so the button's text must consist of characters
    // that font contains.
    style.font = juce::Font (getIconTypeface()).withHeight (11.0f * scale);
    style.textArea = toggleTextArea (button, 0, (int) (4.5f * scale));
    style.shadowArea = style.textArea.translated (1, 1);
    drawImageToggle (g, button, style);
}
