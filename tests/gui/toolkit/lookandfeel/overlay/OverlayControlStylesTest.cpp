/*
 * Checks the overlay styles for check boxes, symbol buttons and text fields, first their colours
 * and then their drawing. The colour tests look up one shared list of ids in several styles and
 * compare the results with each other, with a map of expected values and with the base overlay.
 * The scaled tests record what a style paints, either through an attached component or by calling
 * a drawing method directly, and compare texts, paths and fills. Font heights and the tick box
 * grow with the scale, while component sizes stay fixed. An attached style is detached before its
 * test ends.
 */
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/LfBubbleTextEditor.h"
#include "gui/toolkit/lookandfeel/overlay/LfTextEditor.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayCheckbox.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlaySymbol.h"
#include "gui/toolkit/lookandfeel/overlay/OverlayColourTables.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

// The check-box, symbol and text-field refinements of the overlay style.
namespace
{
using namespace styletest;

// The resulting colours of the text-field and check-box styles, where they differ from the
// reference table.
const std::map<std::uint32_t, std::uint32_t> controlColours = {
    { 0x1000103, 0xff111111 }, { 0x1000102, 0xff111111 }, { 0x1006501, 0xff000000 }, { 0x1000200, 0xffe3e3e3 },
    { 0x1000201, 0xff111111 }, { 0x1000202, 0x20000000 }, { 0x1000203, 0xff111111 }, { 0x1000207, 0x50000000 },
    { 0x1000204, 0xff111111 }, { 0x1000281, 0xff111111 }, { 0x1000400, 0xaa222222 }, { 0x1000700, 0xff383838 },
    { 0x1000900, 0x99222222 }, { 0x1000c00, 0x00000000 }, { 0x100e403, 0x00000000 }, { 0x1002810, 0x00000000 },
    { 0x1001600, 0x20000000 }, { 0x1001700, 0x00000000 }, { 0x1000540, 0x20000000 }, { 0x1004502, 0x20000000 },
};

// Returns the reference table's ids in table order, followed by four extra ones. The order matters
// to the caller that compares a list of differing ids.
std::vector<int> idsToCompare()
{
    std::vector<int> ids;

    for (const auto& row : referenceColourTable)
        ids.push_back ((int) row.id);

    // A few ids no table names keep the V4 values in all three.
    for (const int id : { (int) juce::ToggleButton::tickColourId, (int) juce::DocumentWindow::textColourId,
                          (int) juce::ScrollBar::trackColourId, (int) juce::Label::textWhenEditingColourId })
        ids.push_back (id);

    return ids;
}

TEST (OverlayControlStyles, TextFieldsAndCheckBoxesResolveEveryColourAlike)
{
    const LfTextEditor textEditor;
    const LookAndFeelOverlayCheckbox checkbox;
    const LfBubbleTextEditor bubble;

    EXPECT_TRUE (hasColours (textEditor, controlColours));
    EXPECT_TRUE (hasColours (checkbox, controlColours));

    // Works on a copy because the shared map is constant. Both assignments replace entries that
    // exist already, turning 0xff111111 into 0xff000000.
    auto bubbleColours = controlColours;
    bubbleColours[0x1000201] = 0xff000000;
    bubbleColours[0x1000281] = 0xff000000;
    EXPECT_TRUE (hasColours (bubble, bubbleColours));

    std::vector<int> differing;

    for (const int id : idsToCompare())
    {
        EXPECT_EQ (textEditor.findColour (id), checkbox.findColour (id)) << juce::String::toHexString (id);

        // Collects the ids instead of failing at once, so that the check after the loop can name
        // exactly which colours may differ.
        if (bubble.findColour (id) != textEditor.findColour (id))
            differing.push_back (id);
    }

    // Vector equality checks the order too: the text editor's id 0x1000201 has to precede the
    // label's 0x1000281, as it does in the reference table.
    EXPECT_EQ (differing, (std::vector<int> { juce::TextEditor::textColourId, juce::Label::textColourId }));
}

// Rebuilds each short table's expected ids by walking the reference table and skipping the
// left-out rows, so a row added to the reference must also go into both short tables or into the
// left-out list.
TEST (OverlayControlStyles, TheShortTablesLeaveOutNineteenRowsAndKeepTheOrder)
{
    for (const auto* table : { &overlayControlShortColourTable, &bubbleTextShortColourTable })
    {
        std::vector<std::uint32_t> expected;

        for (const auto& row : referenceColourTable)
            if (std::find (std::begin (rowsLeftOutOfShortTables), std::end (rowsLeftOutOfShortTables), row.id)
                == std::end (rowsLeftOutOfShortTables))
                expected.push_back (row.id);

        // Comparing whole id lists catches a missing row, an extra or repeated one and a changed
        // order in a single check.
        std::vector<std::uint32_t> ids;

        for (const auto& row : *table)
            ids.push_back (row.id);

        EXPECT_EQ (std::size (rowsLeftOutOfShortTables), 19u);
        EXPECT_EQ (ids, expected);
    }

    // The left-out ids keep the overlay's values, which differ from the reference in one row.
    const LookAndFeelOverlayCheckbox checkbox;
    const LookAndFeelOverlay overlay;

    for (const auto id : rowsLeftOutOfShortTables)
        EXPECT_EQ (checkbox.findColour ((int) id), overlay.findColour ((int) id));

    // The one row in question is pinned to its value, black at alpha 0x20, which is also its entry
    // in the expected colour map.
    constexpr int codeEditorHighlight = 0x1004502;
    EXPECT_EQ (checkbox.findColour (codeEditorHighlight).getARGB(), 0x20000000u);
}

TEST (OverlayControlStyles, TheSymbolStyleKeepsTheOverlayColours)
{
    const LookAndFeelOverlaySymbol symbol;
    const LookAndFeelOverlay overlay;

    for (const int id : idsToCompare())
        EXPECT_EQ (symbol.findColour (id), overlay.findColour (id)) << juce::String::toHexString (id);
}

// The parameter is the interface scale, which each test copies into its style before anything is
// drawn.
class ControlStyleScales : public testing::TestWithParam<float>
{};

TEST_P (ControlStyleScales, TheTickIsTheOkGlyphOverItsShadowOnARaisedSquare)
{
    const float s = GetParam();
    LookAndFeelOverlayCheckbox lookAndFeel;
    lookAndFeel.scale = s;

    juce::ToggleButton toggle ("Bypass");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (120, 26);

    // Side of the tick box: 15 pixels at a scale of 1, and 30 at a scale of 2.
    const float t = 15.0f * s;
    const auto unticked = recordComponent (toggle);
    const auto square = ofKind (unticked, Kind::fillPath);
    // The raised square consists of four filled paths, and the count must hold before they are
    // indexed. At a scale of 1 the first one lies at (0, 5), 15 wide and 14 high with corners of
    // radius 3; the last one is the face.
    ASSERT_EQ (square.size(), 4u);
    EXPECT_TRUE (kzvtest::samePath (roundedRectangle ({ 0.0f, 5.0f, t, t - 1.0f }, 3.0f * s), square[0].path));
    // The face's gradient: highlighted form, from y = 2 to the box height - 4.
    EXPECT_TRUE (
        isVerticalGradient (square[3].fill, juce::Colour (0xfff9f9f9), 2.0f, juce::Colour (0xffebebeb), t - 4.0f));

    toggle.setToggleState (true, juce::dontSendNotification);
    // Draws the box directly at (0, 2), so the tick's position doesn't depend on how the toggle
    // lays out its box and caption. The four flags stand for ticked, enabled, highlighted and not
    // pressed.
    const auto ticked = record (
        [&] (juce::Graphics& g) { lookAndFeel.drawTickBox (g, toggle, 0.0f, 2.0f, t, t, true, true, true, false); });

    const auto font = juce::Font (getIconTypeface()).withHeight (13.0f * s);
    const auto tick = juce::String::charToString (IconGlyph::ok);
    // The text box is the tick box enlarged by 10 pixels per unit of scale on every side. At a
    // scale of 1 the tick gets x = 1 - 10 = -9, y = 3 - 10 = -7 and a side of 15 + 20 = 35, which
    // centres it one pixel right of and below the box's centre. The shadow sits one pixel further
    // in both directions.
    EXPECT_TRUE (drawsTexts (
        ticked, { singleLineText (font, tick, { 2.0f - 10.0f * s, 4.0f - 10.0f * s, t + 20.0f * s, t + 20.0f * s },
                                  juce::Justification::centred, juce::Colour (0x22000000), false),
                  singleLineText (font, tick, { 1.0f - 10.0f * s, 3.0f - 10.0f * s, t + 20.0f * s, t + 20.0f * s },
                                  juce::Justification::centred, juce::Colours::black, false) }));

    // The component's enabled state is passed on (the body ignores it anyway).
    toggle.setEnabled (false);
    EXPECT_TRUE (sameDrawings (ticked, record ([&] (juce::Graphics& g) {
                                   // The enabled argument stays true here; only the component's
                                   // own state has changed since the first recording.
                                   lookAndFeel.drawTickBox (g, toggle, 0.0f, 2.0f, t, t, true, true, true, false);
                               })));
    toggle.setLookAndFeel (nullptr);
}

// Each case is drawn enabled and disabled. The text decides the height, and the enabled state
// affects only the alpha.
TEST_P (ControlStyleScales, SymbolTogglesChooseTheirHeightByGlyph)
{
    const float s = GetParam();
    LookAndFeelOverlaySymbol lookAndFeel;
    lookAndFeel.scale = s;

    const auto glyph = [] (juce::juce_wchar c) { return juce::String::charToString (c); };

    struct Case
    {
        juce::String text;
        float height;
    };

    // The down arrow, left arrow and up caret are 10 high on their own, while the other texts get
    // 11. The last case holds two left arrows and expects 11, so the whole text has to match, not
    // just its first character.
    const Case cases[] = {
        { glyph (IconGlyph::arrowDown), 10.0f }, { glyph (IconGlyph::arrowLeft), 10.0f },
        { glyph (IconGlyph::caretUp), 10.0f },   { glyph (IconGlyph::caretDown), 11.0f },
        { glyph (IconGlyph::ok), 11.0f },        { glyph (IconGlyph::arrowLeft) + glyph (IconGlyph::arrowLeft), 11.0f },
    };

    for (const auto& c : cases)
        for (const bool enabled : { true, false })
        {
            juce::ToggleButton toggle (c.text);
            toggle.setLookAndFeel (&lookAndFeel);
            toggle.setSize (30, 24);
            toggle.setEnabled (enabled);

            const auto drawings = recordComponent (toggle);
            // A symbol toggle has neither a tick box nor a button body.
            EXPECT_TRUE (ofKind (drawings, Kind::fillPath).empty());

            const auto font = juce::Font (getIconTypeface()).withHeight (c.height * s);
            // A single text is expected, without the white copy that symbol text buttons have. The
            // 30 by 24 toggle gives a box of 30 - 2 = 28 by 24 - 8 = 16.
            EXPECT_TRUE (drawsTexts (
                drawings, { fittedText (font, c.text, { 1, 4, 28, 16 }, juce::Justification::centred,
                                        juce::Colour (0xff111111).withMultipliedAlpha (enabled ? 1.0f : 0.5f), 2) }))
                << c.text;
            toggle.setLookAndFeel (nullptr);
        }
}

TEST_P (ControlStyleScales, SymbolTextButtonsKeepTheBodyAndSetTheSymbolOnePixelLower)
{
    const float s = GetParam();
    LookAndFeelOverlaySymbol lookAndFeel;
    lookAndFeel.scale = s;

    juce::TextButton button (juce::String::charToString (IconGlyph::trash));
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (30, 24);

    const auto drawings = recordComponent (button);
    // Unlike the symbol toggles, a text button keeps its body of four filled paths.
    EXPECT_EQ (ofKind (drawings, Kind::fillPath).size(), 4u);

    const auto font = juce::Font (getIconTypeface()).withHeight (11.0f * s);
    // The symbol sits at y = 3 with its white copy at y = 4, both in a box of 28 by 16.
    EXPECT_TRUE (drawsTexts (drawings, { fittedText (font, button.getButtonText(), { 1, 4, 28, 16 },
                                                     juce::Justification::centred, juce::Colours::white, 2),
                                         fittedText (font, button.getButtonText(), { 1, 3, 28, 16 },
                                                     juce::Justification::centred, juce::Colour (0xff111111), 2) }));
    button.setLookAndFeel (nullptr);
}

TEST_P (ControlStyleScales, TextFieldsAreLightGreyOrWhiteWithoutVisibleOutline)
{
    const float s = GetParam();
    LfTextEditor field;
    LfBubbleTextEditor bubble;
    field.scale = s;
    bubble.scale = s;

    // The editor is only an argument to the drawing methods; neither style is attached to it, so
    // there is nothing to detach.
    juce::TextEditor editor;
    editor.setSize (100, 20);

    const auto fieldBackground =
        record ([&] (juce::Graphics& g) { field.fillTextEditorBackground (g, 100, 20, editor); });
    ASSERT_EQ (fieldBackground.size(), 1u);
    EXPECT_EQ (fieldBackground[0].colour().getARGB(), 0xffeeeeeeu);
    EXPECT_EQ (fieldBackground[0].rectangle, juce::Rectangle<float> (0, 0, 100, 20));

    // The field style may draw an outline as long as its alpha is zero. The bubble style below
    // must record no outline at all.
    for (const auto& side : record ([&] (juce::Graphics& g) { field.drawTextEditorOutline (g, 100, 20, editor); }))
        EXPECT_EQ (side.colour().getAlpha(), 0);

    const auto bubbleBackground =
        record ([&] (juce::Graphics& g) { bubble.fillTextEditorBackground (g, 100, 20, editor); });
    ASSERT_EQ (bubbleBackground.size(), 1u);
    EXPECT_EQ (bubbleBackground[0].colour(), juce::Colours::white);
    EXPECT_TRUE (record ([&] (juce::Graphics& g) { bubble.drawTextEditorOutline (g, 100, 20, editor); }).empty());

    juce::Label label;
    EXPECT_EQ (field.getLabelFont (label).getHeight(), 15.0f * s);
    EXPECT_EQ (bubble.getLabelFont (label).getHeight(), 15.0f * s);
}

TEST_P (ControlStyleScales, FieldLabelsUseTheirOwnMinimumScale)
{
    const float s = GetParam();
    LfTextEditor field;
    field.scale = s;

    juce::Label label ("code", "A long share code that has to be squeezed");
    label.setLookAndFeel (&field);
    label.setBounds (0, 0, 120, 22);
    // A distinct value, so that the 0.5 expected below can only come from this label.
    label.setMinimumHorizontalScale (0.5f);

    const auto font = SharedFonts::getRegularFont (15.0f * s);
    const auto drawings = recordComponent (label);
    // The text fills the whole label without subtracting its border. The line count is the number
    // of full font heights that fit, but at least one: at a scale of 1, 22 / 15 gives 1; at a
    // scale of 2, 22 / 30 gives 0 and is raised to 1.
    EXPECT_TRUE (drawsTexts (
        drawings, { fittedText (font, label.getText(), { 0, 0, 120, 22 }, label.getJustificationType(),
                                juce::Colour (0xff111111), juce::jmax (1, (int) (22.0f / font.getHeight())), 0.5f) }));

    // No visible background; a one-pixel black frame.
    const auto frame = ofKind (drawings, Kind::fillRect);
    // The frame is recorded as one filled rectangle per side.
    ASSERT_EQ (frame.size(), 4u);

    for (const auto& side : frame)
        EXPECT_EQ (side.colour(), juce::Colours::black);
    label.setLookAndFeel (nullptr);
}

// Gives the label a red text, a blue background and the disabled state, then expects none of them
// to show.
TEST_P (ControlStyleScales, BubbleLabelsAreBlackWhateverTheirColoursAndState)
{
    const float s = GetParam();
    LfBubbleTextEditor bubble;
    bubble.scale = s;

    juce::Label label ("tip", "Drag a band handle to move it");
    label.setLookAndFeel (&bubble);
    label.setBounds (0, 0, 220, 40);
    label.setColour (juce::Label::textColourId, juce::Colours::red);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.setEnabled (false);
    label.setMinimumHorizontalScale (0.9f);

    const auto font = SharedFonts::getRegularFont (15.0f * s);
    const auto drawings = recordComponent (label);
    // Here two lines fit at a scale of 1, as 40 / 15 is cut to 2, while a scale of 2 leaves one,
    // as 40 / 30 is cut to 1. The minimum horizontal scale is the one label setting that still
    // counts.
    EXPECT_TRUE (drawsTexts (
        drawings, { fittedText (font, label.getText(), { 0, 0, 220, 40 }, label.getJustificationType(),
                                juce::Colours::black, juce::jmax (1, (int) (40.0f / font.getHeight())), 0.9f) }));

    // No background; a one-pixel black frame.
    const auto frame = ofKind (drawings, Kind::fillRect);
    // Exactly four rectangles, all black, also rule out the blue background, which would add a
    // fifth.
    ASSERT_EQ (frame.size(), 4u);

    for (const auto& side : frame)
        EXPECT_EQ (side.colour(), juce::Colours::black);

    label.setLookAndFeel (nullptr);
}

// Runs every scaled test above once for each interface scale, with ScaleName naming the instances.
INSTANTIATE_TEST_SUITE_P (Scales, ControlStyleScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());
} // namespace
