/*
 * Checks a style that draws a button's body and its icon text in the one background step and
 * leaves the text step empty. The expected icon layout is built in the shared icon typeface and
 * compared with the glyphs recorded in the shadow's and the text's colour. Two tests call the
 * background step directly; the last paints a whole button to show that both steps together draw
 * the icon once.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSymbolLF.h"
#include "gui/toolkit/IconFont.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's glass buttons whose text is one icon character.
namespace
{
using namespace smartactiontest;

juce::Font iconFont (float height)
{
    return juce::Font (getIconTypeface()).withHeight (height);
}

TEST (SmartActionSymbolLF, TheBodyIsGlassAndTheIconSitsTwoPixelsInForButtonsOfSevenAndMore)
{
    struct Case
    {
        int height;
        int yIndent;
    };

    SmartActionSymbolLF lookAndFeel;
    const juce::String icon = juce::String::charToString (IconGlyph::folderOpen);

    for (const float s : testScales)
        for (const auto c : { Case { 7, 2 }, Case { 12, 2 }, Case { 30, 2 }, Case { 4, 1 } })
            for (const bool enabled : { true, false })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " height " << c.height << " enabled " << enabled);
                lookAndFeel.scale = s;
                juce::TextButton button (icon);
                button.setSize (28, c.height);
                button.setEnabled (enabled);

                const auto drawings = record ([&] (juce::Graphics& g) {
                    // Highlighted and not down, so the glass colours below are asked for in the
                    // same state.
                    lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff424242), true, false);
                });
                // Height 7 leaves 7 - 4 = 3 rows, 12 leaves 8 and 30 leaves 26; height 4 has the
                // smaller indent and leaves 2.
                const int rows = c.height - 2 * c.yIndent;
                // The text drops to half alpha when disabled, while the icon's shadow is expected
                // as 0x55000000 in both states.
                const auto textColour = juce::Colour (enabled ? 0xffffffff : 0x80ffffff);

                EXPECT_TRUE (drewGlass (ofKind (drawings, Kind::fillPath), 0.0f, 0.0f, 28.0f, (float) c.height, s,
                                        glassColours (juce::Colour (0xff424242), true, false, enabled)));
                EXPECT_EQ (glyphColours (drawings),
                           (std::vector<juce::Colour> { juce::Colour (0x55000000), textColour }));
                // The icon area is 28 - 2 = 26 wide from x 1, and the shadow uses the same area
                // moved by one pixel each way.
                EXPECT_TRUE (kzvtest::sameGlyphs (fitted (iconFont (13.0f * s), icon, { 2, c.yIndent + 1, 26, rows },
                                                          juce::Justification::centred, 2, 0.0f),
                                                  glyphsInColour (drawings, juce::Colour (0x55000000))));
                EXPECT_TRUE (kzvtest::sameGlyphs (fitted (iconFont (13.0f * s), icon, { 1, c.yIndent, 26, rows },
                                                          juce::Justification::centred, 2, 0.0f),
                                                  glyphsInColour (drawings, textColour)));
            }
}

TEST (SmartActionSymbolLF, SeveralIconsShareTheRowsBetweenTheIndents)
{
    // Two lines of icons are as high as the rows allow: 26 rows of a 30-px button give two
    // lines of 13 px.
    SmartActionSymbolLF lookAndFeel;
    // Spaces between the icons give the layout places to break the line.
    const juce::String icons =
        juce::String::charToString (IconGlyph::folderOpen) + " " + juce::String::charToString (IconGlyph::save) + " "
        + juce::String::charToString (IconGlyph::trash) + " " + juce::String::charToString (IconGlyph::cog);

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        juce::TextButton button (icons);
        button.setSize (30, 30);

        const auto drawings = record ([&] (juce::Graphics& g) {
            lookAndFeel.drawButtonBackground (g, button, juce::Colour (0xff424242), false, false);
        });
        const auto expected =
            fitted (iconFont (13.0f * s), icons, { 1, 2, 28, 26 }, juce::Justification::centred, 2, 0.0f);

        ASSERT_FALSE (expected.empty());
        // The size asked for is 13 times the scale, 19.5 at 1.5, and two such lines would need 39
        // rows. It is brought down to 26 / 2 = 13 at each scale.
        EXPECT_FLOAT_EQ (expected[0].font.getHeight(), 13.0f) << s;
        EXPECT_TRUE (kzvtest::sameGlyphs (expected, glyphsInColour (drawings, juce::Colours::white))) << s;
    }
}

TEST (SmartActionSymbolLF, TheTextStepDrawsNothingAndAPaintedButtonShowsTheIconOnce)
{
    SmartActionSymbolLF lookAndFeel;
    juce::TextButton button (juce::String::charToString (IconGlyph::trash));
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (24, 22);
    button.setToggleState (true, juce::dontSendNotification);
    // This colour is for the toggled-on state; the icon must take it because the button is on.
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffd040));

    // Both steps run when a button is painted, so an icon drawn here as well would appear twice.
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, true, true); }).empty());

    const auto drawings = record ([&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
    EXPECT_EQ (glyphColours (drawings),
               (std::vector<juce::Colour> { juce::Colour (0x55000000), juce::Colour (0xffffd040) }));
    EXPECT_EQ (glyphsInColour (drawings, juce::Colour (0xffffd040)).size(), 1u);
    button.setLookAndFeel (nullptr);
}
} // namespace
