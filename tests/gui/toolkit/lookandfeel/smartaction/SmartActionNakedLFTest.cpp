/*
 * Records what the caption style draws for a label and compares it, glyph by glyph, with a layout
 * in the expected font and area. The tests cover both enabled states with two justifications, text
 * too long for its label, and the font the style reports. The reported font is regular while the
 * drawn one is semibold, so the two are checked apart.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era panel's section captions: shadowed semibold text over the whole label.
namespace
{
using namespace smartactiontest;

TEST (SmartActionNakedLF, ACaptionIsSemiboldTextOverAShadowOnePixelRightAndDown)
{
    SmartActionNakedLF lookAndFeel;

    for (const float s : testScales)
        for (const bool enabled : { true, false })
            for (const auto justification : { juce::Justification::centredLeft, juce::Justification::centred })
            {
                SCOPED_TRACE (testing::Message() << "scale " << s << " enabled " << enabled);
                lookAndFeel.scale = s;
                juce::Label label ("caption", "REFERENCE");
                // The size is cut to whole pixels: at 1.25 the width is 137.5 and becomes 137, so
                // the expected area is read back from the label.
                label.setBounds (0, 0, (int) (110.0f * s), (int) (20.0f * s));
                label.setJustificationType (justification);
                label.setColour (juce::Label::textColourId, juce::Colour (0xffd8d8d8));
                // The label's own font and border are not used.
                label.setFont (juce::Font (30.0f));
                label.setBorderSize ({ 6, 9, 6, 9 });
                label.setEnabled (enabled);

                const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
                const auto shadow = juce::Colour (enabled ? 0xb2000000 : 0x59000000);
                // Only alpha changes when disabled, from 0xff to 0x80; the grey of the label's own
                // text colour stays.
                const auto text = juce::Colour (enabled ? 0xffd8d8d8 : 0x80d8d8d8);
                const auto font = semibold (14.0f * s);
                const auto area = label.getLocalBounds().toFloat();

                EXPECT_EQ (glyphColours (drawings), (std::vector<juce::Colour> { shadow, text }));
                // The shadow offset is one pixel at every scale, while the font grows with the
                // scale.
                EXPECT_TRUE (
                    kzvtest::sameGlyphs (plain (font, "REFERENCE", area.translated (1.0f, 1.0f), justification, true),
                                         glyphsInColour (drawings, shadow)));
                EXPECT_TRUE (kzvtest::sameGlyphs (plain (font, "REFERENCE", area, justification, true),
                                                  glyphsInColour (drawings, text)));
            }
}

TEST (SmartActionNakedLF, ACaptionTooLongForItsLabelEndsInAnEllipsis)
{
    SmartActionNakedLF lookAndFeel;
    juce::Label label ("caption", "OPERATION AND RANGE");
    label.setSize (60, 20);

    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawLabel (g, label); });
    const auto expected =
        plain (semibold (14.0f), label.getText(), { 0.0f, 0.0f, 60.0f, 20.0f }, juce::Justification::centredLeft, true);

    // No text colour is set on this label, so its text is expected in white.
    EXPECT_TRUE (kzvtest::sameGlyphs (expected, glyphsInColour (drawings, juce::Colours::white)));
    // Checks the expected layout too: it has to hold fewer glyphs than the text's 19 characters,
    // or the case would not test cutting.
    EXPECT_LT (expected.size(), (size_t) label.getText().length());
}

TEST (SmartActionNakedLF, TheLabelFontIsRegularFourteenScaled)
{
    SmartActionNakedLF lookAndFeel;
    juce::Label label;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        EXPECT_TRUE (sameFont (regular (14.0f * s), lookAndFeel.getLabelFont (label)));
    }
}
} // namespace
