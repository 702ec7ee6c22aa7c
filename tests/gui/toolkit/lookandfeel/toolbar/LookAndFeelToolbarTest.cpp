/*
 * Checks the toolbar look and feel and its AB, BA and Symbol variants by recording their drawing
 * calls and comparing them with expected colours, paths and texts. Small helpers pull the gradient
 * fills of a bevel out of a recording, so that its three layers can be judged by their top and
 * bottom greys. Plain tests cover what needs one scale or loops over the scales itself, while the
 * ToolbarScales fixture runs its tests once per interface scale. Other tests go through live
 * components, such as a combo box whose popup list has to be waited for on the message loop.
 */
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbar.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarAB.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarBA.h"
#include "gui/toolkit/lookandfeel/toolbar/LookAndFeelToolbarSymbol.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;

// Keys are colour ids and values are ARGB. One table serves the base style and its three variants,
// so a variant that overrides one of these colours fails the test.
const std::map<std::uint32_t, std::uint32_t> toolbarChanges = {
    { 0x1000100, 0xff666666 }, { 0x1000200, 0xffffffff }, { 0x1000202, 0xff000000 }, { 0x1000203, 0xffffffff },
    { 0x1000206, 0xff666666 }, { 0x1000700, 0xff323232 }, { 0x1000900, 0x99222222 }, { 0x1000c00, 0x99808080 },
    { 0x100e403, 0x99808080 }, { 0x1002810, 0x99808080 }, { 0x1001300, 0xff666666 }, { 0x1001600, 0xff000000 },
    { 0x1001700, 0x99808080 }, { 0x1003210, 0x20000000 }, { 0x1000540, 0xff000000 }, { 0x1004502, 0xff000000 },
};

juce::Colour grey (int level, juce::uint8 alpha = 0xff)
{
    // The casts and the uint8 alpha select the constructor with four byte channels; a float alpha
    // would select the one that takes 0 to 1.
    return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level, alpha);
}

// The gradient fills of one bevel in drawing order, from the rim at index 0 to the innermost layer
// at index 2. The accessors neither check the index nor the gradient pointer, so tests assert the
// number of fills first and bevelOf lets in gradients only.
struct BevelLayers
{
    std::vector<RecordedDrawing> fills;

    juce::Colour top (size_t layer) const { return fills[layer].fill.gradient->getColour (0); }
    juce::Colour bottom (size_t layer) const { return fills[layer].fill.gradient->getColour (1); }
};

// Keeps gradient path fills and drops solid fills and text, so a whole component's recording can
// be passed in as well as a bare bevel.
BevelLayers bevelOf (const std::vector<RecordedDrawing>& drawings)
{
    BevelLayers layers;

    for (const auto& drawing : drawings)
        if (drawing.kind == Kind::fillPath && drawing.fill.isGradient())
            layers.fills.push_back (drawing);

    return layers;
}

// The tolerance applies to the level alone: the alpha must match exactly and the three channels
// must be equal. A tinted colour therefore fails even when its red is close enough.
testing::AssertionResult greyWithin (juce::Colour colour, int level, int tolerance, juce::uint8 alpha = 0xff)
{
    if (colour.getAlpha() != alpha || colour.getRed() != colour.getGreen() || colour.getGreen() != colour.getBlue()
        || std::abs (colour.getRed() - level) > tolerance)
        return testing::AssertionFailure()
               << colour.toDisplayString (true) << " is not grey " << level << " (alpha " << (int) alpha << ")";

    return testing::AssertionSuccess();
}

// The six levels of the design for the toolbar grey (102), normal state.
constexpr int bevelLevels[] = { 53, 35, 102, 71, 65, 37 };

TEST (LookAndFeelToolbar, ChangesTheSixteenToolbarColours)
{
    EXPECT_TRUE (hasColours (LookAndFeelToolbar(), toolbarChanges));
    EXPECT_TRUE (hasColours (LookAndFeelToolbarAB(), toolbarChanges));
    EXPECT_TRUE (hasColours (LookAndFeelToolbarBA(), toolbarChanges));
    EXPECT_TRUE (hasColours (LookAndFeelToolbarSymbol(), toolbarChanges));
}

// The base colour 0xff666666 is grey 102, which has to come back unchanged as the top of the
// middle layer; the other five levels are darker than it.
TEST (LookAndFeelToolbar, TheBevelOfTheToolbarGreyHasTheDesignsSixGreys)
{
    LookAndFeelToolbar lookAndFeel;
    const auto layers = bevelOf (record ([&] (juce::Graphics& g) {
        lookAndFeel.drawBevelShape (g, 0, 0, 80, 24, false, true, juce::Colour (0xff666666));
    }));

    ASSERT_EQ (layers.fills.size(), 3u);

    // Levels are stored as top and bottom pairs: layer 1 reads entries 2 and 3, which are 102 and
    // 71.
    for (size_t layer = 0; layer < 3; ++layer)
    {
        EXPECT_EQ (layers.top (layer), grey (bevelLevels[layer * 2])) << layer;
        EXPECT_EQ (layers.bottom (layer), grey (bevelLevels[layer * 2 + 1])) << layer;
    }

    // The gradients stop short of the lower edge of their shapes. The rim's shape ends at y = 1 +
    // 23 = 24 but its gradient at 23, and the middle one ends at 23 but its gradient at 21.
    EXPECT_TRUE (isVerticalGradient (layers.fills[0].fill, grey (53), 1.0f, grey (35), 23.0f));
    EXPECT_TRUE (isVerticalGradient (layers.fills[1].fill, grey (102), 1.0f, grey (71), 21.0f));
    EXPECT_TRUE (isVerticalGradient (layers.fills[2].fill, grey (65), 2.0f, grey (37), 21.0f));

    // For a size of 80 by 24 the rim reaches from x = 1 to 79. The two layers above it are both 76
    // wide, one starting at 1 and the other at 2, so parts of the lower layers stay visible as
    // edges.
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 1, 1, 78, 23 }, 3), layers.fills[0].path));
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 1, 1, 76, 22 }, 3), layers.fills[1].path));
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 2, 2, 76, 21 }, 3), layers.fills[2].path));
}

TEST (LookAndFeelToolbar, APressedBevelDarkensEachGreyOnceMore)
{
    LookAndFeelToolbar lookAndFeel;
    // The scale is raised here to show at the end that it changes the corner radius, 3 * 1.5 =
    // 4.5, while the rim's rectangle stays as it is at scale 1.
    lookAndFeel.scale = 1.5f;
    const auto layers = bevelOf (record ([&] (juce::Graphics& g) {
        lookAndFeel.drawBevelShape (g, 0, 0, 80, 24, true, true, juce::Colour (0xff666666));
    }));

    ASSERT_EQ (layers.fills.size(), 3u);

    // The 102 of the middle layer becomes 71.4, rounded to 71, so 70 to 72 pass.
    for (size_t layer = 0; layer < 3; ++layer)
    {
        // 0.7 of each level, rounded, within the rounding of the brightness steps.
        EXPECT_TRUE (greyWithin (layers.top (layer), juce::roundToInt (bevelLevels[layer * 2] * 0.7), 1));
        EXPECT_TRUE (greyWithin (layers.bottom (layer), juce::roundToInt (bevelLevels[layer * 2 + 1] * 0.7), 1));
    }

    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 1, 1, 78, 23 }, 4.5f), layers.fills[0].path));
}

TEST (LookAndFeelToolbar, ADisabledBevelFadesTheRimTopAndHalvesTheRest)
{
    LookAndFeelToolbar lookAndFeel;
    const auto layers = bevelOf (record ([&] (juce::Graphics& g) {
        lookAndFeel.drawBevelShape (g, 0, 0, 80, 24, false, false, juce::Colour (0xff666666));
    }));

    ASSERT_EQ (layers.fills.size(), 3u);
    // The rim's top is the one colour that turns translucent: it keeps its level of 53 and gets
    // alpha 0x80.
    EXPECT_EQ (layers.top (0), grey (53, 0x80));

    // The other five stay opaque, because greyWithin expects alpha 0xff unless told otherwise, and
    // they lose half their level instead: 102 becomes 51, and 71 becomes 35.5, rounded to 36.
    EXPECT_TRUE (greyWithin (layers.bottom (0), juce::roundToInt (35 * 0.5), 1));
    EXPECT_TRUE (greyWithin (layers.top (1), 51, 1));
    EXPECT_TRUE (greyWithin (layers.bottom (1), juce::roundToInt (71 * 0.5), 1));
    EXPECT_TRUE (greyWithin (layers.top (2), juce::roundToInt (65 * 0.5), 1));
    EXPECT_TRUE (greyWithin (layers.bottom (2), juce::roundToInt (37 * 0.5), 1));
}

TEST (LookAndFeelToolbar, ADisabledButtonHalvesItsTextAlphaButKeepsItsShadows)
{
    // The style is declared before the button that refers to it, so the button is destroyed first.
    // Keep that order, as a component must not outlive its look and feel.
    LookAndFeelToolbar lookAndFeel;
    juce::TextButton button ("Copy");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (60, 22);
    button.setEnabled (false);

    const auto colours = glyphColours (recordComponent (button));
    // Four letters drawn twice make eight glyphs: first the shadow's four, then the text's four.
    // Only the second half fades, from alpha 0xff to 0x80.
    ASSERT_EQ (colours.size(), 8u);

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (colours[i].getARGB(), 0x55000000u);
        EXPECT_EQ (colours[i + 4].getARGB(), 0x80ffffffu);
    }

    LookAndFeelToolbarSymbol symbolStyle;
    juce::ToggleButton symbol (juce::String::charToString (IconGlyph::cog));
    symbol.setLookAndFeel (&symbolStyle);
    symbol.setSize (30, 22);
    symbol.setEnabled (false);

    const auto symbolColours = glyphColours (recordComponent (symbol));
    // A single icon glyph gives one shadow and one text entry. The shadow here is darker than that
    // of a text button, 0x99 against 0x55, and also ignores the disabled state.
    ASSERT_EQ (symbolColours.size(), 2u);
    EXPECT_EQ (symbolColours[0].getARGB(), 0x99000000u);
    EXPECT_EQ (symbolColours[1].getARGB(), 0x80ffffffu);
}

TEST (LookAndFeelToolbar, ButtonTextIsShadowedOnePixelRightAndBelow)
{
    for (const float s : kzvtest::interfaceScales)
    {
        LookAndFeelToolbar lookAndFeel;
        lookAndFeel.scale = s;
        juce::TextButton button ("Copy");
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (70, 20);

        // yIndent = min (4, round (6)) = 4.
        const auto font = SharedFonts::getRegularFont (14.0f * s);
        // A button of 70 by 20 loses 1 pixel at the left and right and 4 at the top and bottom,
        // which leaves 68 by 12 at (1, 4). The font grows with the scale but neither the indents
        // nor the shadow's offset do.
        EXPECT_TRUE (drawsTexts (
            recordComponent (button),
            { fittedText (font, "Copy", { 2, 5, 68, 12 }, juce::Justification::centred, juce::Colour (0x55000000), 2),
              fittedText (font, "Copy", { 1, 4, 68, 12 }, juce::Justification::centred, juce::Colours::white, 2) }))
            << s;
    }
}

TEST (LookAndFeelToolbar, APlainToggleThatIsOnIsDrawnPressedWithTheMouseAway)
{
    LookAndFeelToolbar plain;
    LookAndFeelToolbarAB stateA;
    LookAndFeelToolbarBA stateB;
    LookAndFeelToolbarSymbol symbol;

    // Pairs a style with the bevel it should show when the toggle is on but not held down. The
    // pointers are to the base class, so the calls below reach the variants' overrides.
    struct Case
    {
        LookAndFeelToolbar* style;
        bool pressedWhenOn;
    };

    for (const auto& c :
         { Case { &plain, true }, Case { &stateA, false }, Case { &stateB, false }, Case { &symbol, false } })
    {
        juce::ToggleButton button ("x");
        button.setLookAndFeel (c.style);
        button.setSize (40, 22);

        // The reference bevel comes from the same style object, so this test checks which state is
        // chosen and does not depend on the grey levels.
        const auto bevel = [&] (bool pressed) {
            return record ([&] (juce::Graphics& g) {
                c.style->drawBevelShape (g, 0, 0, 40, 22, pressed, true, juce::Colour (0xff666666));
            });
        };
        const auto bodyOf = [&] (bool isDown) {
            // A bevel is three fills and is drawn first, so cutting the list to three drops the
            // text that follows and leaves something comparable with the reference.
            auto drawings = record ([&] (juce::Graphics& g) { c.style->drawToggleButton (g, button, true, isDown); });
            drawings.resize (3);
            return drawings;
        };

        button.setToggleState (true, juce::dontSendNotification);
        // Being on is enough to press the plain style's bevel; in the three variants only a button
        // that is held down looks pressed.
        EXPECT_TRUE (sameDrawings (bevel (c.pressedWhenOn), bodyOf (false)));
        EXPECT_TRUE (sameDrawings (bevel (true), bodyOf (true)));

        button.setToggleState (false, juce::dontSendNotification);
        // With the toggle off the four styles agree, and the bevel follows the held state alone.
        EXPECT_TRUE (sameDrawings (bevel (false), bodyOf (false)));
        EXPECT_TRUE (sameDrawings (bevel (true), bodyOf (true)));
        button.setLookAndFeel (nullptr);
    }
}

// The parameter is the interface scale. The fixture holds no state, so each test builds its own
// style and has to set the scale on it before drawing or measuring.
class ToolbarScales : public testing::TestWithParam<float>
{};

TEST_P (ToolbarScales, TheABLettersMoveApartWithOneOfThemLit)
{
    const float s = GetParam();
    // How far each letter moves from the centre, cut to whole pixels: 5.5 gives 5 at scale 1, and
    // 8.25 gives 8 at scale 1.5.
    const int offset = (int) (5.5f * s);
    LookAndFeelToolbarAB stateA;
    LookAndFeelToolbarBA stateB;
    stateA.scale = s;
    stateB.scale = s;

    for (const bool enabled : { true, false })
    {
        // The button's own text must not be drawn, as the style supplies the letters A and B
        // itself.
        juce::ToggleButton button ("ignored");
        button.setSize (50, 24);
        button.setEnabled (enabled);

        const auto font = juce::Font().withHeight (14.0f * s);
        const auto lit = juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 255 : 128));
        // The unlit letter has about half the alpha of the lit one, and disabling halves both
        // again: 255 and 127 become 128 and 64.
        const auto dimmed = juce::Colours::white.withAlpha ((juce::uint8) (enabled ? 127 : 64));
        const juce::Colour shadow (0x55000000);
        const juce::Rectangle<int> shadowArea (2, 5, 48, 16);
        const juce::Rectangle<int> textArea (1, 4, 48, 16);

        // Both letters share one area and differ only in the sideways shift, A to the left and B
        // to the right. Their shadows have the same colour whether the letter is lit or not, and
        // whether the button is enabled or not.
        const auto letters = [&] (juce::Colour a, juce::Colour b) {
            return std::vector<ExpectedText> {
                fittedText (font, "A", shadowArea.translated (-offset, 0), juce::Justification::centred, shadow, 2),
                fittedText (font, "A", textArea.translated (-offset, 0), juce::Justification::centred, a, 2),
                fittedText (font, "B", shadowArea.translated (offset, 0), juce::Justification::centred, shadow, 2),
                fittedText (font, "B", textArea.translated (offset, 0), juce::Justification::centred, b, 2)
            };
        };

        // The same button in the same toggle state goes through both styles, so the lit letter is
        // decided by the style and not by the button.
        EXPECT_TRUE (
            drawsTexts (record ([&] (juce::Graphics& g) { stateA.drawToggleButton (g, button, false, false); }),
                        letters (lit, dimmed)));
        EXPECT_TRUE (
            drawsTexts (record ([&] (juce::Graphics& g) { stateB.drawToggleButton (g, button, false, false); }),
                        letters (dimmed, lit)));
    }
}

TEST_P (ToolbarScales, IconHeightsFollowTheGlyph)
{
    const float s = GetParam();
    LookAndFeelToolbarSymbol lookAndFeel;
    lookAndFeel.scale = s;

    // Heights are for scale 1 and are multiplied by the scale in the check: an arrow of 10 becomes
    // 15 at scale 1.5.
    struct Case
    {
        juce::String text;
        float height;
    };

    // The special heights belong to texts of exactly one glyph: two arrows in a row fall back to
    // 12.4, the same as the cog. The carets differ on purpose of this table, with 10 for the one
    // pointing up and 12.4 for the one pointing down.
    const Case cases[] = {
        { juce::String::charToString (IconGlyph::cog), 12.4f },
        { juce::String::charToString (IconGlyph::arrowLeft), 10.0f },
        { juce::String::charToString (IconGlyph::arrowRight), 10.0f },
        { juce::String::charToString (IconGlyph::arrowUp), 10.0f },
        { juce::String::charToString (IconGlyph::arrowDown), 10.0f },
        { juce::String::charToString (IconGlyph::caretUp), 10.0f },
        { juce::String::charToString (IconGlyph::heart), 10.0f },
        { juce::String::charToString (IconGlyph::blackTie), 13.0f },
        { juce::String::charToString (IconGlyph::caretDown), 12.4f },
        { juce::String::charToString (IconGlyph::arrowLeft) + juce::String::charToString (IconGlyph::arrowLeft),
          12.4f },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton button (c.text);
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (40, 40);

        const auto drawings = recordComponent (button);
        const auto fonts = glyphFonts (drawings);
        ASSERT_FALSE (fonts.empty());

        // The recording holds the shadow's glyphs as well as the icon's, so both have to use the
        // same height and the icon typeface.
        for (const auto& font : fonts)
        {
            EXPECT_NEAR (font.getHeight(), c.height * s, 1.0e-4f) << c.text;
            EXPECT_EQ (font.getTypefacePtr(), getIconTypeface());
        }
    }
}

TEST_P (ToolbarScales, TooltipsSitBesideTheMouseAndMayLeaveTheParent)
{
    const float s = GetParam();
    LookAndFeelToolbar lookAndFeel;
    lookAndFeel.scale = s;

    // The tip has to be long enough to wrap at the tested scales, or the line count check below
    // could not hold.
    const juce::String tip = "Undo the last change of a parameter, of a preset or of the A/B state, "
                             "as far back as the history reaches";
    const auto layout = lookAndFeel.layoutTooltipText (tip, juce::Colours::black);

    // Lines balanced within int (360.5 s) pixels, in the regular font at 13 s.
    EXPECT_GT (layout.getNumLines(), 1);
    EXPECT_LE (layout.getWidth(), (float) (int) (360.5f * s));
    EXPECT_EQ (layout.getLine (0).runs[0]->font.getHeight(), 13.0f * s);

    // Builds the expected layout directly with JUCE, using the same text, font and width limit, so
    // that line count and width are compared without fixed numbers that would depend on the font.
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.setWordWrap (juce::AttributedString::byWord);
    string.setLineSpacing (0.0f);
    string.append (tip, SharedFonts::getRegularFont (13.0f * s), juce::Colours::black);
    juce::TextLayout balanced;
    balanced.createLayoutWithBalancedLineLengths (string, (float) (int) (360.5f * s));
    EXPECT_EQ (layout.getNumLines(), balanced.getNumLines());
    EXPECT_EQ (layout.getWidth(), balanced.getWidth());

    const juce::Rectangle<int> parent (0, 0, 300, 200);
    // The mouse is 10 pixels from the parent's right and lower edges, so any tip beside it has to
    // leave the parent. A style that moved tips back inside would fail here.
    const auto bounds = lookAndFeel.getTooltipBounds (tip, { 290, 190 }, parent);
    const int offset = (int) (10.5f * s);
    // Offset and padding are each cut to whole pixels before they are added. At scale 1.5 the
    // offset is 15 and the padding 24 by 12, so the tip starts at (305, 205).
    EXPECT_EQ (bounds, juce::Rectangle<int> (290 + offset, 190 + offset, (int) layout.getWidth() + (int) (16.5f * s),
                                             (int) layout.getHeight() + (int) (8.5f * s)));
    EXPECT_FALSE (parent.contains (bounds));

    if (s == 1.0f)
    {
        // At scale 1 the tip starts exactly at the parent's lower right corner, so the two do not
        // overlap at all.
        EXPECT_EQ (bounds.getPosition(), juce::Point<int> (300, 200));
    }
}

TEST_P (ToolbarScales, MenuItemsKeepTheirHeightWhateverTheMenuAsks)
{
    const float s = GetParam();
    LookAndFeelToolbar lookAndFeel;
    lookAndFeel.scale = s;

    // The standard height the menu passes in must have no effect, whether it is zero, smaller or
    // larger than the style's own.
    for (const int standard : { 0, 12, 24, 60 })
    {
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSize ("Factory", false, standard, width, height);
        // One and a half font heights: 21 at scale 1, and 31.5 rounded to 32 at scale 1.5. The
        // width adds twice that height to the text, 42 pixels at scale 1.
        EXPECT_EQ (height, juce::roundToInt (1.5f * 14.0f * s)) << standard;
        EXPECT_EQ (width, SharedFonts::getRegularFont (14.0f * s).getStringWidth ("Factory") + 2 * height);
    }

    int width = 0, height = 0;
    // The second argument asks for a separator, whose size is 50 by 10 at any scale.
    lookAndFeel.getIdealPopupMenuItemSize ("", true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 10);
}

TEST_P (ToolbarScales, MenuItemsDifferFromTheContextMenuInSeparatorFontAndShortcut)
{
    const float s = GetParam();
    LookAndFeelToolbar lookAndFeel;
    lookAndFeel.scale = s;

    const auto separator = ofKind (record ([&] (juce::Graphics& g) {
                                       lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 10 }, true, true, false, false,
                                                                      false, {}, {}, nullptr, nullptr);
                                   }),
                                   Kind::fillRect);
    // Only the side inset scales. At scale 1 it is 15, so the dark line covers x = 15 to 185 of
    // the 200 pixels, with a light line drawn after it.
    const int inset = (int) (15.5f * s);
    ASSERT_EQ (separator.size(), 2u);
    EXPECT_EQ (separator[0].rectangle,
               juce::Rectangle<float> ((float) inset, 4.0f, 200.0f - 2.0f * (float) inset, 1.0f));
    EXPECT_EQ (separator[0].colour().getARGB(), 0x33000000u);
    EXPECT_EQ (separator[1].colour().getARGB(), 0x22ffffffu);

    // A low item keeps the full font; the shortcut is set at 11 s.
    const juce::Rectangle<int> area (0, 0, 260, 13);
    const auto drawings = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem (g, area, false, true, false, false, false, "Load", "F3", nullptr, nullptr);
    });

    // Repeats the style's layout steps in order, as the left gap depends on the height after the
    // border is removed. At scale 1, 260 by 13 shrinks to 258 by 11, the left gap is 11 * 5 / 4 =
    // 13 and the right gap 3, which leaves 242 by 11 at (14, 1).
    auto r = area.reduced (1);
    r.removeFromLeft ((r.getHeight() * 5) / 4);
    r.removeFromRight ((int) (3.5f * s));
    EXPECT_TRUE (
        drawsTexts (drawings, { fittedText (SharedFonts::getRegularFont (14.0f * s), "Load", r,
                                            juce::Justification::centredLeft, juce::Colours::white, 1),
                                singleLineText (SharedFonts::getRegularFont (11.0f * s), "F3", r.toFloat(),
                                                juce::Justification::centredRight, juce::Colours::white, true) }));
}

TEST_P (ToolbarScales, LabelsDrawTheirTextOverATranslucentCopy)
{
    const float s = GetParam();
    LookAndFeelToolbar lookAndFeel;
    lookAndFeel.scale = s;

    juce::Label label ("name", "KZV Vesk ZQ (2)");
    label.setLookAndFeel (&lookAndFeel);
    label.setBounds (0, 0, 160, 24);
    label.setMinimumHorizontalScale (0.8f);

    const auto font = SharedFonts::getRegularFont (14.0f * s);
    // At least one line is allowed even when the font is taller than the label: 24 / 28 cuts to 0
    // at scale 2, while 24 / 14 gives 1 at scale 1.
    const int lines = juce::jmax (1, (int) (24.0f / font.getHeight()));

    for (const bool enabled : { true, false })
    {
        label.setEnabled (enabled);
        const auto f = enabled ? 1.0f : 0.5f;
        const auto drawings = recordComponent (label);

        // Both copies use the same rectangle, so the dark one does not form an offset shadow.
        // Unlike on a button, the dark copy fades too when the label is disabled.
        EXPECT_TRUE (drawsTexts (drawings,
                                 { fittedText (font, "KZV Vesk ZQ (2)", { 0, 0, 160, 24 }, label.getJustificationType(),
                                               juce::Colour (0x55000000).withMultipliedAlpha (f), lines, 0.8f),
                                   fittedText (font, "KZV Vesk ZQ (2)", { 0, 0, 160, 24 }, label.getJustificationType(),
                                               juce::Colours::white.withMultipliedAlpha (f), lines, 0.8f) }));
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, ToolbarScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (LookAndFeelToolbar, AToolbarTooltipWindowOpensBesideTheMouse)
{
    LookAndFeelToolbar lookAndFeel;
    juce::Component parent;
    parent.setBounds (0, 0, 300, 200);
    // The tooltip window is a child of this component and finds the style through it, so the style
    // has to be set on the parent.
    parent.setLookAndFeel (&lookAndFeel);

    juce::TooltipWindow window (&parent);
    // displayTip takes a screen position, hence the conversion. The point (280, 190) plus the
    // offset of 10 gives the (290, 200) expected below.
    window.displayTip (parent.localPointToGlobal (juce::Point<int> (280, 190)), "Redo");
    const auto layout = lookAndFeel.layoutTooltipText ("Redo", juce::Colours::black);

    EXPECT_EQ (window.getBounds(),
               juce::Rectangle<int> (290, 200, (int) layout.getWidth() + 16, (int) layout.getHeight() + 8));
    window.hideTip();
    parent.setLookAndFeel (nullptr);
}

TEST (LookAndFeelToolbar, AComboBoxsMenuColourReachesLaterMenus)
{
    LookAndFeelToolbar lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("Factory", 1);
    box.addItem ("User", 2);
    box.setSize (160, 24);

    // Without its own colour the box leaves the style's colour as it is.
    recordComponent (box);
    // This has to be checked before the box gets its own colour, since painting the box is what
    // writes that colour into the style.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff323232u);

    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff203040));
    const auto body = bevelOf (recordComponent (box));
    ASSERT_EQ (body.fills.size(), 3u);
    // The menu colour must not tint the box itself: the middle layer still starts at the toolbar
    // grey.
    EXPECT_EQ (body.top (1), grey (102));

    // The colour now belongs to the style object and not just to the box, so other menus that use
    // the same object are affected as well.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff203040u);

    // A menu drawn in this style afterwards, the box's own list included, takes the colour.
    const auto background = record ([&] (juce::Graphics& g) {
        g.reduceClipRegion (0, 0, 100, 60);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
    });
    ASSERT_FALSE (background.empty());
    EXPECT_EQ (background[0].colour().getARGB(), 0xff203040u);

    // A press opens the box's list asynchronously; it is drawn on the box's menu colour.
    juce::Component parent;
    parent.setBounds (100, 100, 400, 300);
    parent.addAndMakeVisible (box);
    // The box has to be inside a real desktop window to count as showing when its list is opened.
    parent.addToDesktop (0);
    parent.setVisible (true);

    const auto centre = box.getLocalBounds().getCentre().toFloat();
    // A hand-made left press at the centre of the box, sent straight to its handler. The list
    // appears later, from the message loop, so nothing can be checked right after this call.
    box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &box, &box, juce::Time::getCurrentTime(), centre,
                                     juce::Time::getCurrentTime(), 1, false));

    juce::Component* list = nullptr;
    ASSERT_TRUE (kzvtest::pumpUntil (
        [&] {
            // The list is a desktop window of its own and not a child of the box, so it is looked
            // up among the desktop's components by the name JUCE gives to menu windows.
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* window = juce::Desktop::getInstance().getComponent (i); window->getName() == "menu")
                    list = window;

            return list != nullptr;
        },
        5000));
    EXPECT_TRUE (box.isPopupActive());

    bool filledInBoxColour = false;

    // One matching fill is enough, as the list also draws its frame and items in other colours.
    for (const auto& drawing : recordComponent (*list))
        filledInBoxColour =
            filledInBoxColour || (drawing.kind == Kind::fillRect && drawing.colour().getARGB() == 0xff203040u);

    EXPECT_TRUE (filledInBoxColour);

    juce::PopupMenu::dismissAllActiveMenus();
    // Closing is asynchronous too. The box may only drop its style once the list has gone, so the
    // loop runs until the box reports no active popup.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ! box.isPopupActive(); }, 5000));
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeelToolbar, TheMenuBackgroundHasAFaintFrame)
{
    LookAndFeelToolbar lookAndFeel;
    const auto drawings = record ([&] (juce::Graphics& g) {
        g.reduceClipRegion (0, 0, 100, 60);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
    });

    const auto rects = ofKind (drawings, Kind::fillRect);
    // The first rectangle is the background, and the other four are the sides of the dark frame.
    ASSERT_EQ (rects.size(), 5u);
    EXPECT_EQ (rects[0].colour().getARGB(), 0xff323232u);

    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ (rects[i].colour().getARGB(), 0x33000000u);

    const auto lines = ofKind (drawings, Kind::drawLine);
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0].line, juce::Line<float> (0.0f, 0.0f, 100.0f, 0.0f));
    // The left line starts at y = 1 because the top line already covers the corner; a translucent
    // white drawn there twice would show as a brighter pixel.
    EXPECT_EQ (lines[1].line, juce::Line<float> (0.0f, 1.0f, 0.0f, 59.0f));

    for (const auto& line : lines)
        EXPECT_EQ (line.colour().getARGB(), 0x33ffffffu);
}

TEST (LookAndFeelToolbar, TextFieldsKeepTheirTwoPixelCornersAndTheV2Outline)
{
    for (const float s : kzvtest::interfaceScales)
    {
        LookAndFeelToolbar lookAndFeel;
        lookAndFeel.scale = s;
        juce::TextEditor editor;
        editor.setLookAndFeel (&lookAndFeel);
        editor.setSize (120, 22);

        const auto background =
            ofKind (record ([&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 120, 22, editor); }),
                    Kind::fillPath);
        ASSERT_EQ (background.size(), 1u);
        // The corner radius stays at 2 for the scales tested, unlike the bevel's, which grows with
        // the scale.
        EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 0, 0, 120, 22 }, 2), background[0].path));
        EXPECT_EQ (background[0].colour().getARGB(), 0xffffffffu);

        // The V2 outline (the V4 one differs), with the editor's colours from this style.
        const auto outline =
            record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 120, 22, editor); });
        // The plain V2 style only draws here; the colours are looked up through the editor, which
        // still has the toolbar style attached. That is why the attachment is removed only after
        // both recordings.
        const auto expected =
            record ([&] (juce::Graphics& g) { juce::LookAndFeel_V2().drawTextEditorOutline (g, 120, 22, editor); });
        ASSERT_FALSE (outline.empty());
        EXPECT_TRUE (sameDrawings (expected, outline));
        editor.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelToolbar, ComboTextIsPlacedInsideTheBevel)
{
    for (const float s : kzvtest::interfaceScales)
    {
        LookAndFeelToolbar lookAndFeel;
        lookAndFeel.scale = s;
        juce::ComboBox box;
        box.setLookAndFeel (&lookAndFeel);
        // Resizing makes the box ask its style to place the label, so scale and style have to be
        // set before this line.
        box.setSize (200, 26);

        const auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        // At scale 1.5 the label starts at 12 and is 200 - 24 = 176 wide. The height is the box's
        // 26 less one pixel above and below, whatever the scale.
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> ((int) (8.5f * s), 1, 200 - (int) (16.5f * s), 24));
        EXPECT_EQ (label->getFont().getHeight(), 14.0f * s);
        box.setLookAndFeel (nullptr);
    }
}

TEST (LookAndFeelToolbar, ToggleButtonsFitTheirTextAndTheDefaultFontIsUnscaled)
{
    LookAndFeelToolbar lookAndFeel;
    lookAndFeel.scale = 1.5f;
    // The scale of 1.5 must not show up here: a scaled font would be 21 high.
    EXPECT_EQ (lookAndFeel.getDefaultFont().getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font()), SharedFonts::getRegularTypeface());

    juce::ToggleButton toggle ("Copy A to B");
    toggle.setSize (10, 20);
    lookAndFeel.changeToggleButtonWidthToFitText (toggle);
    // The expected width contains no scale either, and the starting width of 10 is replaced rather
    // than taken as a minimum or maximum.
    EXPECT_EQ (toggle.getWidth(), juce::Font (12.0f).getStringWidth ("Copy A to B") + 20 + 8);
}
} // namespace
