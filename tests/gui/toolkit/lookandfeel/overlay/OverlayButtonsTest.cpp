/*
 * Checks which colours two overlay styles resolve and what they paint for text buttons, toggles
 * and labels. A scaled test sets the style's scale, attaches the style to a component, records the
 * painting as a list of drawings and compares that list with the expected texts and fills. Visible
 * text is expected twice: a white copy, and the real text one pixel above it. Font heights follow
 * the scale, while the text boxes stay at fixed pixel positions. Styles are detached at the end,
 * because a component refers to its style without owning it.
 */
#include "gui/toolkit/ReferenceColourTable.h"
#include "gui/toolkit/SharedFonts.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelBigLabel.h"
#include "gui/toolkit/lookandfeel/overlay/LookAndFeelOverlayButton.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

// The overlay panels' bare text buttons and their titles.
namespace
{
using namespace styletest;

// The button style is held against a list of overrides. The title style is compared with an
// untouched V4 style for each id of the reference table, so a colour set there by accident fails
// here.
TEST (OverlayButtons, TheButtonStyleChangesFifteenColoursAndTheTitleNone)
{
    EXPECT_TRUE (hasColours (LookAndFeelOverlayButton(), { { 0x1006501, 0xff000000 },
                                                           { 0x1000200, 0xffffffff },
                                                           { 0x1000202, 0xff000000 },
                                                           { 0x1000203, 0xffffffff },
                                                           { 0x1000206, 0xffffffff },
                                                           { 0x1000281, 0xff000000 },
                                                           { 0x1000700, 0xff383838 },
                                                           { 0x1000900, 0x99222222 },
                                                           { 0x1000c00, 0x99808080 },
                                                           { 0x100e403, 0x99808080 },
                                                           { 0x1002810, 0x99808080 },
                                                           { 0x1001600, 0xff000000 },
                                                           { 0x1001700, 0x99808080 },
                                                           { 0x1000540, 0xff000000 },
                                                           { 0x1004502, 0xff000000 } }));

    const LookAndFeelBigLabel title;
    const juce::LookAndFeel_V4 plain;

    for (const auto& row : referenceColourTable)
        EXPECT_EQ (title.findColour ((int) row.id), plain.findColour ((int) row.id));
}

// The parameter is the interface scale. Each test copies it into the style and multiplies its
// expected font height by it.
class OverlayButtonScales : public testing::TestWithParam<float>
{};

// The idle recording serves as the yardstick for the hovered, pressed, disabled and switched-on
// states, so the label may neither move nor change colour.
TEST_P (OverlayButtonScales, ATextButtonHasNoBodyInAnyState)
{
    const float s = GetParam();
    LookAndFeelOverlayButton lookAndFeel;
    lookAndFeel.scale = s;

    juce::TextButton button ("Cancel");
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (90, 26);

    const auto font = SharedFonts::getSemiboldFont (14.0f * s);
    const auto idle = recordComponent (button);
    // Equal counts mean that every drawing is a glyph; a filled path or rectangle behind the text
    // would make the first number larger.
    EXPECT_EQ (idle.size(), ofKind (idle, Kind::drawGlyph).size());
    // The 90 by 26 button leaves one pixel at each side and four above and below: 90 - 2 = 88 and
    // 26 - 8 = 18. The white copy uses the same box moved from y = 4 to y = 5.
    EXPECT_TRUE (drawsTexts (
        idle,
        { fittedText (font, "Cancel", { 1, 5, 88, 18 }, juce::Justification::centred, juce::Colours::white, 2),
          fittedText (font, "Cancel", { 1, 4, 88, 18 }, juce::Justification::centred, juce::Colour (0xff111111), 2) }));

    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        EXPECT_TRUE (sameDrawings (idle, recordComponent (button)));
    }

    // Leaves the pressed state first, so that being disabled and switched on are the only
    // differences from the idle recording.
    button.setState (juce::Button::buttonNormal);

    button.setEnabled (false);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameDrawings (idle, recordComponent (button)));
    button.setLookAndFeel (nullptr);
}

TEST_P (OverlayButtonScales, AToggleIsGreyUntilHoveredOrOn)
{
    const float s = GetParam();
    LookAndFeelOverlayButton lookAndFeel;
    lookAndFeel.scale = s;

    juce::ToggleButton toggle ("General");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setSize (100, 24);
    const auto font = SharedFonts::getSemiboldFont (16.0f * s);

    // Builds the expected pair for one text colour. The lower copy stays white in every state, and
    // the box is the full 100 by 24 with no inset.
    const auto expect = [&] (juce::uint32 colour) {
        return std::vector<ExpectedText> {
            fittedText (font, "General", { 0, 1, 100, 24 }, juce::Justification::centredLeft, juce::Colours::white, 10),
            fittedText (font, "General", { 0, 0, 100, 24 }, juce::Justification::centredLeft, juce::Colour (colour), 10)
        };
    };

    EXPECT_TRUE (drawsTexts (recordComponent (toggle), expect (0xff999999)));

    toggle.setState (juce::Button::buttonOver);
    EXPECT_TRUE (drawsTexts (recordComponent (toggle), expect (0xff000000)));

    // Ends the hover before switching the toggle on; otherwise the black text could come from
    // hovering alone.
    toggle.setState (juce::Button::buttonNormal);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (drawsTexts (recordComponent (toggle), expect (0xff000000)));
    toggle.setLookAndFeel (nullptr);
}

TEST_P (OverlayButtonScales, ABigTitleWithTheDefaultBorderIsDrawnFromFiveOne)
{
    const float s = GetParam();
    LookAndFeelBigLabel lookAndFeel;
    lookAndFeel.scale = s;

    juce::Label title ("title", "Save preset");
    title.setLookAndFeel (&lookAndFeel);
    title.setBounds (0, 0, 300, 40);
    // Red must not appear: the text expected below is 0xff111111 regardless of the label's own
    // text colour.
    title.setColour (juce::Label::textColourId, juce::Colours::red);
    title.setColour (juce::Label::backgroundColourId, juce::Colour (0xffe0e0e0));
    // The expected position rests on this border, whose values run top, left, bottom, right: left
    // 5 and top 1 give the origin (5, 1). The text box keeps the label's full 300 by 40 instead of
    // shrinking by the border.
    ASSERT_EQ (title.getBorderSize(), juce::BorderSize<int> (1, 5, 1, 5));

    const auto font = SharedFonts::getSemiboldFont (24.0f * s);
    const auto drawings = recordComponent (title);
    EXPECT_TRUE (
        drawsTexts (drawings, { fittedText (font, "Save preset", { 5, 2, 300, 40 }, title.getJustificationType(),
                                            juce::Colours::white, 1, 1.0f),
                                fittedText (font, "Save preset", { 5, 1, 300, 40 }, title.getJustificationType(),
                                            juce::Colour (0xff111111), 1, 1.0f) }));

    // The title colour ignores the enabled state; besides the background no frame is drawn.
    title.setEnabled (false);
    const auto disabled = recordComponent (title);
    EXPECT_TRUE (sameDrawings (drawings, disabled));
    EXPECT_EQ (ofKind (disabled, Kind::fillRect).size(), 1u);
    title.setLookAndFeel (nullptr);
}

TEST_P (OverlayButtonScales, ASmallTitleUsesItsColourAtHalfAlphaWhenDisabled)
{
    const float s = GetParam();
    LookAndFeelOverlayButton lookAndFeel;
    lookAndFeel.scale = s;
    // The default font is 14 high but the label below is drawn at 16, so the two heights have to
    // be changed separately.
    EXPECT_EQ (lookAndFeel.getDefaultFont().getHeight(), 14.0f * s);
    EXPECT_EQ (lookAndFeel.getDefaultFont().getTypefacePtr(), SharedFonts::getSemiboldTypeface());

    juce::Label title ("title", "Interface");
    title.setLookAndFeel (&lookAndFeel);
    title.setBounds (0, 0, 200, 30);
    // Top 3 and left 8 place the text at (8, 3) and its white copy at (8, 4), which shows that the
    // label's own border is used.
    title.setBorderSize ({ 3, 8, 0, 0 });

    const auto font = SharedFonts::getSemiboldFont (16.0f * s);

    // Disabling halves the alpha of the black text only; the white copy stays opaque. The label
    // sets no text colour, so the black is the one the style defines for 0x1000281.
    for (const bool enabled : { true, false })
    {
        title.setEnabled (enabled);
        EXPECT_TRUE (drawsTexts (
            recordComponent (title),
            { fittedText (font, "Interface", { 8, 4, 200, 30 }, title.getJustificationType(), juce::Colours::white, 1,
                          1.0f),
              fittedText (font, "Interface", { 8, 3, 200, 30 }, title.getJustificationType(),
                          juce::Colour (0xff000000).withMultipliedAlpha (enabled ? 1.0f : 0.5f), 1, 1.0f) }));
    }

    title.setLookAndFeel (nullptr);
}

// Supplies the scales; without it gtest has no parameter values and the bodies of the scaled tests
// never run.
INSTANTIATE_TEST_SUITE_P (Scales, OverlayButtonScales, testing::ValuesIn (kzvtest::interfaceScales), ScaleName());

TEST (OverlayButtons, ATitleBeingEditedShowsOnlyItsBackground)
{
    LookAndFeelBigLabel big;
    LookAndFeelOverlayButton small;

    // The casts give both elements the same pointer type, which a braced list in a range-based for
    // needs.
    for (juce::LookAndFeel* style :
         { static_cast<juce::LookAndFeel*> (&big), static_cast<juce::LookAndFeel*> (&small) })
    {
        juce::Label title ("title", "Name");
        title.setLookAndFeel (style);
        title.setBounds (0, 0, 200, 30);
        title.setEditable (true);
        title.setColour (juce::Label::backgroundColourId, juce::Colour (0xff445566));
        title.showEditor();
        // Makes sure the editing case is really the one being tested, since a closed editor would
        // leave the label in its normal state.
        ASSERT_TRUE (title.isBeingEdited());

        // Calls the style directly instead of painting the component: the open editor is a child
        // of the label, and its own drawing does not belong in this list.
        const auto drawings = record ([&] (juce::Graphics& g) { style->drawLabel (g, title); });
        ASSERT_EQ (drawings.size(), 1u);
        EXPECT_EQ (drawings[0].colour().getARGB(), 0xff445566u);
        title.hideEditor (true);
        title.setLookAndFeel (nullptr);
    }
}
} // namespace
