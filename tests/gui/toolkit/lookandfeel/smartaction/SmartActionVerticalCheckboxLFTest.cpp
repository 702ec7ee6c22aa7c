/*
 * Records what the vertical check box style draws and compares it with shapes and glyph runs
 * worked out by hand. One test pins plain numbers at the default scale, and the other repeats the
 * check over scale, toggle state, enabled state and mouse press. Both draw into a recorder, then
 * pick the box out by drawing kind and the texts out by colour, so caption, shadow and tick need
 * different colours to be told apart.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionVerticalCheckboxLF.h"
#include "gui/toolkit/IconFont.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's vertical check boxes: the caption on top, the tick box below.
namespace
{
using namespace smartactiontest;

const juce::Colour pink = juce::Colour (0xffcc0066).withMultipliedSaturation (0.95f);

TEST (SmartActionVerticalCheckboxLF, AtScaleOneTheCaptionFillsTheTopTwentyPixelsAndTheBoxSitsAt23)
{
    // No scale is set, so the numbers below also pin the default of 1: the box top is 20 * 1 + 3 =
    // 23.
    SmartActionVerticalCheckboxLF lookAndFeel;
    juce::ToggleButton button ("Band 3");
    button.setSize (60, 45);

    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, false, false); });

    EXPECT_TRUE (drewGlass (ofKind (drawings, Kind::fillPath), 0.0f, 23.0f, 18.0f, 18.0f, 1.0f,
                            glassColours (pink, true, false, true)));
    EXPECT_TRUE (kzvtest::sameGlyphs (
        fitted (semibold (14.0f), "Band 3", { -2, 0, 60, 20 }, juce::Justification::centred, 1, 0.0f),
        glyphsInColour (drawings, juce::Colours::white)));
}

TEST (SmartActionVerticalCheckboxLF, TheCaptionAndBoxAtEveryScaleAndState)
{
    SmartActionVerticalCheckboxLF lookAndFeel;

    for (const float s : testScales)
        for (const bool on : { false, true })
            for (const bool enabled : { true, false })
                for (const bool down : { false, true })
                {
                    SCOPED_TRACE (testing::Message()
                                  << "scale " << s << " on " << on << " enabled " << enabled << " down " << down);
                    lookAndFeel.scale = s;
                    juce::ToggleButton button ("Wide");
                    button.setSize ((int) (50.0f * s), (int) (45.0f * s));
                    button.setToggleState (on, juce::dontSendNotification);
                    button.setEnabled (enabled);
                    // The caption takes the text-button colours, not the toggle's.
                    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffc0c0c0));
                    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff0f0f0));
                    // Red must not appear: a style that read the toggle's own text colour would
                    // leave no glyphs in the caption colour expected below.
                    button.setColour (juce::ToggleButton::textColourId, juce::Colours::red);

                    const auto drawings =
                        record ([&] (juce::Graphics& g) { lookAndFeel.drawToggleButton (g, button, false, down); });

                    // The toggle state is not passed to glassColours, so the box has to look the
                    // same on and off; only the press and the enabled state change it.
                    EXPECT_TRUE (drewGlass (ofKind (drawings, Kind::fillPath), 0.0f, 20.0f * s + 3.0f, 18.0f * s,
                                            18.0f * s, s, glassColours (pink, true, down, enabled)));

                    const auto font = semibold (14.0f * s);
                    const int w = button.getWidth();
                    // Truncated, not rounded: 20.5 * 1.5 = 30.75 gives 30, and scale 1 gives 20.
                    const int captionHeight = (int) (20.5f * s);
                    const auto textColour =
                        juce::Colour (on ? 0xfff0f0f0 : 0xffc0c0c0).withMultipliedAlpha (enabled ? 1.0f : 0.5f);

                    // The shadow lies one pixel right of and below the caption, and its alpha
                    // stays 0x55 when the button is disabled, while the caption's alpha is halved.
                    EXPECT_TRUE (kzvtest::sameGlyphs (
                        fitted (font, "Wide", { -1, 1, w, captionHeight }, juce::Justification::centred, 1, 0.0f),
                        glyphsInColour (drawings, juce::Colour (0x55000000))));
                    EXPECT_TRUE (kzvtest::sameGlyphs (
                        fitted (font, "Wide", { -2, 0, w, captionHeight }, juce::Justification::centred, 1, 0.0f),
                        glyphsInColour (drawings, textColour)));

                    // The tick only while on and enabled, in the box below the caption.
                    const float r = 10.0f * s;
                    const float boxTop = 20.0f * s + 3.0f;
                    // The tick's area is larger than the box and surrounds it: at scale 1 it
                    // starts at (-8, 12) and is 38 wide and high, around a box at (0, 23) of 18.
                    const auto tick = plain (juce::Font (getIconTypeface()).withHeight (13.0f * s),
                                             juce::String::charToString (IconGlyph::ok),
                                             { -r + 2.0f, boxTop - r - 1.0f, 38.0f * s, 38.0f * s },
                                             juce::Justification::centred, false);
                    const auto dark = glyphsInColour (drawings, juce::Colour (0x99000000));

                    if (on && enabled)
                        EXPECT_TRUE (kzvtest::sameGlyphs (tick, dark));
                    else
                        EXPECT_TRUE (dark.empty());
                }
}
} // namespace
