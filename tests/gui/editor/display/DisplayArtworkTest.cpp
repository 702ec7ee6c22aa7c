/*
 * Checks that the scaled pictures have the sizes and contents the display's drawing code counts
 * on. Handle sheets are examined cell by cell: countCell sorts a cell's pixels by colour, and the
 * test compares those counts between rows and columns instead of matching exact pixels. Tabs and
 * plates are checked by size only, followed by the lookup's answers for an in-between scale and an
 * unknown name.
 */
#include "gui/editor/widgets/ScaledImages.h"

#include <gtest/gtest.h>

// The pictures the display draws from, as the generator makes them: the handle sheets of
// 8 x 11 cells of round(40 s) pixels and the wide band's tab at each scale.
namespace
{
int cellSize (float s)
{
    // Rounds to the nearest pixel, giving cells of 40, 50 and 60 at the three scales; every cell
    // position below is a multiple of this.
    return (int) (40.0f * s + 0.5f);
}

// The colour counts are not exclusive: a bright cyan pixel of the expansion arc can also count as
// selectedBlue.
struct CellCounts
{
    int opaque = 0;      // pixels that show anything
    int compression = 0; // orange arc: ratios of 1.05 and more
    int expansion = 0;   // cyan arc: ratios of 0.95 and less
    int selectedBlue = 0;
};

CellCounts countCell (const juce::Image& sheet, int column, int row, int S)
{
    CellCounts counts;
    const juce::Image::BitmapData pixels (sheet, juce::Image::BitmapData::readOnly);

    for (int y = row * S; y < (row + 1) * S; ++y)
    {
        for (int x = column * S; x < (column + 1) * S; ++x)
        {
            const auto c = pixels.getPixelColour (x, y);

            // Faint pixels, such as the soft edge of a glow, count as empty, so they neither make
            // a cell look used nor enter the colour counts.
            if (c.getAlpha() < 40)
                continue;

            ++counts.opaque;
            const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();

            // The colour limits are wide enough to allow for shading and smoothed edges, so a
            // changed palette may need new limits here.
            if (r > 180 && g > 110 && g < 200 && b < 100)
                ++counts.compression;
            if (g > 185 && b > 200 && r < 100)
                ++counts.expansion;
            if (b > r + 60 && b > 120 && g < b)
                ++counts.selectedBlue;
        }
    }

    return counts;
}

TEST (DisplayArtwork, HandleSheetsHoldTheirCellsWhereTheHandlesLook)
{
    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        const int S = cellSize (s);

        for (const char* family : { "band_handles_ls", "band_handles_bell", "band_handles_hs" })
        {
            const auto sheet = getScaledImage (family, s);
            // This has to be an assertion that ends the test, because countCell reads pixels at
            // fixed cell positions and would leave a smaller sheet.
            ASSERT_EQ (sheet.getBounds(), juce::Rectangle<int> (8 * S, 11 * S)) << family << " " << s;

            for (int row = 0; row < 11; ++row)
            {
                for (const int column : { 0, 1, 6, 7 })
                {
                    const auto cell = countCell (sheet, column, row, S);
                    // At least a tenth of the cell must be visible, more than 160 of 1600 pixels
                    // at 100 %.
                    EXPECT_GT (cell.opaque, S * S / 10) << family << " " << column << "," << row;

                    // Row 5 shows no ratio; above it compression, below it expansion.
                    EXPECT_EQ (cell.compression > 0, row > 5) << family << " " << column << "," << row;
                    EXPECT_EQ (cell.expansion > 0, row < 5) << family << " " << column << "," << row;
                }

                // Stronger ratios draw longer arcs.
                if (row > 6)
                {
                    EXPECT_GT (countCell (sheet, 6, row, S).compression, countCell (sheet, 6, row - 1, S).compression);
                }
                if (row < 4)
                {
                    EXPECT_GT (countCell (sheet, 6, row, S).expansion, countCell (sheet, 6, row + 1, S).expansion);
                }

                // Columns 4 and 5 are unused; 2 and 3 hold the cut filters in row 0 only.
                for (const int column : { 4, 5 })
                    EXPECT_EQ (countCell (sheet, column, row, S).opaque, 0) << family << " " << column << "," << row;

                for (const int column : { 2, 3 })
                    EXPECT_EQ (countCell (sheet, column, row, S).opaque > 0, row == 0)
                        << family << " " << column << "," << row;
            }

            // Even columns are the selected ones: they glow blue.
            for (const auto& [selected, unselected] : { std::pair { 0, 1 }, std::pair { 2, 3 }, std::pair { 6, 7 } })
                EXPECT_GT (countCell (sheet, selected, 0, S).selectedBlue,
                           countCell (sheet, unselected, 0, S).selectedBlue + S)
                    << family << " " << selected;
        }
    }
}

TEST (DisplayArtwork, TabsAndPlatesAtTheirSizes)
{
    struct Case
    {
        float scale;
        int tabWidth, tabHeight, plateWidth, plateHeight;
    };

    // Sizes are spelled out because they are not exact multiples: 532 x 150 times 1.25 would be
    // 665 x 187.5, but the plate is 666 x 186.
    const Case cases[] = { { 1.0f, 23, 25, 532, 150 }, { 1.25f, 29, 32, 666, 186 }, { 1.5f, 35, 38, 801, 223 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getScaledImage ("wband_left", c.scale).getBounds(), juce::Rectangle<int> (c.tabWidth, c.tabHeight));
        EXPECT_EQ (getScaledImage ("wband_left_active", c.scale).getBounds(),
                   juce::Rectangle<int> (c.tabWidth, c.tabHeight));
        EXPECT_EQ (getScaledImage ("controlarea", c.scale).getBounds(),
                   juce::Rectangle<int> (c.plateWidth, c.plateHeight));
    }

    // A scale between the supported ones falls back to a real set, here 1.1 to the 100 % pictures.
    EXPECT_EQ (juce::String (scaledImageSuffix (1.1f)), "_100_png");
    // An unknown name yields null data and an invalid image, which is why callers can test isValid
    // before drawing.
    EXPECT_EQ (getScaledResource ("no_such_picture", 1.0f).data, nullptr);
    EXPECT_FALSE (getScaledImage ("no_such_picture", 1.0f).isValid());
}
} // namespace
