/*
 * Draws ring markers into a recording context and compares the recorded paths, colours and
 * transforms with notches built here from the same pie segment formula. A marker is two fills in a
 * fixed order, the shadow and then the white notch, so the tests address them by index after
 * asserting that there are two.
 */
#include "gui/toolkit/DrawingHelpers.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kzvtest::RecordedDrawing;

std::vector<RecordedDrawing> drawMarker (int width, int height, float proportion, float shadowOffset)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    drawRingMarker (g, width, height, proportion, shadowOffset);
    return context.getDrawings();
}

juce::Path notch (juce::Rectangle<float> ring, double angle, float halfWidth)
{
    juce::Path path;
    path.addPieSegment (ring, (float) (angle - halfWidth), (float) (angle + halfWidth), 0.866f);
    return path;
}

// The width of the test segment the marker measures its ring with.
float testSegmentWidth (float side)
{
    // The width is the chord at the outer edge, about 0.0144 x side: 1.44 for a side of 100, 0.86
    // for 60 and 0.14 for 10. The limit of 1.2 therefore lies near a side of 83.
    juce::Path path;
    path.addPieSegment (0.0f, 0.0f, side, side, -0.0144f, 0.0144f, 0.866f);
    return path.getBounds().getWidth();
}

double angleOf (double proportion)
{
    // Maps 0 to -132 degrees, 0.5 to 0 (straight up) and 1 to 132 degrees, in radians; 0.75 gives
    // 66 degrees.
    return juce::MathConstants<double>::twoPi * (proportion * 264.0 - 132.0) / 360.0;
}

TEST (RingMarker, OnALargeRingTheNotchIsPointZeroFourEightEitherSide)
{
    ASSERT_GE (testSegmentWidth (100.0f), 1.2f);
    const auto drawings = drawMarker (100, 100, 0.75f, 1.5f);

    ASSERT_EQ (drawings.size(), 2u);
    const auto expected = notch ({ 0.0f, 0.0f, 100.0f, 100.0f }, angleOf (0.75), 0.048f);

    EXPECT_EQ (drawings[0].colour().getARGB(), 0x25000000u);
    EXPECT_TRUE (kzvtest::samePath (expected, drawings[0].path));
    // The shadow reuses the notch's path and is moved down by the transform alone, so both paths
    // must be equal.
    EXPECT_EQ (drawings[0].transform, juce::AffineTransform::translation (0.0f, 1.5f));

    EXPECT_EQ (drawings[1].colour().getARGB(), 0xffffffffu);
    EXPECT_TRUE (kzvtest::samePath (expected, drawings[1].path));
    EXPECT_TRUE (drawings[1].transform.isIdentity());
}

TEST (RingMarker, OnASmallRingTheNotchWidensByOnePointTwoOverTheTestWidth)
{
    for (const int side : { 10, 40, 60 })
    {
        const float bw = testSegmentWidth ((float) side);
        ASSERT_LT (bw, 1.2f);

        const auto drawings = drawMarker (side, side, 0.0f, 1.0f);
        ASSERT_EQ (drawings.size(), 2u);
        // For a side of 60 the factor is 1.2 / 0.864, about 1.39, and the half-width grows from
        // 0.048 to about 0.067.
        EXPECT_TRUE (kzvtest::samePath (
            notch ({ 0.0f, 0.0f, (float) side, (float) side }, angleOf (0.0), 0.048f * 1.2f / bw), drawings[1].path))
            << side;
    }
}

TEST (RingMarker, AWideComponentCentresTheRingATallOneKeepsItAtTheTop)
{
    const auto wide = drawMarker (121, 100, 0.5f, 1.0f);
    ASSERT_EQ (wide.size(), 2u);
    // The spare 21 pixels halve to 10.5, and the ring has to start on the whole pixel below, 10.
    EXPECT_TRUE (kzvtest::samePath (notch ({ 10.0f, 0.0f, 100.0f, 100.0f }, 0.0, 0.048f), wide[1].path));

    const auto tall = drawMarker (100, 130, 0.5f, 1.0f);
    ASSERT_EQ (tall.size(), 2u);
    EXPECT_TRUE (kzvtest::samePath (notch ({ 0.0f, 0.0f, 100.0f, 100.0f }, 0.0, 0.048f), tall[1].path));
}

TEST (RingMarker, ANonFiniteProportionDrawsAtTheStartAndAnEmptyRingNothing)
{
    const auto drawings = drawMarker (100, 100, std::numeric_limits<float>::quiet_NaN(), 1.0f);
    ASSERT_EQ (drawings.size(), 2u);
    EXPECT_TRUE (kzvtest::samePath (notch ({ 0.0f, 0.0f, 100.0f, 100.0f }, angleOf (0.0), 0.048f), drawings[1].path));

    EXPECT_TRUE (drawMarker (0, 50, 0.5f, 1.0f).empty());
}
} // namespace
