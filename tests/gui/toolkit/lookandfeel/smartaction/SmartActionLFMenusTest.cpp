/*
 * Records what the look-and-feel paints and compares those drawings with geometry, colours and
 * glyphs worked out here by hand. The menu tests describe one item, draw it at several scales and
 * derive its expected layout from the shared text and icon column helpers, so a change to the
 * layout has to be made there as well. Sizes are checked through the two integers the
 * look-and-feel writes back. One test goes through the framework's own entry points and expects
 * the same drawings as a direct call. The text editor tests set colours on a real editor and check
 * which of them reach the paint calls.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "tests/gui/toolkit/lookandfeel/smartaction/SmartActionTestSupport.h"

// The Didud Era look-and-feel's popup menus and text editors.
namespace
{
using namespace smartactiontest;

struct MenuItem
{
    // The defaults describe a plain, active, unmarked item, so a test sets just the fields it is
    // about.
    juce::Rectangle<int> area { 0, 0, 220, 24 };
    bool isSeparator = false;
    bool isActive = true;
    bool isHighlighted = false;
    bool isTicked = false;
    bool hasSubMenu = false;
    juce::String text = "From Plugin Instance";
    juce::String shortcut;
    // Both pointers are borrowed, and null stands for no icon and no colour of the item's own.
    // What they point to has to outlive the drawItem call.
    const juce::Drawable* icon = nullptr;
    const juce::Colour* textColour = nullptr;
};

// The five flags go in by position and are all bool, so swapping two would still compile and would
// quietly test the wrong state. Keep the order in step with drawPopupMenuItem.
std::vector<RecordedDrawing> drawItem (SmartActionLF& lookAndFeel, const MenuItem& item)
{
    return record ([&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuItem (g, item.area, item.isSeparator, item.isActive, item.isHighlighted, item.isTicked,
                                       item.hasSubMenu, item.text, item.shortcut, item.icon, item.textColour);
    });
}

// What is left of an item's area for its text: one pixel in, the icon column off the left,
// the gap (and the sub-menu arrow) off the right.
juce::Rectangle<int> textArea (juce::Rectangle<int> area, float s, int arrowWidth = 0)
{
    auto r = area.reduced (1);
    // The column is measured from the height after the one-pixel trim and in whole numbers. A 220
    // by 24 item at scale 1 trims to 218 by 22, the column takes 22 * 5 / 4 = 27, and the gap
    // takes 3, leaving text from x = 28 with a width of 188.
    r.removeFromLeft (r.getHeight() * 5 / 4);
    r.removeFromRight (arrowWidth);
    // The cast drops the fraction instead of rounding, so 3.5 becomes 3. Rounding here would shift
    // the right edge and with it the right-aligned shortcuts.
    r.removeFromRight ((int) (3.5f * s));
    return r;
}

juce::Rectangle<float> iconArea (juce::Rectangle<int> area, float s)
{
    // This is the same column as in textArea, with a margin cut to a whole number on all sides.
    // For 220 by 24 at scale 1 the column is 27 by 22 and the margin 4, which leaves 19 by 14
    // starting at (5, 5).
    const auto r = area.reduced (1);
    return r.withWidth (r.getHeight() * 5 / 4).toFloat().reduced ((float) (int) (4.5f * s));
}

TEST (SmartActionLFMenus, ItemsFollowTheFontWhateverTheStandardHeight)
{
    struct Case
    {
        float scale;
        int height;
    };

    SmartActionLF lookAndFeel;

    // Each height equals one and a half times the font height of 14 * scale, rounded: 14 gives 21,
    // 17.5 gives 26.25 and so 26, 21 gives 31.5 and so 32, 16.8 gives 25.2 and so 25. The standard
    // heights, zero included, must make no difference.
    for (const auto c : { Case { 1.0f, 21 }, Case { 1.25f, 26 }, Case { 1.5f, 32 }, Case { 1.2f, 25 } })
        for (const int standard : { 0, 17, 24, 60 })
        {
            lookAndFeel.scale = c.scale;
            // Starting from -1 shows that both values are really written, since neither
            // expectation can be negative.
            int width = -1, height = -1;
            lookAndFeel.getIdealPopupMenuItemSize ("Pink Noise", false, standard, width, height);

            EXPECT_EQ (height, c.height) << c.scale << " " << standard;
            // The width adds two item heights to the text, for example 42 pixels at scale 1.
            EXPECT_EQ (width, regular (14.0f * c.scale).getStringWidth ("Pink Noise") + 2 * c.height);
        }
}

TEST (SmartActionLFMenus, SeparatorsAreFiftyWideAndHalfTheStandardHeight)
{
    struct Case
    {
        int standard;
        int height;
    };

    SmartActionLF lookAndFeel;

    for (const float s : testScales)
        for (const auto c : { Case { 0, 10 }, Case { 24, 12 }, Case { -3, 10 }, Case { 31, 15 } })
        {
            lookAndFeel.scale = s;
            int width = -1, height = -1;
            lookAndFeel.getIdealPopupMenuItemSize ("ignored", true, c.standard, width, height);

            EXPECT_EQ (width, 50);
            EXPECT_EQ (height, c.height) << c.standard;
        }
}

TEST (SmartActionLFMenus, ASeparatorIsADarkAndALightRowInsetFromBothSides)
{
    struct Case
    {
        float scale;
        int inset;
    };

    SmartActionLF lookAndFeel;

    // The insets are 15 * scale with halves going up: 18.75 gives 19 and 22.5 gives 23.
    for (const auto c : { Case { 1.0f, 15 }, Case { 1.25f, 19 }, Case { 1.5f, 23 }, Case { 1.2f, 18 } })
        for (const int height : { 10, 12, 7 })
        {
            SCOPED_TRACE (testing::Message() << "scale " << c.scale << " height " << height);
            lookAndFeel.scale = c.scale;
            MenuItem item;
            item.area = { 4, 30, 200, height };
            item.isSeparator = true;

            const auto drawings = drawItem (lookAndFeel, item);
            // The two rows sit around the middle. With height 10 the dark row is at 34 and the
            // light one at 35; with the odd height 7 they are at 32 and 33.
            const int top = 30 + height / 2 - 1;

            ASSERT_EQ (drawings.size(), 2u);
            EXPECT_EQ (drawings[0].kind, Kind::fillRect);
            EXPECT_EQ (drawings[0].colour(), juce::Colour (0x33000000));
            EXPECT_EQ (drawings[0].rectangle,
                       juce::Rectangle<float> ((float) (4 + c.inset), (float) top, (float) (200 - 2 * c.inset), 1.0f));
            EXPECT_EQ (drawings[1].colour(), juce::Colour (0x22ffffff));
            EXPECT_EQ (drawings[1].rectangle, drawings[0].rectangle.translated (0.0f, 1.0f));
        }
}

TEST (SmartActionLFMenus, ASeparatorSqueezedToOneRowStaysInsideItsArea)
{
    // Half the height less one would be a negative number of rows to skip, which would move
    // the line above the item.
    SmartActionLF lookAndFeel;
    MenuItem item;
    item.area = { 0, 40, 200, 1 };
    item.isSeparator = true;

    const auto drawings = drawItem (lookAndFeel, item);

    ASSERT_FALSE (drawings.empty());
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (15.0f, 40.0f, 170.0f, 1.0f));

    // The dark row already fills the single row available, so the light one may be missing or
    // empty but must not spill out below.
    for (const auto& drawing : drawings)
        EXPECT_TRUE (drawing.rectangle.isEmpty() || item.area.toFloat().contains (drawing.rectangle))
            << drawing.rectangle.toString();
}

TEST (SmartActionLFMenus, AnItemsTextIsFittedLeftBetweenTheIconColumnAndTheGap)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        MenuItem item;
        // The area grows with the scale because the font does too.
        item.area = { 0, 0, (int) (220 * s), (int) (24 * s) };

        const auto drawings = drawItem (lookAndFeel, item);

        EXPECT_TRUE (ofKind (drawings, Kind::fillRect).empty()) << "no highlight";
        EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colours::white });
        EXPECT_TRUE (kzvtest::sameGlyphs (
            fitted (regular (14.0f * s), item.text, textArea (item.area, s), juce::Justification::centredLeft, 1, 0.0f),
            kzvtest::glyphsDrawn (drawings)))
            << s;
    }
}

TEST (SmartActionLFMenus, AnInactiveItemsTextHasAlpha4c)
{
    SmartActionLF lookAndFeel;
    const juce::Colour ownColour (0xff40c0ff);

    // Dimming has to survive all four combinations, since highlighting and an own colour each
    // choose a different starting colour. Just the alpha is compared for that reason.
    for (const bool highlighted : { false, true })
        for (const bool withOwnColour : { false, true })
        {
            MenuItem item;
            item.isActive = false;
            item.isHighlighted = highlighted;
            item.textColour = withOwnColour ? &ownColour : nullptr;

            const auto colours = glyphColours (drawItem (lookAndFeel, item));
            ASSERT_EQ (colours.size(), 1u);
            EXPECT_EQ (colours[0].getAlpha(), 0x4c);
        }
}

TEST (SmartActionLFMenus, AHighlightedItemUsesTheHighlightColoursEvenWithItsOwnColour)
{
    SmartActionLF lookAndFeel;
    const juce::Colour ownColour (0xff40c0ff);

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        MenuItem item;
        item.isHighlighted = true;
        // The item's own colour is set along with the highlight, so the white text below proves
        // which of the two wins.
        item.textColour = &ownColour;

        const auto drawings = drawItem (lookAndFeel, item);
        const auto fills = ofKind (drawings, Kind::fillRect);

        ASSERT_EQ (fills.size(), 1u);
        EXPECT_EQ (fills[0].colour(), juce::Colour (0x99222222));
        EXPECT_EQ (fills[0].rectangle, item.area.reduced (1).toFloat());
        EXPECT_EQ (glyphColours (drawings), std::vector<juce::Colour> { juce::Colours::white });

        // Not highlighted, the item's own colour shows.
        item.isHighlighted = false;
        EXPECT_EQ (glyphColours (drawItem (lookAndFeel, item)), std::vector<juce::Colour> { ownColour });
    }
}

TEST (SmartActionLFMenus, ATickedItemFillsTheV4TickInTheIconColumn)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        MenuItem item;
        // The area starts at y = 10 so that a tick placed relative to zero instead of to the item
        // would fail.
        item.area = { 0, 10, 200, (int) (21 * s) };
        item.isTicked = true;

        const auto drawings = drawItem (lookAndFeel, item);
        const auto paths = ofKind (drawings, Kind::fillPath);
        const auto tick = juce::LookAndFeel_V4().getTickShape (1.0f);
        const auto area = iconArea (item.area, s);

        ASSERT_EQ (paths.size(), 1u);
        EXPECT_EQ (paths[0].colour(), juce::Colours::white);
        // The path is compared before its transform, so the shape and its placement are checked
        // separately.
        EXPECT_TRUE (kzvtest::samePath (tick, paths[0].path));

        // Scaled to fit the column, proportions kept, centred.
        const auto bounds = tick.getBoundsTransformed (paths[0].transform);
        EXPECT_NEAR (bounds.getCentreX(), area.getCentreX(), 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreY(), area.getCentreY(), 1.0e-3f);
        // A fit that keeps proportions stops at the tighter side, so it is enough for one of the
        // two dimensions to match the column.
        EXPECT_TRUE (std::abs (bounds.getWidth() - area.getWidth()) < 1.0e-3f
                     || std::abs (bounds.getHeight() - area.getHeight()) < 1.0e-3f);
        // Equal horizontal and vertical factors mean the tick is not stretched.
        EXPECT_NEAR (paths[0].transform.mat00, paths[0].transform.mat11, 1.0e-5f);

        // Without the tick, nothing is drawn in the column.
        item.isTicked = false;
        EXPECT_TRUE (ofKind (drawItem (lookAndFeel, item), Kind::fillPath).empty());
    }
}

TEST (SmartActionLFMenus, AnIconIsDrawnWithinTheColumnOnlyReduced)
{
    SmartActionLF lookAndFeel;
    juce::DrawablePath icon;
    juce::Path square;
    // Twice as wide as high, and larger than the column, so the icon has to shrink and its width
    // is the limit: 19 / 100 is smaller than 14 / 50, giving 19 by 9.5. That is why the width is
    // compared below and the height is not.
    square.addRectangle (0.0f, 0.0f, 100.0f, 50.0f);
    icon.setPath (square);
    icon.setFill (juce::Colours::orange);

    MenuItem item;
    item.icon = &icon;
    item.isTicked = true; // an icon takes the tick's place

    const auto paths = ofKind (drawItem (lookAndFeel, item), Kind::fillPath);
    // The scale is left at its default here, which this expectation takes to be 1.
    const auto area = iconArea (item.area, 1.0f);

    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour(), juce::Colours::orange);
    // The path is in the drawable's own coordinates, so the full transform to the device is needed
    // before comparing it with the column.
    const auto bounds = paths[0].path.getBoundsTransformed (paths[0].deviceTransform());
    EXPECT_NEAR (bounds.getWidth(), area.getWidth(), 1.0e-3f);
    EXPECT_NEAR (bounds.getCentreX(), area.getCentreX(), 1.0e-3f);
    EXPECT_NEAR (bounds.getCentreY(), area.getCentreY(), 1.0e-3f);
}

TEST (SmartActionLFMenus, ASubMenuGetsATriangleAndTheTextMakesRoom)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        MenuItem item;
        item.area = { 0, 0, 240, (int) (24 * s) };
        item.hasSubMenu = true;

        const auto drawings = drawItem (lookAndFeel, item);
        const auto paths = ofKind (drawings, Kind::fillPath);
        // The arrow's size follows the ascent of the menu font, so it grows with the scale.
        const float a = 0.6f * regular (14.0f * s).getAscent();
        const auto r = item.area.reduced (1);
        // The room taken from the right is cut to whole pixels while the triangle keeps the exact
        // size. If a were 7.8, the arrow would start 7 pixels from the right edge and be 7.8 high
        // and 4.68 wide. The text loses the same 7 pixels, plus the gap.
        const float x = (float) (r.getRight() - (int) a);
        // Whole-number halving puts the tip on a pixel boundary: an item 24 high trims to 22, so
        // cy is 1 + 11 = 12.
        const float cy = (float) (r.getY() + r.getHeight() / 2);

        juce::Path triangle;
        triangle.addTriangle (x, cy - a * 0.5f, x, cy + a * 0.5f, x + 0.6f * a, cy);

        ASSERT_EQ (paths.size(), 1u);
        EXPECT_TRUE (kzvtest::samePath (triangle, paths[0].path));
        EXPECT_TRUE (kzvtest::sameGlyphs (fitted (regular (14.0f * s), item.text, textArea (item.area, s, (int) a),
                                                  juce::Justification::centredLeft, 1, 0.0f),
                                          kzvtest::glyphsDrawn (drawings)));
    }
}

TEST (SmartActionLFMenus, AShortcutIsSmallerAndRightAligned)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        MenuItem item;
        item.text = "Undo";
        item.shortcut = "Ctrl+Z";

        const auto glyphs = kzvtest::glyphsDrawn (drawItem (lookAndFeel, item));
        // Text and shortcut are laid out in the same rectangle from opposite sides, and the
        // expected glyphs are joined with the text first.
        const auto area = textArea (item.area, s);
        auto expected = fitted (regular (14.0f * s), item.text, area, juce::Justification::centredLeft, 1, 0.0f);
        const auto shortcut =
            plain (regular (11.0f * s), item.shortcut, area.toFloat(), juce::Justification::centredRight, true);
        expected.insert (expected.end(), shortcut.begin(), shortcut.end());

        EXPECT_TRUE (kzvtest::sameGlyphs (expected, glyphs)) << s;
    }
}

TEST (SmartActionLFMenus, TheMenuFontIsRegularFourteenScaled)
{
    SmartActionLF lookAndFeel;

    for (const float s : testScales)
    {
        lookAndFeel.scale = s;
        EXPECT_TRUE (sameFont (regular (14.0f * s), lookAndFeel.getPopupMenuFont()));
    }
}

TEST (SmartActionLFMenus, TheBackgroundIsFlatWithADarkOutlineAndLightTopAndLeftEdges)
{
    SmartActionLF lookAndFeel;
    const auto drawings = record ([&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 180, 90); });

    // The fill, the outline's four sides, then two light lines.
    ASSERT_EQ (drawings.size(), 7u);
    EXPECT_EQ (drawings[0].colour(), juce::Colour (0xff323232));
    EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (180.0f, 90.0f));

    // The sides are gathered into one region, so the test does not depend on the order in which
    // they are drawn.
    juce::RectangleList<float> outline;

    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ (drawings[i].kind, Kind::fillRect);
        EXPECT_EQ (drawings[i].colour(), juce::Colour (0x33000000));
        outline.add (drawings[i].rectangle);
    }

    juce::RectangleList<float> expectedOutline (juce::Rectangle<float> (180.0f, 90.0f));
    expectedOutline.subtract (juce::Rectangle<float> (1.0f, 1.0f, 178.0f, 88.0f));
    // Equal bounds show that the outline reaches all four edges, and the subtraction after it
    // shows that nothing lies inside the one-pixel frame.
    EXPECT_EQ (outline.getBounds(), expectedOutline.getBounds());
    outline.subtract (expectedOutline);
    EXPECT_TRUE (outline.isEmpty());

    juce::Path top, left;
    // A line segment is centred on its coordinates, so at y = 0 half of its thickness falls
    // outside the menu. The left line runs from 1 to 89, one pixel short at each end.
    top.addLineSegment ({ 0.0f, 0.0f, 180.0f, 0.0f }, 1.0f);
    left.addLineSegment ({ 0.0f, 1.0f, 0.0f, 89.0f }, 1.0f);

    EXPECT_EQ (drawings[5].colour(), juce::Colour (0x33ffffff));
    EXPECT_TRUE (kzvtest::samePath (top, drawings[5].path));
    EXPECT_EQ (drawings[6].colour(), juce::Colour (0x33ffffff));
    EXPECT_TRUE (kzvtest::samePath (left, drawings[6].path));
}

TEST (SmartActionLFMenus, ScrollArrowsFadeTheBackgroundAndShowAHalfAlphaTriangle)
{
    SmartActionLF lookAndFeel;

    for (const bool up : { true, false })
    {
        const auto drawings =
            record ([&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuUpDownArrow (g, 120, 20, up); });

        ASSERT_EQ (drawings.size(), 2u);
        EXPECT_EQ (drawings[0].rectangle, juce::Rectangle<float> (1.0f, 1.0f, 118.0f, 18.0f));
        // The fade starts opaque at half the height and ends fully transparent at the bottom for
        // the up arrow, at the top for the down arrow. Both ends share the same red, green and
        // blue, so just the alpha changes.
        EXPECT_TRUE (isVerticalGradient (drawings[0], juce::Colour (0xff323232), 10.0f, juce::Colour (0x00323232),
                                         up ? 20.0f : 0.0f));

        juce::Path triangle;
        // For a height of 20 the base and tip lie at 0.6 and 0.3 of it, 12 and 6, and swap places
        // with the direction. The base reaches 6 pixels to either side of the centre at 60.
        const float y1 = up ? 12.0f : 6.0f;
        const float y2 = up ? 6.0f : 12.0f;
        triangle.addTriangle (54.0f, y1, 66.0f, y1, 60.0f, y2);

        // The byte JUCE 5's withAlpha (0.5) gave; JUCE 7 would round to 0x80.
        EXPECT_EQ (drawings[1].colour().getARGB(), 0x7fffffffu);
        EXPECT_TRUE (kzvtest::samePath (triangle, drawings[1].path));
    }
}

TEST (SmartActionLFMenus, TheFrameworksMenuCallsReachTheseOperations)
{
    // A popup menu sizes and paints its items through the "WithOptions" operations, which the
    // framework forwards to the ones this look-and-feel overrides.
    SmartActionLF lookAndFeel;
    lookAndFeel.scale = 1.25f;
    juce::PopupMenu menu;
    // The three entries cover a ticked item, a separator and a disabled item, which are the flags
    // copied over below.
    menu.addItem (1, "Pink Noise", true, true);
    menu.addSeparator();
    menu.addItem (2, "From File...", false);

    const juce::PopupMenu::Options options;
    juce::PopupMenu::MenuItemIterator items (menu);
    std::vector<int> heights;

    while (items.next())
    {
        const auto& item = items.getItem();
        int width = 0, height = 0;
        lookAndFeel.getIdealPopupMenuItemSizeWithOptions (item.text, item.isSeparator, 24, width, height, options);
        heights.push_back (height);

        const juce::Rectangle<int> area (0, 0, 200, height);
        const auto viaFramework = record (
            [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuItemWithOptions (g, area, true, item, options); });

        // Shortcut, icon and text colour keep their empty defaults, so an entry added to this menu
        // with one of them would need it copied here too.
        MenuItem direct;
        direct.area = area;
        direct.isSeparator = item.isSeparator;
        direct.isActive = item.isEnabled;
        direct.isHighlighted = true;
        direct.isTicked = item.isTicked;
        direct.text = item.text;
        EXPECT_TRUE (sameDrawings (drawItem (lookAndFeel, direct), viaFramework)) << item.text;
    }

    // At scale 1.25 the text items take 26 from the font, while the separator takes half of the
    // standard 24.
    EXPECT_EQ (heights, (std::vector<int> { 26, 12, 26 }));
}

// ---------------------------------------------------------------------------------------------
// Text editors

TEST (SmartActionLFTextEditors, TheBackgroundIsTheLookAndFeelsWhiteNotTheEditorsColour)
{
    SmartActionLF lookAndFeel;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);

    const auto drawings =
        record ([&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 100, 20, editor); });

    ASSERT_EQ (drawings.size(), 1u);
    EXPECT_EQ (drawings[0].colour(), juce::Colours::white);
}

TEST (SmartActionLFTextEditors, TheOutlineIsTheEditorsOwnColourOnlyWhileEnabled)
{
    SmartActionLF lookAndFeel;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff808080));

    // Draws afresh on each call, so the same lambda shows the editor before and after it is
    // disabled.
    const auto outline = [&] {
        return record ([&] (juce::Graphics& g) { lookAndFeel.drawTextEditorOutline (g, 100, 20, editor); });
    };

    const auto enabled = outline();
    ASSERT_EQ (enabled.size(), 4u);
    juce::RectangleList<float> sides;

    for (const auto& side : enabled)
    {
        EXPECT_EQ (side.colour(), juce::Colour (0xff808080));
        sides.add (side.rectangle);
    }

    // The sides together span the whole editor, and the empty centre shows that they form a frame
    // and not a filled box.
    EXPECT_EQ (sides.getBounds(), juce::Rectangle<float> (100.0f, 20.0f));
    EXPECT_FALSE (sides.containsPoint ({ 50.0f, 10.0f }));

    // A disabled editor gets no outline at all, not a dimmed one.
    editor.setEnabled (false);
    EXPECT_TRUE (outline().empty());
}
} // namespace
