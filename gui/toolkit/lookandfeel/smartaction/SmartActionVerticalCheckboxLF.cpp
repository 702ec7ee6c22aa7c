/*
 * Paints a toggle button as a tick box at the left edge under a caption, whose dark copy goes down
 * first, one pixel right of and below the coloured text. At scale 1 the box spans 20 to 38 pixels
 * down, just under the 20 pixel caption.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionVerticalCheckboxLF.h"

#include "gui/toolkit/SharedFonts.h"

void SmartActionVerticalCheckboxLF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool,
                                                      bool shouldDrawButtonAsDown)
{
    const float s = scale;

    drawTickBox (g, button, 0.0f, 20.0f * s, 18.0f * s, 18.0f * s, button.getToggleState(), button.isEnabled(), true,
                 shouldDrawButtonAsDown);

    g.setFont (SharedFonts::getSemiboldFont (14.0f * s));

    const int w = button.getWidth();
    const int captionHeight = (int) (20.5f * s);

    g.setColour (juce::Colour (0x55000000));
    g.drawFittedText (button.getButtonText(), -1, 1, w, captionHeight, juce::Justification::centred, 1, 0.0f);

    const auto textColourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // Disabling halves the alpha of the text alone; its shadow stays as strong.
    g.setColour (button.findColour (textColourId, false).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), -2, 0, w, captionHeight, juce::Justification::centred, 1, 0.0f);
}
