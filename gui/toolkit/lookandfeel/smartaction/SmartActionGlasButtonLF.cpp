/*
 * Draws a selector button as a stretched field picture with one line of text on it. Text narrower
 * than the space between the paddings is drawn whole; otherwise the left half shows its beginning
 * and the right half as much of its end as fits. The paddings and the font follow the inherited
 * scale.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionGlasButtonLF.h"

#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/SharedFonts.h"

juce::Font SmartActionGlasButtonLF::getDefaultFont (juce::Button&)
{
    return SharedFonts::getRegularFont (14.0f * scale);
}

void SmartActionGlasButtonLF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                                    bool)
{
    const auto field = getFieldPicture();
    const int left = (int) (10.5f * scale);
    // The casts drop the fraction: at scale 2 the left margin is 21, and the right one is 11 in a
    // scale class other than 100.
    const int right = getScaleClass() == 100 ? (int) (11.5f * scale) : (int) (5.5f * scale);

    drawEmbeddedImage (g, field.data, field.size, { 0, 0, button.getWidth(), field.height }, { left, 0, right, 0 },
                       true);
}

void SmartActionGlasButtonLF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const float s = scale;
    const auto font = SharedFonts::getRegularFont (14.0f * s);
    g.setFont (font);

    const int xPad = (int) (8.5f * s);
    // At scale 1 this is -3, since the cast rounds towards zero. A button 24 high then centres its
    // text in -3 to 24, at 10.5 instead of 12.
    const int yTop = (int) (-3.5f * s); // above the button's top, so the text sits high
    const int textHeight = button.getHeight() - yTop;
    const int avail = button.getWidth() - 2 * xPad;

    // No room between the paddings: negative areas must not reach the text layout.
    if (avail <= 0)
        return;

    const auto textColourId =
        button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (textColourId, false).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    const auto text = button.getButtonText();

    if (font.getStringWidth (text) < avail)
    {
        g.drawText (text, xPad, yTop, avail, textHeight, juce::Justification::centredLeft, true);
        return;
    }

    const int half = avail / 2;
    g.drawText (text, juce::Rectangle<float> ((float) xPad, (float) yTop, (float) half, (float) textHeight),
                juce::Justification::centredLeft, true);

    // The longest ending that fits the right half; the whole text when none is measured.
    auto tail = text;

    // Tries ever longer endings until one is too wide, then takes the one before it. With
    // characters 10 wide, "abcdefghij" and half = 40, "ghij" fits and "fghij" does not, so the
    // tail is "ghij". The last character alone is not measured, so a tail cut here has at least
    // one character.
    for (int i = text.length() - 2; i >= 0; --i)
    {
        if (font.getStringWidth (text.substring (i)) > half)
        {
            tail = text.substring (i + 1);
            break;
        }
    }

    g.drawText (tail, juce::Rectangle<float> ((float) (xPad + half), (float) yTop, (float) half, (float) textHeight),
                juce::Justification::centredRight, false);
}
