/*
 * Checks how the slider and label styles draw a value label and a knob. A helper builds the label
 * with the same bounds and border each time, so a test states only how its style departs from
 * plain text in that area. The grey slider styles add a field and a bar and move the text aside,
 * the text style draws a field whether or not the label can be edited, and the grey text style
 * chooses between a field and shadowed text. The helper attaches the style and detaches it again,
 * so the style has to be declared before the label and outlive it.
 */
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGrey.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyBigSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreySmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelGreyTextSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallSlider.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextSlider.h"
#include "tests/gui/toolkit/lookandfeel/control/ControlStyleTesting.h"

#include <gtest/gtest.h>

// The seven slider and label styles.
namespace
{
using namespace styletest;
using controltest::drawsStretchedImage;

// Any scale other than 1.25 and 1.5 falls back to the 100 % field.
const char* fieldFor (float s)
{
    return s == 1.25f ? ControlImages::field.at125
                      : (s == 1.5f ? ControlImages::field.at150 : ControlImages::field.at100);
}

// A value box as the sliders make it: the label gets the slider's style.
struct ValueBox
{
    ValueBox (juce::LookAndFeel& style, bool editable)
    {
        label.setLookAndFeel (&style);
        label.setBounds (0, 0, 64, 24);
        // Leaves a text area of 64 - 10 = 54 by 24 - 2 = 22 pixels at (5, 1), the starting point
        // for the text positions in the tests below.
        label.setBorderSize ({ 1, 5, 1, 5 });
        label.setColour (juce::Label::textColourId, juce::Colour (0xffd0d0d0));
        label.setEditable (false, editable);
    }

    ~ValueBox() { label.setLookAndFeel (nullptr); }

    juce::Label label { "value", "-3.5 dB" };
};

TEST (SliderLabelStyles, OnlyTheGreyStyleChangesAColour)
{
    EXPECT_TRUE (hasColours (LookAndFeelSmallSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelBigSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelGreySmallSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelGreyBigSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelTextSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelGreyTextSlider(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelGrey(), { { 0x1000102, 0xff666666 } }));
}

class SliderLabelScales : public testing::TestWithParam<float>
{};

TEST_P (SliderLabelScales, TheGreySliderLabelHasAFieldABarAndInsetText)
{
    const float s = GetParam();
    LookAndFeelGreySmallSlider small;
    LookAndFeelGreyBigSlider big;

    // The cast to the common base lets one loop cover both styles, whose labels have to come out
    // the same.
    for (auto* style : { (LookAndFeelCustom*) &small, (LookAndFeelCustom*) &big })
    {
        style->scale = s;
        // The label cannot be edited, and a field is expected all the same.
        ValueBox box (*style, false);

        for (const bool enabled : { true, false })
        {
            box.label.setEnabled (enabled);
            const auto drawings = recordComponent (box.label);
            EXPECT_TRUE (drawsStretchedImage (drawings, fieldFor (s), { 0, 0, 64, fieldImageHeight (s) },
                                              (int) (10.5f * s), true));

            const auto bars = ofKind (drawings, Kind::fillPath);
            ASSERT_EQ (bars.size(), 1u);
            // This bar is not rounded: at 1.25 it starts at (6.25, 6.25) and is 3.75 wide and 24 -
            // 13.75 = 10.25 high. It gets shorter as the scale grows, because the label stays 24
            // pixels high.
            const juce::Rectangle<float> bar (5.0f * s, 5.0f * s, 3.0f * s, 24.0f - 11.0f * s);
            EXPECT_TRUE (kzvtest::samePath (roundedRectangle (bar, 1.0f), bars[0].path));
            EXPECT_EQ (bars[0].colour().getARGB(), enabled ? 0xff666666u : 0x80666666u);

            if (s == 1.0f)
            {
                EXPECT_EQ (bar, juce::Rectangle<float> (5, 5, 3, 13));
            }
            else if (s == 1.5f)
            {
                EXPECT_EQ (bar, juce::Rectangle<float> (7.5f, 7.5f, 4.5f, 24.0f - 16.5f));
            }

            // Text inset by int (4.5 s), narrowed by int (3.5 s).
            const juce::Rectangle<int> area (5 + (int) (4.5f * s), 1, 64 - (int) (3.5f * s) - 10, 22);
            EXPECT_TRUE (
                drawsTexts (drawings, { fittedText (SharedFonts::getRegularFont (14.0f * s), "-3.5 dB", area,
                                                    box.label.getJustificationType(),
                                                    juce::Colour (enabled ? 0xffd0d0d0 : 0x80d0d0d0), 1, 1.0f) }));
        }
    }
}

TEST_P (SliderLabelScales, TheGreyLabelPlacesItsBarOnWholePixels)
{
    const float s = GetParam();
    LookAndFeelGrey grey;
    grey.scale = s;
    ValueBox box (grey, false);

    const auto bars = ofKind (recordComponent (box.label), Kind::fillPath);
    ASSERT_EQ (bars.size(), 1u);
    // Each product is cut after scaling: at 1.25, 6.875 becomes 6, 4.375 becomes 4 and 14.375
    // becomes 14, which leaves a height of 10. At scale 1 the result equals the bar of the grey
    // sliders: 5, 5, 3 and 13.
    const juce::Rectangle<float> bar ((float) (int) (5.5f * s), (float) (int) (5.5f * s), (float) (int) (3.5f * s),
                                      (float) (24 - (int) (11.5f * s)));
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle (bar, 1.0f), bars[0].path));

    if (s == 1.25f)
    {
        EXPECT_EQ (bar, juce::Rectangle<float> (6, 6, 4, 24 - 14));
    }
}

TEST_P (SliderLabelScales, TheTextSliderAlwaysDrawsAField)
{
    const float s = GetParam();
    LookAndFeelTextSlider style;
    style.scale = s;

    for (const bool editable : { false, true })
    {
        ValueBox box (style, editable);
        const auto drawings = recordComponent (box.label);
        EXPECT_TRUE (
            drawsStretchedImage (drawings, fieldFor (s), { 0, 0, 64, fieldImageHeight (s) }, (int) (10.5f * s), true));
        // No bar is drawn, so the text keeps the whole bordered area without an inset.
        EXPECT_TRUE (ofKind (drawings, Kind::fillPath).empty());
        EXPECT_TRUE (drawsTexts (
            drawings, { fittedText (SharedFonts::getRegularFont (14.0f * s), "-3.5 dB", { 5, 1, 54, 22 },
                                    box.label.getJustificationType(), juce::Colour (0xffd0d0d0), 1, 1.0f) }));
    }
}

TEST_P (SliderLabelScales, TheGreyTextSliderDrawsFieldsForEditableLabelsAndShadowsOtherwise)
{
    const float s = GetParam();
    LookAndFeelGreyTextSlider style;
    style.scale = s;

    {
        ValueBox box (style, true);
        const auto drawings = recordComponent (box.label);
        EXPECT_TRUE (
            drawsStretchedImage (drawings, fieldFor (s), { 0, 0, 64, fieldImageHeight (s) }, (int) (10.5f * s), true));
        ASSERT_EQ (ofKind (drawings, Kind::fillPath).size(), 1u);
        // The text makes room for the bar: it starts at x = 10 and is 52 wide at scale 1, and
        // starts at 11 and is 51 wide at 1.25.
        EXPECT_TRUE (drawsTexts (
            drawings, { fittedText (SharedFonts::getRegularFont (14.0f * s), "-3.5 dB",
                                    { 5 + (int) (5.5f * s), 1, 64 - (int) (2.5f * s) - 10, 22 },
                                    box.label.getJustificationType(), juce::Colour (0xffd0d0d0), 1, 1.0f) }));
    }

    ValueBox box (style, false);
    const auto drawings = recordComponent (box.label);
    EXPECT_TRUE (ofKind (drawings, Kind::drawImage).empty());
    // Plain text is set at 13 s, where the field above uses 14 s. The shadow lies one pixel below
    // the text and is recorded first.
    const auto font = SharedFonts::getRegularFont (13.0f * s);
    EXPECT_TRUE (
        drawsTexts (drawings, { fittedText (font, "-3.5 dB", { 5, 2, 54, 22 }, box.label.getJustificationType(),
                                            juce::Colour (0x80000000), 1, 1.0f),
                                fittedText (font, "-3.5 dB", { 5, 1, 54, 22 }, box.label.getJustificationType(),
                                            juce::Colour (0xffd0d0d0), 1, 1.0f) }));
}

INSTANTIATE_TEST_SUITE_P (Scales, SliderLabelScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (SliderLabelStyles, AFieldAtScaleTwoUsesTheHundredPercentFieldWithScaledEnds)
{
    LookAndFeelTextSlider style;
    style.scale = 2.0f;
    ValueBox box (style, false);
    // The picture keeps its height of 21, but its ends are cut at 10.5 x 2 = 21 pixels, which
    // leaves 64 - 42 = 22 pixels for the middle.
    EXPECT_TRUE (
        drawsStretchedImage (recordComponent (box.label), "touch_display_background_png", { 0, 0, 64, 21 }, 21, true));
}

TEST (SliderLabelStyles, SmallAndBigSlidersDrawTheSameKnob)
{
    LookAndFeelSmallSlider small;
    LookAndFeelBigSlider big;
    small.scale = big.scale = 1.25f;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setValue (7.0);

    // Position and angles are passed as 0 although the slider stands at 7; the shared knob
    // compared at the end takes neither, so the style has to go by the slider.
    const auto smallKnob =
        record ([&] (juce::Graphics& g) { small.drawRotarySlider (g, 0, 0, 84, 84, 0, 0, 0, slider); });
    // Without this, three empty recordings would pass the comparisons below.
    EXPECT_FALSE (smallKnob.empty());
    EXPECT_TRUE (sameDrawings (
        smallKnob, record ([&] (juce::Graphics& g) { big.drawRotarySlider (g, 0, 0, 84, 84, 0, 0, 0, slider); })));
    EXPECT_TRUE (sameDrawings (smallKnob,
                               record ([&] (juce::Graphics& g) { drawRotaryKnob (g, 0, 0, 84, 84, slider, 1.25f); })));
}
} // namespace
