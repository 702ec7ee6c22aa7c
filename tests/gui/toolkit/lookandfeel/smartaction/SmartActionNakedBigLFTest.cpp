/*
 * Draws labels through the large caption style into a recording and compares the glyphs with a
 * layout built by hand. The first test fixes colours, font size and rectangle for text and shadow,
 * enabled and disabled. The second draws one label through this style and the plain caption style
 * and compares the two fonts with each other.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedBigLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's large caption: shadowed semibold text 1.5 times the caption size,
// inside the label's border.
namespace
{
using namespace smartactiontest;

TEST (SmartActionNakedBigLF, ALargeCaptionIsFittedInsideTheBorderOverItsShadow)
{
    SmartActionNakedBigLF lookAndFeel;

    for (const float s : testScales)
        for (const bool enabled : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "scale " << s << " enabled " << enabled);
            lookAndFeel.scale = s;
            juce::Label label ("title", "Didud Era");
            label.setBounds (0, 0, 200, 40);
            // Taken off as top, left, bottom and right, this border leaves 200 - 6 - 5 = 189 by 40
            // - 4 - 3 = 33, the size of both expected rectangles.
            label.setBorderSize ({ 4, 6, 3, 5 });
            label.setJustificationType (juce::Justification::centredLeft);
            // This 9 px font must not show: the drawn height is 21 times the scale whatever the
            // label asks for.
            label.setFont (juce::Font (9.0f));
            label.setEnabled (enabled);

            const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
            // Disabling halves alpha: 0xb2 (178) becomes 0x59 (89), and 0xff becomes 0x80.
            const auto shadow = juce::Colour (enabled ? 0xb2000000 : 0x59000000);
            const auto text = juce::Colour (enabled ? 0xffffffff : 0x80ffffff);
            const auto font = semibold (21.0f * s);

            EXPECT_EQ (glyphColours (drawings), (std::vector<juce::Colour> { shadow, text }));
            // The text area starts at y 1, three pixels above the border's inner edge at 4; the
            // shadow area lies one pixel further right and down.
            EXPECT_TRUE (kzvtest::sameGlyphs (
                fitted (font, "Didud Era", { 7, 2, 189, 33 }, juce::Justification::centredLeft, 1, 1.0f),
                glyphsInColour (drawings, shadow)));
            EXPECT_TRUE (kzvtest::sameGlyphs (
                fitted (font, "Didud Era", { 6, 1, 189, 33 }, juce::Justification::centredLeft, 1, 1.0f),
                glyphsInColour (drawings, text)));
        }
}

TEST (SmartActionNakedBigLF, ItsTextIsOneAndAHalfTimesTheCaptionSize)
{
    SmartActionNakedLF caption;
    SmartActionNakedBigLF big;
    juce::Label label ("title", "X");
    label.setSize (100, 40);

    for (const float s : testScales)
    {
        caption.scale = big.scale = s;
        const auto small = kzvtest::glyphsDrawn (record ([&] (juce::Graphics& g) { caption.drawLabel (g, label); }));
        const auto large = kzvtest::glyphsDrawn (record ([&] (juce::Graphics& g) { big.drawLabel (g, label); }));

        ASSERT_FALSE (small.empty());
        ASSERT_FALSE (large.empty());
        EXPECT_FLOAT_EQ (large[0].font.getHeight(), 1.5f * small[0].font.getHeight());
        EXPECT_EQ (large[0].font.getTypefacePtr(), small[0].font.getTypefacePtr());

        // The label font stays the caption style's.
        EXPECT_TRUE (sameFont (regular (14.0f * s), big.getLabelFont (label)));
    }
}
} // namespace
