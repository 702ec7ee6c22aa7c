/*
 * Pins down how a fraction between 0 and 1 becomes an 8-bit alpha: by truncation, not by the
 * framework's rounding, with values outside the range clamped.
 */
#include "gui/toolkit/ColourAlpha.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST (ColourAlpha, TruncatesTheFractionTimes255_996)
{
    struct Case
    {
        float fraction;
        int alpha;
    };

    // 0.7 * 255.996 is 179.2, cut to 179 or 0xb3. 0.999 gives 255.7 and still reaches 0xff, while
    // 0.001 gives 0.26 and falls to 0.
    const Case cases[] = {
        { 0.7f, 0xb3 },  { 0.5f, 0x7f }, { 0.3f, 0x4c }, { 0.95f, 0xf3 },  { 0.6f, 0x99 },   { 0.14f, 0x23 },
        { 0.25f, 0x3f }, { 0.0f, 0x00 }, { 1.0f, 0xff }, { 0.999f, 0xff }, { 0.001f, 0x00 }, { 0.004f, 0x01 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (alphaFromFraction (c.fraction), c.alpha) << c.fraction;
}

TEST (ColourAlpha, DiffersFromJuce7sRoundingWhereTheDesignSaysSo)
{
    EXPECT_EQ (juce::Colours::black.withAlpha (0.7f).getAlpha(), 0xb2);
    EXPECT_EQ (juce::Colours::black.withAlpha (0.5f).getAlpha(), 0x80);
    EXPECT_EQ (withAlphaFraction (juce::Colours::black, 0.7f).getARGB(), 0xb3000000u);
    EXPECT_EQ (withAlphaFraction (juce::Colour (0xff385d83), 0.5f).getARGB(), 0x7f385d83u);
}

TEST (ColourAlpha, ClampsFractionsOutsideTheRangeAndNaN)
{
    EXPECT_EQ (alphaFromFraction (-0.5f), 0);
    EXPECT_EQ (alphaFromFraction (1.5f), 0xff);
    EXPECT_EQ (alphaFromFraction (std::numeric_limits<float>::infinity()), 0xff);
    EXPECT_EQ (alphaFromFraction (-std::numeric_limits<float>::infinity()), 0);
    // NaN fails every comparison, so a clamp must be written to catch it before the conversion to
    // an integer.
    EXPECT_EQ (alphaFromFraction (std::numeric_limits<float>::quiet_NaN()), 0);
}
} // namespace
