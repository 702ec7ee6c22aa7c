/*
 * Checks which picture and label a BandHandle paints for its index, type, dynamics state,
 * selection and scale. The tests set the handle's public fields directly, then either ask getRow
 * for the sheet row or call paintHandle, which records the drawing calls. The recorded image is
 * located inside the sheet returned by getScaledImage, and the recorded glyphs are compared with a
 * label laid out separately. Indices 0 to 5 draw a cell with a Roman numeral, 6 and 7 a cut filter
 * cell, and 8 the wide band's tab.
 */
#include "gui/editor/display/BandHandle.h"
#include "gui/editor/widgets/RomanNumerals.h"
#include "gui/editor/widgets/ScaledImages.h"
#include "gui/toolkit/SharedFonts.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// The images are kept apart from the full recording, so a test can demand exactly one picture and
// still look at the glyphs, or at the absence of any drawing.
struct HandleDrawing
{
    std::vector<RecordedDrawing> images;
    std::vector<RecordedDrawing> all;
};

HandleDrawing paintHandle (BandHandle& handle)
{
    // Calling paint on a recording context avoids the need for a window or a parent, and leaves
    // only what paint itself draws in the list.
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    handle.paint (g);
    return { context.getDrawings (Kind::drawImage), context.getDrawings() };
}

int cell (float s)
{
    // Adding a half before the cast rounds to the nearest pixel: 40 at 100 %, 50 at 125 % and 60
    // at 150 %.
    return (int) (40.0f * s + 0.5f);
}

TEST (BandHandle, RatioThresholdsComeFromTheRatioScale)
{
    BandHandle handle;
    // Both thresholds are positions on the handle's 0 to 1 ratio range, not ratios. The tolerance
    // allows only a few float steps, so a change to the ratio scale shows up here first.
    EXPECT_NEAR (handle.ratioUpThreshold, 0.3492063f, 1.0e-7f);
    EXPECT_NEAR (handle.ratioDownThreshold, 0.3157895f, 1.0e-7f);
}

// In state 1 the row comes from the band's own ratio when split is set and from wideRatio
// otherwise; the other states tested give the neutral row 5.
TEST (BandHandle, RowsFollowTheRatioOfWhomTheBandFollows)
{
    BandHandle handle;
    const float up = handle.ratioUpThreshold;
    const float down = handle.ratioDownThreshold;

    struct Case
    {
        int state;
        bool split;
        float ratio, wideRatio;
        int row;
    };

    // Rows 6 to 10 spread over the range from the up threshold to 1, and rows 4 to 0 over the
    // range from the down threshold to 0. Halfway between up and 1 is therefore row 8, and half of
    // down is row 2. Both thresholds belong to the outer rows, and a ratio that is not a number
    // must end up at row 5 instead of an arbitrary index.
    const Case cases[] = {
        { 1, true, up, 0.0f, 6 },                 // exactly ratio 1.05
        { 1, true, (up + down) / 2.0f, 0.0f, 5 }, // between the thresholds
        { 1, true, 1.0f, 0.0f, 10 },              // the strongest
        { 1, true, up + (1.0f - up) * 0.5f, 0.0f, 8 },
        { 1, true, down, 0.0f, 4 }, // exactly ratio 0.95
        { 1, true, 0.0f, 1.0f, 0 },
        { 1, true, down / 2.0f, 0.0f, 2 },
        { 1, false, 0.0f, up, 6 }, // follows the wide band
        { 1, false, 1.0f, (up + down) / 2.0f, 5 },
        { 2, false, 1.0f, 1.0f, 5 }, // sticky: neutral
        { 0, true, 1.0f, 1.0f, 5 },
        { 1, true, std::numeric_limits<float>::quiet_NaN(), 0.0f, 5 },
    };

    for (const auto& c : cases)
    {
        // One handle serves all cases, so every input of getRow is set each time; nothing may
        // carry over from the case before.
        handle.dynamicsState = c.state;
        handle.split = c.split;
        handle.ratio = c.ratio;
        handle.wideRatio = c.wideRatio;
        EXPECT_EQ (handle.getRow(), c.row) << c.state << " " << c.split << " " << c.ratio << " " << c.wideRatio;
    }
}

TEST (BandHandle, ColumnsAndSheetsByStateAndType)
{
    struct Case
    {
        int index, type, state;
        bool split, selected;
        const char* sheet;
        int column; // in cells
    };

    // State 0, or a split band, takes columns 6 and 7; a band with another state that is not split
    // takes 0 and 1. The even column of each pair is the selected one. Type 0 uses the ls sheet
    // and 2 the hs sheet, while 1 and the out-of-range 7 use the bell sheet.
    const Case cases[] = {
        { 0, 0, 0, false, true, "band_handles_ls", 6 },   { 1, 1, 0, false, false, "band_handles_bell", 7 },
        { 2, 2, 1, false, true, "band_handles_hs", 0 },   { 3, 2, 1, false, false, "band_handles_hs", 1 },
        { 4, 1, 2, false, true, "band_handles_bell", 0 }, { 5, 0, 1, true, false, "band_handles_ls", 7 },
        { 5, 7, 0, false, true, "band_handles_bell", 6 },
    };

    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        for (const auto& c : cases)
        {
            BandHandle handle;
            handle.setScale (s);
            handle.index = c.index;
            handle.type = c.type;
            handle.dynamicsState = c.state;
            handle.split = c.split;
            handle.selected = c.selected;
            handle.active = true;
            // Giving both ratios the same value keeps the row at 5 whether or not the case is
            // split, so only the column varies.
            handle.ratio = handle.wideRatio = 0.33f; // between the thresholds: row 5

            const auto sheet = getScaledImage (c.sheet, s);
            ASSERT_TRUE (sheet.isValid());
            const auto drawing = paintHandle (handle);
            ASSERT_EQ (drawing.images.size(), 1u);
            const int S = cell (s);
            // For example, column 6 at 125 % must be cut from x = 300, y = 250 with a size of 50 x
            // 50.
            EXPECT_EQ (kzvtest::sourceRectangleIn (drawing.images[0].image, sheet),
                       juce::Rectangle<int> (c.column * S, 5 * S, S, S))
                << c.index << " at " << s;

            // One pixel lower at 100 %.
            const int d = s == 1.0f ? 1 : 0;
            EXPECT_EQ (kzvtest::destinationOf (drawing.images[0]),
                       juce::Rectangle<float> (0.0f, (float) d, (float) S, (float) S));

            // The label is the Roman numeral of index + 1, centred in the same shifted square as
            // the picture, in a font that grows with the scale.
            const auto font = SharedFonts::getSemiboldFont (11.5f * s);
            const auto expected = kzvtest::glyphsOf (kzvtest::layOutText (font, toRoman (c.index + 1),
                                                                          { 0.0f, (float) d, (float) S, (float) S },
                                                                          juce::Justification::centred, false));
            EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (drawing.all))) << c.index;

            // This loop checks nothing when no glyph was drawn; the comparison with the expected
            // glyphs above is what catches a missing label.
            for (const auto& g : drawing.all)
                if (g.kind == Kind::drawGlyph)
                {
                    EXPECT_EQ (g.colour(), c.selected ? juce::Colour (0xffffffff) : juce::Colour (0x7fffffff));
                }
        }
    }
}

TEST (BandHandle, BandLabelsFourAndSix)
{
    // These labels need the subtractive and the additive form, and zero, which has no Roman
    // numeral, gives an empty text.
    EXPECT_EQ (toRoman (4), "IV");
    EXPECT_EQ (toRoman (6), "VI");
    EXPECT_EQ (toRoman (0), "");
}

TEST (BandHandle, CutFiltersUseTheBellSheetsFirstRow)
{
    for (const int index : { 6, 7 })
    {
        for (const bool selected : { true, false })
        {
            BandHandle handle;
            handle.setScale (1.25f);
            handle.index = index;
            // For handles 6 and 7 the type must not choose the sheet: 2 would pick the hs sheet on
            // a normal band.
            handle.type = 2; // a slope, not a shape
            handle.active = true;
            handle.selected = selected;
            handle.dynamicsState = 1;

            const auto drawing = paintHandle (handle);
            ASSERT_EQ (drawing.images.size(), 1u);
            // The cells are 50 pixels wide at 125 %, so x = 100 is column 2 and x = 150 is column
            // 3. The row stays 0 although the dynamics state is 1.
            EXPECT_EQ (
                kzvtest::sourceRectangleIn (drawing.images[0].image, getScaledImage ("band_handles_bell", 1.25f)),
                juce::Rectangle<int> (selected ? 100 : 150, 0, 50, 50));
            EXPECT_EQ (kzvtest::destinationOf (drawing.images[0]), juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 50.0f));

            const auto expected = kzvtest::glyphsOf (
                kzvtest::layOutText (SharedFonts::getSemiboldFont (11.5f * 1.25f), index == 6 ? "HP" : "LP",
                                     { 0.0f, 0.0f, 50.0f, 50.0f }, juce::Justification::centred, false));
            EXPECT_TRUE (kzvtest::sameGlyphs (expected, kzvtest::glyphsDrawn (drawing.all)));
        }
    }
}

TEST (BandHandle, TheWideBandsTabAtEachScale)
{
    struct Case
    {
        float scale;
        int x, y, width, height;
    };

    // The positions and sizes are listed for each scale because they are whole pixels that do not
    // follow from one multiplication: 9 at 125 % and 11 at 150 % against 8 at 100 %.
    const Case cases[] = { { 1.0f, 8, 8, 23, 25 }, { 1.25f, 10, 9, 29, 32 }, { 1.5f, 12, 11, 35, 38 } };

    for (const auto& c : cases)
    {
        for (const bool selected : { false, true })
        {
            BandHandle handle;
            handle.setScale (c.scale);
            handle.index = 8;
            handle.active = true;
            handle.selected = selected;

            const auto tab = getScaledImage (selected ? "wband_left_active" : "wband_left", c.scale);
            // The size is asserted first, since the later checks take the picture's own bounds as
            // the expected source.
            ASSERT_EQ (tab.getBounds(), juce::Rectangle<int> (c.width, c.height));
            const auto drawing = paintHandle (handle);
            ASSERT_EQ (drawing.images.size(), 1u);
            EXPECT_EQ (kzvtest::sourceRectangleIn (drawing.images[0].image, tab), tab.getBounds());
            EXPECT_EQ (kzvtest::destinationOf (drawing.images[0]),
                       juce::Rectangle<float> ((float) c.x, (float) c.y, (float) c.width, (float) c.height));
            EXPECT_TRUE (kzvtest::glyphsDrawn (drawing.all).empty());
        }
    }
}

TEST (BandHandle, InactiveHandlesDrawNothing)
{
    for (const int index : { 0, 5, 6, 7 })
    {
        BandHandle handle;
        handle.index = index;
        handle.active = false;
        EXPECT_TRUE (paintHandle (handle).all.empty()) << index;
    }
}

TEST (BandHandle, TakesNoMouseInput)
{
    BandHandle handle;
    // Both start as true, so the expectation on self passes only if the handle really reports
    // false.
    bool self = true, children = true;
    handle.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (handle.isOpaque());
}
} // namespace
