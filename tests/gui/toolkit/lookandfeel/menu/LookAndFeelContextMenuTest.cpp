/*
 * Checks the colours, sizes and painting of a JUCE menu style by recording what it draws and
 * comparing the record with expected values. A test builds a LookAndFeelContextMenu, sets its
 * scale where that matters, then sends a draw call through record or paints a component through
 * recordComponent. The recorded list is narrowed to rectangles, paths or glyphs before it is
 * compared. Expected geometry is either written out in numbers or worked out again step by step in
 * the test. The scale has to be set before measuring or drawing, and the style has to outlive the
 * components that point at it.
 */
#include "gui/toolkit/lookandfeel/menu/LookAndFeelContextMenu.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/gui/toolkit/StyleTesting.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;

constexpr juce::uint32 black = 0xff000000;

// Calls drawPopupMenuItem directly, so no menu window is needed. The icon argument is fixed at
// null, which leaves the icon column to the tick. A null colour means that the item has no text
// colour of its own.
std::vector<RecordedDrawing> recordItem (LookAndFeelContextMenu& lookAndFeel, juce::Rectangle<int> area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text, const juce::String& shortcut = {},
                                         const juce::Colour* colour = nullptr)
{
    return record ([&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                       shortcut, nullptr, colour);
    });
}

TEST (LookAndFeelContextMenu, ChangesOnlyTheFiveMenuColours)
{
    const LookAndFeelContextMenu lookAndFeel;
    EXPECT_EQ (lookAndFeel.scale, 1.0f);
    // The keys are JUCE colour ids and the values are ARGB with the alpha in the top byte. The
    // last value is the bar colour that the highlighted item test expects again.
    EXPECT_TRUE (hasColours (lookAndFeel, { { 0x1000700, 0xffffffff },
                                            { 0x1000600, 0xff000000 },
                                            { 0x1000601, 0xff000000 },
                                            { 0x1000800, 0xff000000 },
                                            { 0x1000900, 0xffe0e0e0 } }));
}

TEST (LookAndFeelContextMenu, EveryFontIsTheRegularFace)
{
    LookAndFeelContextMenu lookAndFeel;
    // The request is for a bold font, yet the regular typeface must come back: the style flags of
    // a font do not choose the face here.
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (20.0f, juce::Font::bold)),
               SharedFonts::getRegularTypeface());
}

TEST (LookAndFeelContextMenu, AnInactiveItemIsDrawnAtAlpha0x4cWhateverItsOwnAlpha)
{
    LookAndFeelContextMenu lookAndFeel;

    // The three alphas show that fading replaces the alpha and does not multiply it. A multiplied
    // 0x00 would stay invisible and 0x20 would end far below 0x4c, but each of them has to come
    // out as 0x4c.
    for (const juce::uint32 own : { 0xff123456u, 0x20123456u, 0x00123456u })
    {
        const juce::Colour colour (own);
        const auto glyphs = glyphColours (
            recordItem (lookAndFeel, { 0, 0, 200, 21 }, false, false, false, false, false, "Paste", {}, &colour));

        // An empty list would let the loop below pass without checking a single glyph.
        ASSERT_FALSE (glyphs.empty());

        for (const auto drawn : glyphs)
            EXPECT_EQ (drawn.getARGB(), 0x4c123456u) << juce::String::toHexString ((int) own);
    }

    // Without its own colour the menu text colour is faded the same way.
    for (const auto drawn :
         glyphColours (recordItem (lookAndFeel, { 0, 0, 200, 21 }, false, false, false, false, false, "Paste")))
        EXPECT_EQ (drawn.getARGB(), 0x4c000000u);
}

TEST (LookAndFeelContextMenu, AHighlightedItemUsesTheHighlightedTextColourEvenWithItsOwn)
{
    LookAndFeelContextMenu lookAndFeel;
    // The green differs from the style's default black and from the item's own red, so the glyph
    // colour shows which of the three was used.
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff00aa00));
    const juce::Colour own (0xffcc0000);

    const auto drawings =
        recordItem (lookAndFeel, { 10, 30, 200, 21 }, false, true, true, false, false, "Copy", {}, &own);

    const auto bars = ofKind (drawings, Kind::fillRect);
    ASSERT_EQ (bars.size(), 1u);
    // The bar is the item's area less one pixel on each side: 10 + 1, 30 + 1, 200 - 2 and 21 - 2.
    // The area starts away from the origin so that a bar drawn at 0, 0 would fail.
    EXPECT_EQ (bars[0].rectangle, juce::Rectangle<float> (11.0f, 31.0f, 198.0f, 19.0f));
    EXPECT_EQ (bars[0].colour().getARGB(), 0xffe0e0e0u);

    const auto glyphs = glyphColours (drawings);
    ASSERT_FALSE (glyphs.empty());

    for (const auto drawn : glyphs)
        EXPECT_EQ (drawn.getARGB(), 0xff00aa00u);
}

TEST (LookAndFeelContextMenu, SeparatorsAreTenOrHalfTheStandardHeightWithTwoEtchedRows)
{
    LookAndFeelContextMenu lookAndFeel;
    int width = 0, height = 0;

    lookAndFeel.getIdealPopupMenuItemSize ("", true, 0, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 10);

    // A standard height of 0 means that the menu asks for no particular height and gives the fixed
    // 10. Here 24 is asked for and the separator takes half, 12.
    lookAndFeel.getIdealPopupMenuItemSize ("", true, 24, width, height);
    EXPECT_EQ (height, 12);

    const auto rows =
        ofKind (recordItem (lookAndFeel, { 0, 40, 120, 10 }, true, true, false, false, false, ""), Kind::fillRect);
    // Four pixels stay free at both ends, so 120 becomes 112. The dark row at y 44 and the light
    // one at y 45 meet at the middle of the 10-pixel area that starts at 40.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].rectangle, juce::Rectangle<float> (4.0f, 44.0f, 112.0f, 1.0f));
    EXPECT_EQ (rows[0].colour().getARGB(), 0x20000000u);
    EXPECT_EQ (rows[1].rectangle, juce::Rectangle<float> (4.0f, 45.0f, 112.0f, 1.0f));
    EXPECT_EQ (rows[1].colour().getARGB(), 0x10ffffffu);
}

TEST (LookAndFeelContextMenu, ASeparatorInAnAreaOfNoHeightDrawsNothingOutsideIt)
{
    LookAndFeelContextMenu lookAndFeel;

    // Heights of 0 and 1 leave no room for two rows, and a width of 6 is less than the two 4-pixel
    // margins. A row may then be empty, but one with a size must stay within the area.
    for (const int height : { 0, 1 })
        for (const auto& row : ofKind (
                 recordItem (lookAndFeel, { 0, 40, 6, height }, true, true, false, false, false, ""), Kind::fillRect))
            EXPECT_TRUE (row.rectangle.isEmpty()
                         || juce::Rectangle<float> (0.0f, 40.0f, 6.0f, (float) height).contains (row.rectangle))
                << row.rectangle.toString();
}

// Holds no state; the parameter is the interface scale, which each test copies into its own style
// before drawing.
class ContextMenuScales : public testing::TestWithParam<float>
{};

TEST_P (ContextMenuScales, AThirteenPixelItemSetsItsTextAtMostTenHigh)
{
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = GetParam();

    // The text may be at most the item's height divided by 1.3, and 13 / 1.3 is 10. The normal
    // font is 14 pixels times the scale, so the limit applies at scale 1 and above and the result
    // no longer depends on the scale.
    const auto fonts =
        glyphFonts (recordItem (lookAndFeel, { 0, 0, 300, 13 }, false, true, false, false, false, "Undo"));
    ASSERT_FALSE (fonts.empty());

    for (const auto& font : fonts)
        EXPECT_FLOAT_EQ (font.getHeight(), 10.0f);

    // The ideal size of a menu asking for 13-pixel items uses the same lowered font.
    int width = 0, height = 0;
    // The lowered 10-pixel font times 1.5 gives 15, so the ideal height is larger than the 13 that
    // was asked for.
    lookAndFeel.getIdealPopupMenuItemSize ("Undo", false, 13, width, height);
    EXPECT_EQ (height, juce::roundToInt (15.0f));
}

TEST_P (ContextMenuScales, ItemsAreOneAndAHalfFontsHigh)
{
    const float s = GetParam();
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = s;

    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("Copy state", false, 0, width, height);

    // The font is 14, 17.5 or 21 pixels high, and 1.5 times that is 21, 26.25 or 31.5, rounded to
    // 21, 26 and 32. The last value stands for scale 1.5, so a further scale in the list would
    // need its own case.
    const int expectedHeight = s == 1.0f ? 21 : (s == 1.25f ? 26 : 32);
    EXPECT_EQ (height, expectedHeight);
    // The width adds the rounded height twice, for example 42 pixels at scale 1, so a rounding
    // change in the height also moves the width.
    EXPECT_EQ (width, SharedFonts::getRegularFont (14.0f * s).getStringWidth ("Copy state") + 2 * expectedHeight);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f * s);
}

TEST_P (ContextMenuScales, TheShortcutSitsLeftOfTheSubMenuArrow)
{
    const float s = GetParam();
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = s;
    // The cast truncates, giving heights of 21, 26 and 31 at scales 1, 1.25 and 1.5. The odd
    // origin makes a forgotten offset visible.
    const juce::Rectangle<int> area (5, 7, 240, (int) (21.0f * s));

    const auto drawings = recordItem (lookAndFeel, area, false, true, false, false, true, "Scale", "Ctrl+K");

    // The design's steps: a 1-pixel inset, the icon column, the arrow, a 3-pixel gap.
    auto r = area.reduced (1);
    // Integer division matters here: at scale 1 the inset height is 19, and 19 * 5 / 4 gives a
    // column of 23 pixels.
    r.removeFromLeft ((r.getHeight() * 5) / 4);
    const auto fullFont = SharedFonts::getRegularFont (14.0f * s);
    // The arrow is sized from the ascent of the full font, before the limit on the text height
    // further down is applied.
    const float arrow = 0.6f * fullFont.getAscent();
    const auto strip = r.removeFromRight ((int) arrow);
    const float centreY = (float) (r.getY() + r.getHeight() / 2);
    // The gap is taken after the arrow's strip, so what is left in r is the space that the text
    // and the shortcut share.
    r.removeFromRight (3);

    juce::Path triangle;
    triangle.addTriangle ((float) strip.getX(), centreY - 0.5f * arrow, (float) strip.getX(), centreY + 0.5f * arrow,
                          (float) strip.getX() + 0.6f * arrow, centreY);

    const auto paths = ofKind (drawings, Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_TRUE (kzvtest::samePath (triangle, paths[0].path));

    auto font = fullFont;

    // Repeats the limit on the text height, measured on the whole area and not on the inset one.
    // At scale 1 the limit is 21 / 1.3, about 16.2, so the 14-pixel font passes unchanged.
    if (font.getHeight() > (float) area.getHeight() / 1.3f)
        font.setHeight ((float) area.getHeight() / 1.3f);

    // The shortcut font is derived from the limited font, so it shrinks along with the text; from
    // 14 pixels it becomes 10.5.
    auto shortcutFont = font;
    shortcutFont.setHeight (font.getHeight() * 0.75f);
    shortcutFont.setHorizontalScale (0.95f);

    EXPECT_TRUE (drawsTexts (drawings,
                             { fittedText (font, "Scale", r, juce::Justification::centredLeft, juce::Colour (black), 1),
                               singleLineText (shortcutFont, "Ctrl+K", r.toFloat(), juce::Justification::centredRight,
                                               juce::Colour (black), true) }));

    // The right-hand side equals the right edge of r, so no glyph may start in the gap or under
    // the arrow.
    for (const auto& glyph : kzvtest::glyphsDrawn (drawings))
        EXPECT_LT (glyph.position.x, (float) strip.getX() - 3.0f);
}

TEST_P (ContextMenuScales, ATickedItemFillsTheV4TickInTheIconColumn)
{
    const float s = GetParam();
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = s;
    const juce::Rectangle<int> area (0, 0, 200, 26);

    const auto paths = ofKind (recordItem (lookAndFeel, area, false, true, false, true, false, "Snap"), Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);

    auto r = area.reduced (1);
    // The height is 26 at each scale, so the column is 24 * 5 / 4 = 30 wide and 24 high. At scale
    // 1 the margin of 4.5 is cut to 4, which leaves 22 by 16 for the tick.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced ((int) (4.5f * s)).toFloat();
    const auto tick = juce::LookAndFeel_V4().getTickShape (1.0f);
    auto expected = tick;
    expected.applyTransform (tick.getTransformToScaleToFit (iconArea, true));
    // A fill is recorded as a path plus a transform. Applying the transform first makes the
    // comparison independent of how the style splits the two.
    auto drawn = paths[0].path;
    drawn.applyTransform (paths[0].transform);
    EXPECT_TRUE (kzvtest::samePath (expected, drawn));
}

TEST_P (ContextMenuScales, ButtonToggleLabelDefaultAndTooltipSizesDoNotScale)
{
    const float s = GetParam();
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = s;

    juce::TextButton button ("Rename");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (120, 24);

    for (const auto& font :
         glyphFonts (record ([&] (juce::Graphics& g) { lookAndFeel.drawButtonText (g, button, false, false); })))
        EXPECT_EQ (font.getHeight(), 14.0f);

    juce::ToggleButton toggle ("Snap");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (120, 24);

    for (const auto& font : glyphFonts (recordComponent (toggle)))
        EXPECT_EQ (font.getHeight(), 13.0f);

    juce::Label label;
    EXPECT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 14.0f);
    EXPECT_EQ (lookAndFeel.getDefaultFont().getHeight(), 14.0f);

    // Called on the class without an object, so the scale set above cannot reach it.
    const auto layout = LookAndFeelContextMenu::layoutTooltipText ("A tip", juce::Colours::black);
    ASSERT_GT (layout.getNumLines(), 0);
    EXPECT_EQ (layout.getLine (0).runs[0]->font.getHeight(), 14.0f);

    // The header follows the scale like the other menu drawing.
    const auto header = record ([&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "Presets");
    });
    // At scale 1 the text starts at x 4 and is 200 - 8 = 192 wide; at 1.5 it starts at 6 and is
    // 188 wide. The height of 24 is the same at each scale.
    EXPECT_TRUE (drawsTexts (header, { fittedText (SharedFonts::getSemiboldFont (14.0f * s), "Presets",
                                                   { (int) (4.5f * s), 0, 200 - (int) (8.5f * s), 24 },
                                                   juce::Justification::bottomLeft, juce::Colour (black), 1) }));
}

INSTANTIATE_TEST_SUITE_P (Scales, ContextMenuScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (LookAndFeelContextMenu, LabelsAndComboBoxesDrawNothing)
{
    LookAndFeelContextMenu lookAndFeel;

    juce::Label label ("name", "Some text");
    label.setLookAndFeel (&lookAndFeel);
    // A red background and a text give the label something to show, so an empty record means that
    // the style left them out.
    label.setColour (juce::Label::backgroundColourId, juce::Colours::red);
    label.setSize (100, 20);
    EXPECT_TRUE (recordComponent (label).empty());

    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("First", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (120, 22);
    EXPECT_TRUE (recordComponent (box).empty());

    // Its text box is the framework's plain label, placed one pixel inside the box.
    ASSERT_EQ (box.getNumChildComponents(), 1);
    const auto* text = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getBounds(), juce::Rectangle<int> (1, 1, 118, 20));
    // 22 * 0.85 is 18.7, so the upper limit of 15 decides.
    EXPECT_EQ (text->getFont().getHeight(), juce::jmin (22.0f * 0.85f, 15.0f));
    box.setLookAndFeel (nullptr);
}

TEST (LookAndFeelContextMenu, ATextButtonShowsItsShadowedTextWithoutABody)
{
    LookAndFeelContextMenu lookAndFeel;
    juce::TextButton button ("Rename");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (100, 24);

    const auto drawings = recordComponent (button);
    EXPECT_TRUE (ofKind (drawings, Kind::fillRect).empty());
    EXPECT_TRUE (ofKind (drawings, Kind::fillPath).empty());

    // yIndent 4; corner 12, so both indents are min (8, 2 + 6) = 8.
    const auto font = SharedFonts::getRegularFont (14.0f);
    // The text area is 100 - 2 * 8 = 84 wide and 24 - 2 * 4 = 16 high. The shadow is the same text
    // one pixel further right and down, drawn first so that the white text covers it.
    EXPECT_TRUE (drawsTexts (
        drawings,
        { fittedText (font, "Rename", { 9, 5, 84, 16 }, juce::Justification::centred, juce::Colour (0x55000000), 2),
          fittedText (font, "Rename", { 8, 4, 84, 16 }, juce::Justification::centred, juce::Colour (0xffffffff), 2) }));

    button.setEnabled (false);
    const auto colours = glyphColours (recordComponent (button));
    ASSERT_FALSE (colours.empty());
    // The last glyph belongs to the white text, since the shadow is drawn before it. Disabling
    // halves the alpha from 0xff to 0x80.
    EXPECT_EQ (colours.back().getARGB(), 0x80ffffffu);
}

TEST (LookAndFeelContextMenu, AToggleButtonDrawsItsTextWithoutATickBox)
{
    LookAndFeelContextMenu lookAndFeel;
    juce::ToggleButton toggle ("Snap to grid");
    toggle.setLookAndFeel (&lookAndFeel);
    // Switched on, so that a missing tick cannot be explained by the button being off.
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setSize (150, 20);

    const auto drawings = recordComponent (toggle);
    EXPECT_TRUE (ofKind (drawings, Kind::fillPath).empty());

    // This is JUCE's default font and not the shared regular one that the text button uses.
    const auto font = juce::Font().withHeight (13.0f);
    EXPECT_TRUE (
        drawsTexts (drawings, { fittedText (font, "Snap to grid", { 27, 1, 122, 20 }, juce::Justification::centredLeft,
                                            juce::Colour (0x55000000), 10),
                                fittedText (font, "Snap to grid", { 26, 0, 122, 20 }, juce::Justification::centredLeft,
                                            juce::Colour (0xffffffff), 10) }));
}

TEST (LookAndFeelContextMenu, ToggleButtonsFitTheirTextInTheDefaultFont)
{
    LookAndFeelContextMenu lookAndFeel;
    juce::ToggleButton toggle ("Learn from input");
    toggle.setBounds (3, 4, 10, 30);
    lookAndFeel.changeToggleButtonWidthToFitText (toggle);

    // The position and height are kept and just the width changes: the text in a 13-pixel font, 24
    // for the tick and 8 of padding.
    EXPECT_EQ (toggle.getBounds(),
               juce::Rectangle<int> (3, 4, juce::Font (13.0f).getStringWidth ("Learn from input") + 24 + 8, 30));

    // At a height of 15 the font falls to 9, which is 0.6 of the height, and the tick's share
    // falls to 15. At 30 both had reached their upper limits of 13 and 24.
    toggle.setBounds (0, 0, 10, 15);
    lookAndFeel.changeToggleButtonWidthToFitText (toggle);
    EXPECT_EQ (toggle.getWidth(), juce::Font (9.0f).getStringWidth ("Learn from input") + 15 + 8);
}

TEST (LookAndFeelContextMenu, TooltipsSitAtTheOriginWhereverTheMouseIs)
{
    LookAndFeelContextMenu lookAndFeel;
    const juce::String tip = "Copies the whole state of the plug-in as text to paste elsewhere";
    const auto layout = LookAndFeelContextMenu::layoutTooltipText (tip, juce::Colours::black);

    EXPECT_LE (layout.getWidth(), 200.0f);
    EXPECT_GT (layout.getNumLines(), 1);

    for (const auto mouse : { juce::Point<int> (0, 0), juce::Point<int> (640, 480) })
        EXPECT_EQ (lookAndFeel.getTooltipBounds (tip, mouse, { 0, 0, 800, 600 }),
                   juce::Rectangle<int> (0, 0, (int) (layout.getWidth() + 6.0f), (int) (layout.getHeight() + 6.0f)));

    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, tip, 120, 80); });
    const auto rects = ofKind (drawings, Kind::fillRect);
    // One background and the four sides of the frame come first. The check is for at least five,
    // so later rectangles do not matter.
    ASSERT_GE (rects.size(), 5u);
    EXPECT_EQ (rects[0].colour().getARGB(), 0xffffffffu);

    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ (rects[i].colour().getARGB(), 0x4c000000u);

    for (const auto colour : glyphColours (drawings))
        EXPECT_EQ (colour.getARGB(), 0xff000000u);
}

TEST (LookAndFeelContextMenu, TheBackgroundIsFilledWithoutOutline)
{
    LookAndFeelContextMenu lookAndFeel;
    const auto drawings = record ([&] (juce::Graphics& g) {
        // A fillAll covers the clip region, so the clip has to be cut to the menu's size for the
        // recorded rectangle to be known.
        g.reduceClipRegion (0, 0, 150, 90);
        lookAndFeel.drawPopupMenuBackground (g, 150, 90);
    });

    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (0.0f, 0.0f, 150.0f, 90.0f));
    EXPECT_EQ (drawings[0].colour().getARGB(), 0xffffffffu);
}

TEST (LookAndFeelContextMenu, ARealMenuTakesTheStyleSizesAndDrawing)
{
    LookAndFeelContextMenu lookAndFeel;
    lookAndFeel.scale = 1.25f;

    // With a parent component the menu window becomes a child of it and not a desktop window,
    // which is how the test gets hold of it.
    juce::Component parent;
    parent.setBounds (0, 0, 600, 400);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addSectionHeader ("Presets");
    menu.addItem (1, "Copy state");
    menu.addSeparator();
    menu.addItem (2, "Paste state", false);
    menu.addItem (3, "Scale 125 %", true, true);

    menu.showMenuAsync (
        juce::PopupMenu::Options().withParentComponent (&parent).withTargetScreenArea ({ 20, 20, 1, 1 }));

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return parent.getNumChildComponents() > 0; }, 5000));
    auto* window = parent.getChildComponent (0);
    ASSERT_NE (window, nullptr);

    std::vector<int> heights;

    // The children follow the order in which the menu was filled, and the indices 3 and 4 below
    // rely on that. At scale 1.25 an item is 17.5 * 1.5 = 26.25, rounded to 26, while the
    // separator keeps its 10.
    for (auto* item : window->getChildren())
        heights.push_back (item->getHeight());

    // The framework makes a section header half as high again as an item.
    EXPECT_EQ (heights, (std::vector<int> { 26 + 13, 26, 10, 26, 26 }));

    // The items paint through this style: the inactive one faded, the ticked one with a tick.
    const auto inactive = glyphColours (recordComponent (*window->getChildComponent (3)));
    ASSERT_FALSE (inactive.empty());
    EXPECT_EQ (inactive.front().getARGB(), 0x4c000000u);
    EXPECT_EQ (ofKind (recordComponent (*window->getChildComponent (4)), Kind::fillPath).size(), 1u);

    // The window still uses the style and the parent, so the test waits until it is gone before
    // both are destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return parent.getNumChildComponents() == 0; }, 5000));
}
} // namespace
