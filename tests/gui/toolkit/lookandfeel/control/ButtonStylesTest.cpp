/*
 * Records the drawing calls that a component makes under a button style and compares them with
 * expected images, texts, paths and colours, so no pixels are involved. Toggle puts one button
 * through its on and enabled states, and the styles with a stretched background image share one
 * parameterised test fed by imageToggleCases. Separate tests cover fixed caption rectangles, the
 * direction button's shapes and the text-only styles. Expected rectangles are whole pixels cut
 * down from scaled values, so both the scale and the truncation count.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelDirectionButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelMedButtonBigTypo.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelNakedButtonBig.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelRegularButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelSmallButtonSymbol.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelTextLinkSymbolButton.h"
#include "gui/toolkit/lookandfeel/control/LookAndFeelYellowButton.h"
#include "tests/gui/toolkit/lookandfeel/control/ControlStyleTesting.h"

#include <gtest/gtest.h>

// The ten button styles.
namespace
{
using namespace styletest;
using controltest::drawsStretchedImage;
using controltest::imageAlpha;

// Keeps a toggle button attached to a style it does not own. The style has to be declared before
// the Toggle so that it still exists when the destructor detaches it.
struct Toggle
{
    Toggle (juce::LookAndFeel& style, const juce::String& text, int width, int height)
    {
        button.setButtonText (text);
        button.setLookAndFeel (&style);
        button.setSize (width, height);
    }

    ~Toggle() { button.setLookAndFeel (nullptr); }

    // Sets both states on each call, so the result does not depend on earlier calls and one Toggle
    // can be drawn many times. The state changes without notifying listeners.
    std::vector<kzvtest::RecordedDrawing> draw (bool on, bool enabled)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        return recordComponent (button);
    }

    juce::ToggleButton button;
};

TEST (ButtonStyles, KeepTheReferenceColours)
{
    EXPECT_TRUE (hasColours (LookAndFeelRegularButton(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelDirectionButton(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelNakedButtonBig(), {}));
    EXPECT_TRUE (hasColours (LookAndFeelSmallButtonSymbol(), {}));
}

// One row of expectations for a style that draws a stretched image behind its caption.
struct ImageToggleCase
{
    const char* name;
    // A factory rather than a shared object: each test gets a fresh style, so a scale set in one
    // run cannot leak into the next.
    std::function<std::unique_ptr<LookAndFeelCustom>()> make;
    // The image sets are borrowed, and each holds one image name per interface scale.
    const ControlImageSet* on;
    const ControlImageSet* off;
    // When true, a button that is on but disabled shows the off picture. TextLinkSymbol is the one
    // row that uses it.
    bool onNeedsEnabled;
    bool centreColumn;
    bool regularOffsets; // else the big-button offsets
    float fontHeight;    // 0: the icon font at 11 s
};

// Tests refer to rows by index and take their names from the first column, so names must be unique
// and made of characters that GoogleTest accepts. A new row is picked up through std::size without
// further changes.
const ImageToggleCase imageToggleCases[] = {
    { "Regular", [] { return std::make_unique<LookAndFeelRegularButton>(); }, &ControlImages::regularOnBlue,
      &ControlImages::regularOff, false, false, true, 13.0f },
    { "Yellow", [] { return std::make_unique<LookAndFeelYellowButton>(); }, &ControlImages::regularOnYellow,
      &ControlImages::regularOff, false, false, true, 13.0f },
    { "TextLinkSymbol", [] { return std::make_unique<LookAndFeelTextLinkSymbolButton>(); }, &ControlImages::smallOnBlue,
      &ControlImages::smallOff, true, true, true, 13.0f },
    { "Big", [] { return std::make_unique<LookAndFeelBigButton>(); }, &ControlImages::largeOnBlue,
      &ControlImages::largeOff, false, false, false, 13.0f },
    { "Med", [] { return std::make_unique<LookAndFeelMedButton>(); }, &ControlImages::mediumOnYellow,
      &ControlImages::mediumOff, false, false, false, 13.0f },
    { "MedBigTypo", [] { return std::make_unique<LookAndFeelMedButtonBigTypo>(); }, &ControlImages::mediumOnBlue,
      &ControlImages::mediumOff, false, false, false, 19.0f },
    { "SmallSymbol", [] { return std::make_unique<LookAndFeelSmallButtonSymbol>(); }, &ControlImages::smallOnBlue,
      &ControlImages::smallOff, false, false, false, 0.0f },
};

// The parameter pairs a row index of imageToggleCases with an interface scale.
class ImageToggles : public testing::TestWithParam<std::tuple<int, float>>
{};

TEST_P (ImageToggles, PictureCaptionAndOffsetsFollowTheStylesTable)
{
    const auto& c = imageToggleCases[std::get<0> (GetParam())];
    const float s = std::get<1> (GetParam());
    auto style = c.make();
    style->scale = s;

    // The icon font needs one of its own glyphs as caption, while the text styles get a plain
    // word. Comparing with 0.0f is exact because the table holds that very literal.
    const juce::String text =
        c.fontHeight == 0.0f ? juce::String::charToString (IconGlyph::save) : juce::String ("THRES");
    Toggle toggle (*style, text, 76, 40);
    const auto font = c.fontHeight == 0.0f ? juce::Font (getIconTypeface()).withHeight (11.0f * s)
                                           : SharedFonts::getSemiboldFont (c.fontHeight * s);

    // Each product is cut down to an int by itself before the subtraction. At 1.5 the regular
    // offsets give x 8 (from 8.25), y 3, width 76 - 15 = 61 and height 40 - 8 = 32; the big-button
    // offsets give x 8, y 0, width 61 and height 40 - 6 = 34.
    const juce::Rectangle<int> textArea =
        c.regularOffsets
            ? juce::Rectangle<int> ((int) (5.5f * s), (int) (2.0f * s), 76 - (int) (10.5f * s), 40 - (int) (5.5f * s))
            : juce::Rectangle<int> ((int) (5.5f * s), 0, 76 - (int) (10.5f * s), 40 - (int) (4.5f * s));

    struct State
    {
        bool on, enabled;
        juce::uint32 shadow, text;
    };

    // Text is opaque white only when on and enabled. On but disabled has the same caption colours
    // as off but enabled, 0x66 white over a 0x33 black shadow, so those two differ by picture or
    // by its alpha. Off and disabled dims the text further to 0x33.
    for (const auto& state :
         { State { true, true, 0x66000000, 0xffffffff }, State { true, false, 0x33000000, 0x66ffffff },
           State { false, true, 0x33000000, 0x66ffffff }, State { false, false, 0x33000000, 0x33ffffff } })
    {
        const auto drawings = toggle.draw (state.on, state.enabled);
        // For a row with onNeedsEnabled, on and disabled gives false here and the off picture is
        // expected; the other rows follow the on state alone.
        const bool showsOn = state.on && (state.enabled || ! c.onNeedsEnabled);
        const auto* set = showsOn ? c.on : c.off;
        // Exact comparison works since 1.25 and 1.5 are exact in binary floating point. Any other
        // scale falls through to the 100 picture.
        const auto* name = s == 1.25f ? set->at125 : (s == 1.5f ? set->at150 : set->at100);

        EXPECT_TRUE (drawsStretchedImage (drawings, name, { 0, 0, 76, 40 }, imageBorderWidth (s), c.centreColumn))
            << c.name << " on " << state.on << " enabled " << state.enabled;
        // Disabling fades the picture to alpha 0x4c, which is 76 of 255 or about 30 percent,
        // whether the button is on or off.
        EXPECT_EQ (imageAlpha (drawings), state.enabled ? 0xff : 0x4c) << c.name;
        // The shadow is the same caption moved one pixel right and down. That offset stays one
        // pixel at each scale.
        EXPECT_TRUE (drawsTexts (drawings, { fittedText (font, text, textArea.translated (1, 1),
                                                         juce::Justification::centred, juce::Colour (state.shadow), 3),
                                             fittedText (font, text, textArea, juce::Justification::centred,
                                                         juce::Colour (state.text), 3) }))
            << c.name << " on " << state.on << " enabled " << state.enabled;
    }
}

// Runs each row at each scale and names the instance after both, so a failure shows the style and
// the scale without decoding an index.
INSTANTIATE_TEST_SUITE_P (Styles, ImageToggles,
                          testing::Combine (testing::Range (0, (int) std::size (imageToggleCases)),
                                            testing::ValuesIn (kzvtest::interfaceScales)),
                          [] (const testing::TestParamInfo<std::tuple<int, float>>& param) {
                              return std::string (imageToggleCases[std::get<0> (param.param)].name) + "_"
                                     + scaleName (std::get<1> (param.param));
                          });

// Writes the caption rectangles out as plain numbers, so an error shared by a style and the
// formula in ImageToggles would still show up here.
TEST (ButtonStyles, TheDesignsCaptionRectanglesOfTheRegularAndBigButtons)
{
    // The caption is a single letter, so the result holds one glyph for the shadow at index 0 and
    // one for the face at index 1. The scale is set on the style passed in and stays set after the
    // call.
    const auto areasOf = [] (LookAndFeelCustom& style, float s, int w, int h) {
        style.scale = s;
        Toggle toggle (style, "X", w, h);
        const auto glyphs = kzvtest::glyphsDrawn (toggle.draw (true, true));
        return glyphs;
    };

    // At scale 1 on 100 by 40, 5.5 is cut to 5, the top is 2, the width is 100 - 10 = 90 and the
    // height is 40 - 5 = 35. The shadow's rectangle is that one moved by (1, 1), giving 6 and 3.
    LookAndFeelRegularButton regular;
    const auto font = SharedFonts::getSemiboldFont (13.0f);
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font, "X", { 6, 3, 90, 35 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (regular, 1.0f, 100, 40)[0] }));
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font, "X", { 5, 2, 90, 35 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (regular, 1.0f, 100, 40)[1] }));

    // At 1.5 the font is 13 * 1.5 = 19.5 high. The left edge is 8.25 cut to 8, the top 3, the
    // width 100 - 15 = 85 and the height 40 - 8 = 32.
    const auto font150 = SharedFonts::getSemiboldFont (19.5f);
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font150, "X", { 9, 4, 85, 32 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (regular, 1.5f, 100, 40)[0] }));
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font150, "X", { 8, 3, 85, 32 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (regular, 1.5f, 100, 40)[1] }));

    // The big button has no top offset. At 1.25 on 100 by 80 the left edge is 6.875 cut to 6, the
    // width 100 - 13 = 87 and the height 80 - 5 = 75, with a font 13 * 1.25 = 16.25 high.
    LookAndFeelBigButton big;
    const auto font125 = SharedFonts::getSemiboldFont (16.25f);
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font125, "X", { 7, 1, 87, 75 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (big, 1.25f, 100, 80)[0] }));
    EXPECT_TRUE (kzvtest::sameGlyphs (kzvtest::glyphsOf (kzvtest::layOutFittedText (
                                          font125, "X", { 6, 0, 87, 75 }, juce::Justification::centred, 3, 0.0f)),
                                      { areasOf (big, 1.25f, 100, 80)[1] }));
}

TEST (ButtonStyles, TheBigTypoCaptionIsNineteenHighAtOne)
{
    // The scale is left at the style's initial value, so the height expected below is the unscaled
    // one.
    LookAndFeelMedButtonBigTypo style;
    Toggle toggle (style, "3", 55, 40);

    for (const auto& font : glyphFonts (toggle.draw (true, true)))
        EXPECT_EQ (font.getHeight(), 19.0f);
}

// JUCE measures these angles clockwise from the top, so -85 to 85 degrees is the upper part of the
// ellipse and 95 to 265 the lower. The final 0 leaves no hole, which makes a solid wedge reaching
// the centre.
juce::Path halfEllipse (juce::Rectangle<float> bounds, float from, float to)
{
    juce::Path path;
    path.addPieSegment (bounds, juce::degreesToRadians (from), juce::degreesToRadians (to), 0.0f);
    return path;
}

TEST (ButtonStyles, TheDirectionButtonDrawsTwoHalfEllipsesLitByState)
{
    LookAndFeelDirectionButton style;

    // Two widths with the same expected paths show that the shapes keep their place at the left
    // instead of following the button's width.
    for (const int width : { 30, 55 })
    {
        Toggle toggle (style, "ignored", width, 20);
        // The ellipses are 6.5 high with centres at y 8.25 and 9.75. Their halves therefore fill
        // about 5 to 8.25 and 9.75 to 13, with a gap of 1.5 between them.
        const auto upper = halfEllipse ({ 5, 5, 10, 6.5f }, -85.0f, 85.0f);
        const auto lower = halfEllipse ({ 5, 6.5f, 10, 6.5f }, 95.0f, 265.0f);

        struct State
        {
            bool on, enabled;
            juce::uint32 upperFace, upperShadow, lowerFace, lowerShadow;
        };

        // Off lights the upper half and on the lower one; disabled lights neither. A lit half is
        // opaque white over a 0x4c black shadow, a dim one 0x4c white over a fully transparent
        // shadow. That transparent shadow is still drawn, so the number of fills is the same in
        // each state.
        for (const auto& state : { State { false, true, 0xffffffff, 0x4c000000, 0x4cffffff, 0x00000000 },
                                   State { true, true, 0x4cffffff, 0x00000000, 0xffffffff, 0x4c000000 },
                                   State { false, false, 0x4cffffff, 0x00000000, 0x4cffffff, 0x00000000 },
                                   State { true, false, 0x4cffffff, 0x00000000, 0x4cffffff, 0x00000000 } })
        {
            const auto drawings = toggle.draw (state.on, state.enabled);
            // The background image depends on the enabled state alone; on and off are told apart
            // by the two halves.
            EXPECT_TRUE (drawsStretchedImage (
                drawings, state.enabled ? "button_small_down_blue_100_png" : "button_small_up_100_png",
                { 0, 0, width, 20 }, 10, false));
            // This style must not draw the caption, although the button has one.
            EXPECT_TRUE (glyphColours (drawings).empty());

            const auto fills = ofKind (drawings, Kind::fillPath);
            // An assertion rather than an expectation, because the loop below indexes the four
            // fills.
            ASSERT_EQ (fills.size(), 4u);
            const juce::Path* paths[] = { &upper, &upper, &lower, &lower };
            const juce::uint32 colours[] = { state.upperShadow, state.upperFace, state.lowerShadow, state.lowerFace };

            for (size_t i = 0; i < 4; ++i)
            {
                EXPECT_TRUE (kzvtest::samePath (*paths[i], fills[i].path)) << i;
                EXPECT_EQ (fills[i].colour().getARGB(), colours[i])
                    << i << " on " << state.on << " enabled " << state.enabled;
                // Shadows come at even indices and are shifted by a transform of one pixel, so
                // their path equals that of the face drawn after them.
                EXPECT_EQ (fills[i].transform,
                           i % 2 == 0 ? juce::AffineTransform::translation (1.0f, 1.0f) : juce::AffineTransform())
                    << i;
            }
        }
    }
}

TEST (ButtonStyles, NakedButtonsAreTextOnly)
{
    LookAndFeelNakedButton style;
    style.scale = 1.25f;

    juce::TextButton button ("Reset");
    button.setLookAndFeel (&style);
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffa0b0c0));

    struct Case
    {
        int height;
        int indent;
    };

    // The expected indent matches three tenths of the height, rounded and limited to 4: a height
    // of 10 gives 3, 12 gives 3.6 and so 4, and 30 gives 9, held at 4.
    for (const auto& c : { Case { 10, 3 }, Case { 12, 4 }, Case { 30, 4 } })
    {
        button.setSize (80, c.height);
        const auto drawings = recordComponent (button);
        // As many drawings as glyphs means that no background, border or image was drawn.
        EXPECT_EQ (drawings.size(), ofKind (drawings, Kind::drawGlyph).size());
        // The text area loses one pixel on each side and the indent above and below, so a height
        // of 10 leaves 10 - 6 = 4 and a height of 30 leaves 22. The font height of 17.5 is 14 at
        // the scale of 1.25.
        EXPECT_TRUE (drawsTexts (drawings, { fittedText (SharedFonts::getRegularFont (17.5f), "Reset",
                                                         { 1, c.indent, 78, c.height - 2 * c.indent },
                                                         juce::Justification::right, juce::Colour (0xffa0b0c0), 2) }))
            << c.height;
    }

    button.setLookAndFeel (nullptr);

    // Toggle buttons follow other rules in this style than text buttons: a semibold font, centred
    // text on one line and the whole button as text area, even when the caption does not fit.
    juce::ToggleButton toggle ("A caption far too long for its button");
    toggle.setLookAndFeel (&style);
    toggle.setSize (60, 20);
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff555555));

    // Off uses the colour set on the component, while on is expected in white although this test
    // sets no colour for it.
    for (const bool on : { false, true })
    {
        toggle.setToggleState (on, juce::dontSendNotification);
        EXPECT_TRUE (drawsTexts (
            recordComponent (toggle),
            { singleLineText (SharedFonts::getSemiboldFont (17.5f), toggle.getButtonText(), { 0, 0, 60, 20 },
                              juce::Justification::centred, juce::Colour (on ? 0xffffffff : 0xff555555), true) }));
    }

    toggle.setLookAndFeel (nullptr);
}

TEST (ButtonStyles, NakedLabelsAreShadowedTextWithoutAField)
{
    LookAndFeelNakedButton naked;
    LookAndFeelNakedButtonBig big;

    juce::Label label ("caption", "WIDE");
    label.setBounds (0, 0, 80, 30);
    // Top, left, bottom and right are all different, so a style that mixes up two sides lands on a
    // wrong rectangle.
    label.setBorderSize ({ 2, 4, 3, 6 });
    label.setColour (juce::Label::textColourId, juce::Colour (0xffeeeeee));

    for (const bool enabled : { true, false })
    {
        label.setEnabled (enabled);
        // Disabling halves the alpha of both text and shadow to 0x80 and leaves their colours as
        // they are.
        const auto text = juce::Colour (enabled ? 0xffeeeeee : 0x80eeeeee);
        const auto shadow = juce::Colour (enabled ? 0xff000000 : 0x80000000);

        // The naked style takes no notice of the border: text and shadow are laid out in the full
        // 80 by 30 and keep the label's own justification.
        label.setLookAndFeel (&naked);
        auto drawings = recordComponent (label);
        EXPECT_TRUE (ofKind (drawings, Kind::drawImage).empty());
        EXPECT_TRUE (drawsTexts (drawings, { fittedText (SharedFonts::getSemiboldFont (13.0f), "WIDE", { 0, 0, 80, 30 },
                                                         label.getJustificationType(), shadow, 1, 1.0f),
                                             fittedText (SharedFonts::getSemiboldFont (13.0f), "WIDE", { 0, 0, 80, 30 },
                                                         label.getJustificationType(), text, 1, 1.0f) }));

        // The big variant does subtract the border, giving 80 - 4 - 6 = 70 by 30 - 2 - 3 = 25. The
        // text sits one pixel above the top border of 2, at y 1, and its shadow one pixel right
        // and down at (5, 2). It is centred at the top whatever the label asks for.
        label.setLookAndFeel (&big);
        drawings = recordComponent (label);
        EXPECT_TRUE (drawsTexts (drawings, { fittedText (SharedFonts::getSemiboldFont (16.0f), "WIDE", { 5, 2, 70, 25 },
                                                         juce::Justification::centredTop, shadow, 1, 1.0f),
                                             fittedText (SharedFonts::getSemiboldFont (16.0f), "WIDE", { 4, 1, 70, 25 },
                                                         juce::Justification::centredTop, text, 1, 1.0f) }));
    }

    // Both styles are locals, so the label lets go of the last one before they are destroyed.
    label.setLookAndFeel (nullptr);
}
} // namespace
