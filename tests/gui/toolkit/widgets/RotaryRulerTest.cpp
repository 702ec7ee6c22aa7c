/*
 * Compares what a RotaryRuler draws with paths and colours worked out by hand. The drawing is
 * recorded and its filled paths are picked out in a fixed order that the tests index by: tick
 * shadow, ticks, mark shadow, marks and, when shown, the background arc. Angles are in degrees
 * with 0 straight up, and the ticks run from -132 to 132. The ring tests change plain fields such
 * as scale and maxSize, and call resized() so that the area is worked out again.
 */
#include "gui/toolkit/widgets/RotaryRuler.h"
#include "tests/gui/toolkit/StyleTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace styletest;

constexpr float twoPi = juce::MathConstants<float>::twoPi;

float radians (float degrees)
{
    return twoPi * degrees / 360.0f;
}

// Builds the expected ticks: count + 1 segments, as both ends of the sweep get one. For a count of
// 36 they stand 264 / 36 = 7.33 degrees apart, and each spans 0.8 of tickWidth, in radians.
juce::Path ticks (juce::Rectangle<float> area, int count, float tickWidth, float start = -132.0f, float sweep = 264.0f)
{
    juce::Path path;

    for (int i = 0; i <= count; ++i)
    {
        const float centre = radians (sweep / (float) count * (float) i + start);
        path.addPieSegment (area, centre - 0.4f * tickWidth, centre + 0.4f * tickWidth, 0.904f);
    }

    return path;
}

TEST (RotaryRuler, StartsWithTheDesignsSettingsAndIgnoresTheMouse)
{
    RotaryRuler ruler;
    EXPECT_EQ (ruler.startAngle, -132.0f);
    EXPECT_EQ (ruler.sweep, 264.0f);
    EXPECT_EQ (ruler.getNumTicks(), 48);
    EXPECT_EQ (ruler.getMarkerValue(), -1.0f);
    EXPECT_EQ (ruler.getColourMode(), 0);
    EXPECT_EQ (ruler.tickColour.getARGB(), 0xddffffffu);
    EXPECT_EQ (ruler.shadowColour.getARGB(), 0x55000000u);

    bool self = true, children = true;
    ruler.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_NE (ruler.getCachedComponentImage(), nullptr);
}

TEST (RotaryRuler, TheColourModeIsClampedIntoItsThreeValues)
{
    RotaryRuler ruler;

    for (const auto& [mode, stored] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { -4, 0 } })
    {
        ruler.setColourMode (mode);
        EXPECT_EQ (ruler.getColourMode(), stored) << mode;
    }
}

struct WidthCase
{
    int side;
    float scale;
    float tickWidth;
};

// GoogleTest finds this function by its name and argument type and uses it to describe a failing
// case.
void PrintTo (const WidthCase& c, std::ostream* os)
{
    *os << c.side << " pixels at " << c.scale;
}

class TickWidths : public testing::TestWithParam<WidthCase>
{};

TEST_P (TickWidths, TickWidthsChangeAroundSixtyAndEightyScaledPixels)
{
    const auto c = GetParam();
    RotaryRuler ruler;
    ruler.scale = c.scale;
    ruler.setNumTicks (36);
    ruler.setSize (c.side, c.side);

    const auto fills = ofKind (recordComponent (ruler), Kind::fillPath);
    // Must stop the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ (fills.size(), 4u);

    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) c.side, (float) c.side);
    EXPECT_TRUE (kzvtest::samePath (ticks (area, 36, c.tickWidth), fills[1].path));

    // The shadow is the same path moved by the scale.
    EXPECT_TRUE (kzvtest::samePath (ticks (area, 36, c.tickWidth), fills[0].path));
    EXPECT_EQ (fills[0].transform, juce::AffineTransform::translation (c.scale, c.scale));
}

// The side divided by the scale picks the width: 89 / 1.5 = 59.3 is below 60 and gives 0.0644, 90
// / 1.5 = 60 gives 0.0552, and 120 / 1.5 = 80 gives 0.046.
INSTANTIATE_TEST_SUITE_P (Sizes, TickWidths,
                          testing::Values (WidthCase { 59, 1.0f, 0.0644f }, WidthCase { 60, 1.0f, 0.0552f },
                                           WidthCase { 79, 1.0f, 0.0552f }, WidthCase { 80, 1.0f, 0.046f },
                                           WidthCase { 89, 1.5f, 0.0644f }, WidthCase { 90, 1.5f, 0.0552f },
                                           WidthCase { 120, 1.5f, 0.046f }));

TEST (RotaryRuler, TickGradientsFadeByColourMode)
{
    RotaryRuler ruler;
    ruler.setSize (70, 70);

    struct Case
    {
        int mode;
        // Ticks and shadow fade at opposite ends: in mode 0 the ticks' alpha falls from 0xdd to
        // 0x16 while the shadow's rises from 0x08 to 0x55. Mode 1 swaps the ends and mode 2 fades
        // neither.
        juce::uint32 shadowLeft, shadowRight, tickLeft, tickRight;
    };

    // A tenth of 0x55 is 8 (8.5, the half to the even neighbour), of 0xdd 22.
    for (const auto& c : { Case { 0, 0x08000000, 0x55000000, 0xddffffff, 0x16ffffff },
                           Case { 1, 0x55000000, 0x08000000, 0x16ffffff, 0xddffffff },
                           Case { 2, 0x55000000, 0x55000000, 0xddffffff, 0xddffffff } })
    {
        ruler.setColourMode (c.mode);
        const auto fills = ofKind (recordComponent (ruler), Kind::fillPath);
        ASSERT_EQ (fills.size(), 4u);

        for (const auto& [fill, left, right] : { std::tuple { &fills[0], c.shadowLeft, c.shadowRight },
                                                 std::tuple { &fills[1], c.tickLeft, c.tickRight } })
        {
            ASSERT_TRUE (fill->fill.isGradient());
            EXPECT_EQ (fill->fill.gradient->getColour (0).getARGB(), left) << c.mode;
            EXPECT_EQ (fill->fill.gradient->getColour (1).getARGB(), right) << c.mode;
            EXPECT_EQ (fill->fill.gradient->point1.x, 0.0f);
            EXPECT_EQ (fill->fill.gradient->point2.x, 70.0f);
        }
    }
}

TEST (RotaryRuler, AMarkerAtZeroOrBelowIsNotDrawn)
{
    RotaryRuler ruler;
    ruler.setSize (80, 80);
    ruler.setRange (0.2f, 0.8f);

    const auto arcArea = juce::Rectangle<float> (0, 0, 80, 80).expanded (0.5f);
    // A mark is half as wide again as a tick, with 0.6 of the tick width on each side of its
    // centre against 0.4; 0.046 is the tick width for a side of 80.
    const float halfWidth = 0.6f * 0.046f;

    // Two marks stand at the ends of the sweep in each case; of these values, only 0.5 adds a
    // third.
    for (const auto& [value, marks] : { std::pair { -1.0f, 2 }, { 0.0f, 2 }, { -0.3f, 2 }, { 0.5f, 3 } })
    {
        ruler.setMarkerValue (value);
        const auto fills = ofKind (recordComponent (ruler), Kind::fillPath);
        ASSERT_EQ (fills.size(), 4u);
        EXPECT_EQ (kzvtest::countSubPaths (fills[3].path), marks) << value;
        EXPECT_EQ (fills[3].colour().getARGB(), 0xddffffffu);
        EXPECT_EQ (fills[2].colour().getARGB(), 0x55000000u);

        if (marks == 3)
        {
            // Mapped from the range onto the sweep: 0.5 of 0.2..0.8 is the middle, straight up.
            juce::Path expected;

            // The marker's angle comes from (0.5 - 0.2) / (0.8 - 0.2) = 0.5, and -132 + 0.5 * 264
            // = 0.
            for (const float degrees : { -132.0f, 132.0f, 0.0f })
                expected.addPieSegment (arcArea, radians (degrees) - halfWidth, radians (degrees) + halfWidth, 0.88f);

            EXPECT_TRUE (kzvtest::samePath (expected, fills[3].path));
        }
    }

    // An empty range has no position for a marker.
    ruler.setRange (0.4f, 0.4f);
    // The value is above zero, so it is the empty range that drops the marker here; mapping it
    // would divide by 0.4 - 0.4.
    ruler.setMarkerValue (0.4f);
    EXPECT_EQ (kzvtest::countSubPaths (ofKind (recordComponent (ruler), Kind::fillPath)[3].path), 2);
}

TEST (RotaryRuler, TheRingIsTheSquareCentredInsetAndLimited)
{
    RotaryRuler ruler;
    ruler.setSize (100, 60);
    // The side is the smaller of 100 and 60, and x is (100 - 60) / 2 = 20 plus a quarter pixel.
    // The square rulers in the other tests start at 0 without that quarter.
    EXPECT_EQ (ruler.getArea(), juce::Rectangle<float> (20.25f, 0.0f, 60.0f, 60.0f));

    ruler.scale = 1.5f;
    ruler.insetFactor = 4.0f;
    ruler.resized();
    // The inset is scaled: 4 * 1.5 = 6 off each side leaves 48, and x becomes 20.25 + 6.
    EXPECT_EQ (ruler.getArea(), juce::Rectangle<float> (26.25f, 6.0f, 48.0f, 48.0f));

    ruler.insetFactor = 0.0f;
    ruler.maxSize = 50.0f;
    ruler.resized();
    // The limit is not scaled, as 50 * 1.5 = 75 would not limit a side of 60. The smaller ring is
    // centred across, at (100 - 50) / 2 + 0.25, but stays at the top.
    EXPECT_EQ (ruler.getArea(), juce::Rectangle<float> (25.25f, 0.0f, 50.0f, 50.0f));
}

TEST (RotaryRuler, TheBackgroundArcSitsInsideTheTicks)
{
    RotaryRuler ruler;
    ruler.setSize (80, 80);
    ruler.showBackgroundArc = true;

    const auto fills = ofKind (recordComponent (ruler), Kind::fillPath);
    ASSERT_EQ (fills.size(), 5u);

    juce::Path arc;
    // The arc reaches 5 degrees past the first and last ticks, 137 against 132, in a square of 80
    // - 2 * 7 = 66.
    arc.addPieSegment (juce::Rectangle<float> (0, 0, 80, 80).reduced (7.0f), radians (-137.0f), radians (137.0f),
                       0.79f);
    EXPECT_TRUE (kzvtest::samePath (arc, fills[4].path));
    EXPECT_EQ (fills[4].colour().getARGB(), 0x44000000u);
}
} // namespace
