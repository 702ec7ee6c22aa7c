/*
 * Draws rotary knobs into a recording context and compares what was recorded with shapes
 * calculated here. KnobGeometry works out the expected measures, drawKnob makes the drawing and
 * sorts its fills into grooves, pointer and star layers, and the tests compare the two, mostly
 * with samePath. The sorting goes by colour and transform, while other tests address fills and
 * images by their place in the drawing order, so a change to either in drawRotaryKnob shows up
 * here. Parameterised cases cover the size classes and the pointer angles.
 */
#include "BinaryData.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

constexpr float pi = juce::MathConstants<float>::pi;

float degrees (float d)
{
    return d * pi / 180.0f;
}

// The knob's geometry by the design's closed forms, for a rectangle at (x, y).
struct KnobGeometry
{
    // The knob fits the shorter side l, less a margin of s + l / 13.2 at each edge. For 66 x 66 at
    // scale 1 the margin is 1 + 5, so D = 54 and L = T = 6. Only a wide rectangle moves the knob,
    // by half the spare width cut to whole pixels; a tall one leaves it at the top. D stops at 0
    // for rectangles smaller than their margins.
    KnobGeometry (int x, int y, int width, int height, float scale) : s (scale)
    {
        const int l = std::min (width, height);
        const int base = width > height ? x + (int) (((float) (width - height) + 0.5f) * 0.5f) : x;
        const float e = (float) l / 13.2f;
        D = std::max (std::max ((float) l - 2.0f * s, 0.0f) - 2.0f * e, 0.0f);
        L = (float) base + s + e;
        T = (float) y + s + e;
    }

    // The circle that grooves and pointer are cut from, 1.5 scaled pixels inside the body: for D =
    // 54 at scale 1 it starts at 7.5 and is 51 across.
    juce::Rectangle<float> rim() const { return { L + 1.5f * s, T + 1.5f * s, D - 3.0f * s, D - 3.0f * s }; }
    juce::Point<float> centre() const { return { L + D * 0.5f, T + D * 0.5f }; }

    float s, D, L, T;
};

// The pointers aim at elements of this object's own fills. Returning or moving the struct keeps
// them valid because the vector's storage goes along, but a copy would still point into the
// original, and adding to fills afterwards could leave them dangling.
struct KnobDrawing
{
    std::vector<RecordedDrawing> fills;
    const RecordedDrawing* grooves = nullptr;
    const RecordedDrawing* pointer = nullptr;
    std::vector<const RecordedDrawing*> stars;
    std::vector<RecordedDrawing> images;
};

KnobDrawing drawKnob (juce::Slider& slider, int x, int y, int width, int height, float scale)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    drawRotaryKnob (g, x, y, width, height, slider, scale);
    // Every state the drawing code saves must be restored, or its clip and transform would leak
    // into whatever is drawn next.
    EXPECT_EQ (context.getSavedStateDepth(), 0);

    KnobDrawing knob;
    knob.fills = context.getDrawings (Kind::fillPath);
    knob.images = context.getDrawings (Kind::drawImage);

    // Must loop by reference, since the addresses of the elements are kept. If several fills match
    // as grooves or pointer, the last one wins; if none does, the pointer stays null, which the
    // tests assert against before use.
    for (const auto& fill : knob.fills)
    {
        if (fill.fill.isGradient() && fill.fill.gradient->getColour (0) == juce::Colour (0x84000000))
            knob.grooves = &fill;
        else if (fill.fill.isColour() && fill.colour() == juce::Colours::white && fill.transform.isIdentity())
            knob.pointer = &fill;
        else if (! fill.transform.isIdentity())
            knob.stars.push_back (&fill);
    }

    return knob;
}

juce::Path pie (juce::Rectangle<float> box, float from, float to, float inner)
{
    juce::Path path;
    path.addPieSegment (box, from, to, inner);
    return path;
}

juce::Path star (int points, float inner, float outer)
{
    juce::Path path;
    // Built around the origin, because the knob's layers carry their position and rotation in the
    // transform, not in the path.
    path.addStar ({}, points, inner, outer, 0.0f);
    return path;
}

// Compares element by element with an absolute tolerance of 0.001 and reports the first pair that
// differs, which a plain equality check on rounded floats could not do usefully.
testing::AssertionResult nearTransform (const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    const float as[] = { a.mat00, a.mat01, a.mat02, a.mat10, a.mat11, a.mat12 };
    const float bs[] = { b.mat00, b.mat01, b.mat02, b.mat10, b.mat11, b.mat12 };

    for (int i = 0; i < 6; ++i)
        if (std::abs (as[i] - bs[i]) > 1.0e-3f)
            return testing::AssertionFailure() << "element " << i << ": " << as[i] << " against " << bs[i];

    return testing::AssertionSuccess();
}

struct ClassCase
{
    int width;
    float scale;
    int grooves;
    int starPoints;
    float pointerHalfWidth;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as ClassCase.
void PrintTo (const ClassCase& c, std::ostream* os)
{
    *os << c.width << " pixels wide at " << c.scale;
}

class RotaryKnobClasses : public testing::TestWithParam<ClassCase>
{};

TEST_P (RotaryKnobClasses, GroovesStarAndPointerFollowTheSizeClass)
{
    const auto c = GetParam();
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25);
    // The pointer angle for the value 0.25: 66 - 132 = -66 degrees, in radians.
    const float u = 2.0f * pi * (0.25f * 264.0f - 132.0f) / 360.0f;

    const auto knob = drawKnob (slider, 0, 0, c.width, c.width, c.scale);
    const KnobGeometry geometry (0, 0, c.width, c.width, c.scale);

    ASSERT_NE (knob.grooves, nullptr);
    EXPECT_EQ (kzvtest::countSubPaths (knob.grooves->path), c.grooves);

    juce::Path grooves;
    const float pitch = 2.0f * pi / (float) c.grooves;

    // Each groove fills the part from 0.24 to 0.6 of its pitch, counted from the pointer angle.
    // With 43 grooves the pitch is 8.37 degrees, so the first runs from 2.0 to 5.0 degrees past
    // the pointer, and the last ends 3.3 degrees before it.
    for (int i = 0; i < c.grooves; ++i)
        grooves.addPieSegment (geometry.rim(), u + ((float) i + 0.24f) * pitch, u + ((float) i + 0.6f) * pitch, 0.4f);

    EXPECT_TRUE (kzvtest::samePath (grooves, knob.grooves->path, 1.0e-3f));

    ASSERT_NE (knob.pointer, nullptr);
    EXPECT_TRUE (kzvtest::samePath (pie (geometry.rim(), u - c.pointerHalfWidth, u + c.pointerHalfWidth, 0.4f),
                                    knob.pointer->path, 1.0e-3f));

    // Two shadows and five layers of the same star count; each turns with the value.
    ASSERT_EQ (knob.stars.size(), 7u);
    // The first two stars are the shadows, so index 2 is the first of the five layers; its radii
    // are fractions of the body's radius.
    const float R = geometry.D * 0.5f;
    EXPECT_TRUE (kzvtest::samePath (star (c.starPoints, 0.605f * R, 0.64f * R), knob.stars[2]->path));

    for (const auto* layer : knob.stars)
        EXPECT_EQ (kzvtest::countSubPaths (layer->path), 1);

    // The star is turned about the origin first and then moved to the knob's centre. The shadow
    // offsets come after the rotation, so the shadows stay at the lower right whatever the value;
    // added before it, they would swing round with the knob.
    const auto turn = juce::AffineTransform::rotation (u).translated (geometry.centre());
    const float s = c.scale;
    EXPECT_TRUE (nearTransform (knob.stars[0]->transform, turn.translated (s, s)));
    EXPECT_TRUE (nearTransform (knob.stars[1]->transform, turn.translated (3.0f * s, 3.0f * s)));

    for (size_t i = 2; i < knob.stars.size(); ++i)
        EXPECT_TRUE (nearTransform (knob.stars[i]->transform, turn)) << i;
}

// The steps lie at 67, 77 and 88 pixels. The star points don't grow steadily with size: 13, 17,
// 21, then 17 again.
INSTANTIATE_TEST_SUITE_P (AtScaleOne, RotaryKnobClasses,
                          testing::Values (ClassCase { 66, 1.0f, 43, 13, 0.042f },
                                           ClassCase { 67, 1.0f, 63, 17, 0.028f },
                                           ClassCase { 77, 1.0f, 71, 21, 0.028f },
                                           ClassCase { 88, 1.0f, 83, 17, 0.028f },
                                           ClassCase { 120, 1.0f, 83, 17, 0.028f }));

INSTANTIATE_TEST_SUITE_P (
    AtScaleOneAndAHalf, RotaryKnobClasses,
    testing::Values (ClassCase { 100, 1.5f, 43, 13, 0.042f }, ClassCase { 101, 1.5f, 63, 17, 0.028f },
                     ClassCase { 115, 1.5f, 63, 17, 0.028f }, ClassCase { 116, 1.5f, 71, 21, 0.028f },
                     ClassCase { 131, 1.5f, 71, 21, 0.028f }, ClassCase { 132, 1.5f, 83, 17, 0.028f }));

struct AngleCase
{
    double minimum;
    double maximum;
    double value;
    double skewMidpoint; // 0: no skew
    float expectedDegrees;
};

// The case's name in the test's name: the default printout would show the padding's bytes.
void PrintTo (const AngleCase& c, std::ostream* os)
{
    *os << c.value << " in [" << c.minimum << ", " << c.maximum << "], skew midpoint " << c.skewMidpoint;
}

class RotaryKnobAngles : public testing::TestWithParam<AngleCase>
{};

TEST_P (RotaryKnobAngles, ThePointerSweepsTwoHundredSixtyFourDegreesLinearly)
{
    const auto c = GetParam();
    juce::Slider slider;
    slider.setRange (c.minimum, c.maximum);

    // The skew is worked out from the slider's current range, so the range has to be set first.
    if (c.skewMidpoint > 0.0)
        slider.setSkewFactorFromMidPoint (c.skewMidpoint);

    // Comes after setRange because a slider limits its value to the range it has at that moment.
    slider.setValue (c.value, juce::dontSendNotification);

    // Different x and y offsets, so that swapping or dropping either of them moves the pointer
    // away from the expected path.
    const auto knob = drawKnob (slider, 3, 4, 70, 70, 1.0f);
    const KnobGeometry geometry (3, 4, 70, 70, 1.0f);
    const float u = degrees (c.expectedDegrees);

    ASSERT_NE (knob.pointer, nullptr);
    EXPECT_TRUE (kzvtest::samePath (pie (geometry.rim(), u - 0.028f, u + 0.028f, 0.4f), knob.pointer->path, 2.0e-3f));
}

// For 10010 in 20 to 20000 the linear position is 9990 / 19980 = 0.5, hence 0 degrees, although
// the slider's own midpoint is 1000.
INSTANTIATE_TEST_SUITE_P (
    Values, RotaryKnobAngles,
    testing::Values (AngleCase { 0.0, 10.0, 0.0, 0.0, -132.0f }, AngleCase { 0.0, 10.0, 10.0, 0.0, 132.0f },
                     AngleCase { 0.0, 10.0, 5.0, 0.0, 0.0f }, AngleCase { -24.0, 24.0, -24.0, 0.0, -132.0f },
                     AngleCase { 20.0, 20000.0, 10010.0, 1000.0, 0.0f }, // skew ignored
                     AngleCase { 20.0, 20000.0, 20000.0, 1000.0, 132.0f }, AngleCase { 0.0, 1.0, 0.75, 0.0, 66.0f }));

TEST (RotaryKnob, AnEmptyOrNonFiniteRangeDrawsTheMinimum)
{
    const float u = degrees (-132.0f);
    const KnobGeometry geometry (0, 0, 70, 70, 1.0f);
    const auto atMinimum = pie (geometry.rim(), u - 0.028f, u + 0.028f, 0.4f);

    // Dividing value minus minimum by the length of this range would give 0 / 0, so both sliders
    // lead to a proportion that is not a number.
    juce::Slider empty;
    empty.setRange (5.0, 5.0);
    empty.setValue (5.0, juce::dontSendNotification);

    juce::Slider notANumber;
    notANumber.setRange (0.0, 1.0);
    notANumber.setValue (std::numeric_limits<double>::quiet_NaN(), juce::dontSendNotification);

    for (auto* slider : { &empty, &notANumber })
    {
        const auto knob = drawKnob (*slider, 0, 0, 70, 70, 1.0f);
        ASSERT_NE (knob.pointer, nullptr);
        EXPECT_TRUE (kzvtest::samePath (atMinimum, knob.pointer->path, 2.0e-3f));

        // The pointer alone isn't enough: grooves and other shapes are built from the same angle,
        // and one bad coordinate would spoil their bounds.
        for (const auto& fill : knob.fills)
            EXPECT_TRUE (fill.path.getBounds().isFinite()) << kzvtest::describe (fill);
    }
}

TEST (RotaryKnob, AWideRectangleCentresTheKnobAndATallOneKeepsItAtTheTop)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);

    const auto wide = drawKnob (slider, 10, 5, 100, 60, 1.0f);
    const KnobGeometry wideGeometry (10, 5, 100, 60, 1.0f);
    // The 40 spare pixels put the knob 20 to the right of x = 10; the rest is the margin for a
    // side of 60.
    EXPECT_FLOAT_EQ (wideGeometry.L, 10.0f + 20.0f + 1.0f + 60.0f / 13.2f);
    EXPECT_FLOAT_EQ (wideGeometry.T, 5.0f + 1.0f + 60.0f / 13.2f);

    const auto tall = drawKnob (slider, 0, 0, 60, 100, 1.0f);
    const KnobGeometry tallGeometry (0, 0, 60, 100, 1.0f);
    EXPECT_FLOAT_EQ (tallGeometry.L, 1.0f + 60.0f / 13.2f);
    EXPECT_FLOAT_EQ (tallGeometry.T, 1.0f + 60.0f / 13.2f);

    // The drawings are passed by address because an initializer list copies its elements.
    for (const auto& [knob, geometry] : { std::pair { &wide, wideGeometry }, std::pair { &tall, tallGeometry } })
    {
        ASSERT_GE (knob->fills.size(), 5u);
        juce::Path body;
        body.addEllipse (geometry.L, geometry.T, geometry.D, geometry.D);
        // Fills 0 to 3 are the shadows, so the body's ellipse is the fifth fill.
        EXPECT_TRUE (kzvtest::samePath (body, knob->fills[4].path));
    }
}

TEST (RotaryKnob, DrawsShadowsThenTheBodyInTheDesignsColours)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    const auto knob = drawKnob (slider, 0, 0, 80, 80, 1.25f);
    const KnobGeometry g (0, 0, 80, 80, 1.25f);
    const float s = 1.25f;

    ASSERT_GE (knob.fills.size(), 7u);
    // In drawing order, relative to the body: one scaled pixel larger all round, then three
    // smaller or shifted ellipses towards the lower right. Their right edges lie at s, s, 3s and s
    // beyond the body.
    const juce::Rectangle<float> shadows[] = { { g.L - s, g.T - s, g.D + 2 * s, g.D + 2 * s },
                                               { g.L + 3 * s, g.T + 3 * s, g.D - 2 * s, g.D - 2 * s },
                                               { g.L + s, g.T + s, g.D + 2 * s, g.D + 2 * s },
                                               { g.L + s, g.T + s, g.D, g.D } };
    const juce::uint32 shadowColours[] = { 0x10000000, 0x25000000, 0x25000000, 0x25000000 };

    for (int i = 0; i < 4; ++i)
    {
        juce::Path ellipse;
        ellipse.addEllipse (shadows[i]);
        EXPECT_TRUE (kzvtest::samePath (ellipse, knob.fills[(size_t) i].path)) << i;
        EXPECT_EQ (knob.fills[(size_t) i].colour().getARGB(), shadowColours[i]) << i;
    }

    const auto& body = knob.fills[6];
    ASSERT_TRUE (body.fill.isGradient());
    const auto& gradient = *body.fill.gradient;
    // Asserted before the stops are read by index. The first two share a colour, so the first half
    // of the gradient is flat and the change happens between 0.5 and the end.
    ASSERT_EQ (gradient.getNumColours(), 4);
    EXPECT_EQ (gradient.getColour (0).getARGB(), 0xff262626u);
    EXPECT_EQ (gradient.getColour (1).getARGB(), 0xff262626u);
    EXPECT_DOUBLE_EQ (gradient.getColourPosition (1), 0.5);
    EXPECT_EQ (gradient.getColour (2).getARGB(), 0xff060606u);
    EXPECT_EQ (gradient.getColour (3).getARGB(), 0xff7e7e7eu);
    EXPECT_EQ (gradient.point2, juce::Point<float> (g.L + g.D, g.T + g.D));
}

TEST (RotaryKnob, TheHighlightAndGrainComeFromTheirTextures)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0);
    const float s = 1.0f;
    const auto knob = drawKnob (slider, 0, 0, 66, 66, s);
    const KnobGeometry g (0, 0, 66, 66, s);
    // The highlight covers the middle of the body: with D = 54, k2 is about 14.44 on each side and
    // C about 25.11.
    const float k2 = 0.26746574f * g.D;
    const float C = g.D - 2.0f * k2;

    ASSERT_EQ (knob.images.size(), 2u);

    const auto highlight =
        getEmbeddedImage (BinaryData::Knob_Metallic_Highlight_png, BinaryData::Knob_Metallic_Highlight_pngSize);
    // Takes the centre of the 200 pixel texture: (200 - 25.11) / 2 is cut to 87, and the cut-out
    // is 25 x 25.
    const int source = (int) ((200.0f - C) * 0.5f);
    EXPECT_EQ (kzvtest::sourceRectangleIn (knob.images[0].image, highlight),
               juce::Rectangle<int> (source, source, (int) C, (int) C));
    // The cut-out is stretched to 31 x 31 at (17, 17), about three scaled pixels beyond the clip
    // on each side, so that rounding to whole pixels leaves no uncovered edge.
    const int side = (int) (C + 6.0f * s);
    EXPECT_EQ (kzvtest::destinationOf (knob.images[0]),
               juce::Rectangle<int> ((int) (g.L + k2 - 3.0f * s), (int) (g.T + k2 - 3.0f * s), side, side).toFloat());
    ASSERT_EQ (knob.images[0].clipPaths.size(), 1u);
    EXPECT_EQ (knob.images[0].clipPaths[0].getBounds(), juce::Rectangle<float> (g.L + k2, g.T + k2, C, C));

    const auto noise = getEmbeddedImage (BinaryData::Knob_Noise_png, BinaryData::Knob_Noise_pngSize);
    // 64 here, ten scaled pixels more than the body. Turned about the centre at 33, the square
    // from 0 to 64 reaches at least 31 in each direction and so covers the body's radius of 27 at
    // any angle.
    const int n = (int) (10.0f * s + g.D);
    EXPECT_EQ (kzvtest::sourceRectangleIn (knob.images[1].image, noise), juce::Rectangle<int> (0, 0, n, n));
    // Opacity may be held in 8 bits, so one step of 1 / 255 is allowed.
    EXPECT_NEAR (knob.images[1].opacity(), 0.14f, 1.0f / 255.0f);
    const auto turn = juce::AffineTransform::rotation (degrees (132.0f), g.centre().x, g.centre().y);
    EXPECT_NEAR (knob.images[1].transform.mat00, turn.mat00, 1.0e-5f);
    EXPECT_NEAR (knob.images[1].transform.mat02, turn.mat02, 1.0e-3f);
    EXPECT_NEAR (knob.images[1].transform.mat12, turn.mat12, 1.0e-3f);
    ASSERT_EQ (knob.images[1].clipPaths.size(), 1u);
    EXPECT_EQ (knob.images[1].clipPaths[0].getBounds(), juce::Rectangle<float> (g.L, g.T, g.D, g.D));
}

TEST (RotaryKnob, AKnobWithNoBodyDrawsOnlyItsShadows)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    drawRotaryKnob (g, 0, 0, 2, 2, 0, slider, 1.0f);

    const auto& drawings = context.getDrawings();
    // With a side of 2 at scale 1 the margins use up everything and D is 0. Of the four shadows,
    // those of diameter D + 2s are still 2 across, while D - 2s and D leave nothing to fill.
    ASSERT_EQ (drawings.size(), 2u);

    for (const auto& drawing : drawings)
    {
        EXPECT_EQ (drawing.kind, Kind::fillPath);
        EXPECT_TRUE (drawing.colour() == juce::Colour (0x10000000) || drawing.colour() == juce::Colour (0x25000000));
    }
}
} // namespace
