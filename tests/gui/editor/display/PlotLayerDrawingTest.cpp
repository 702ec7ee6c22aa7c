/*
 * Checks what PlotLayer draws by painting it into a context that records drawings, then comparing
 * paths and gradients with shapes worked out by hand. Most tests size a layer with prepare, hand
 * it points through setData, and call paintLayer before they read the line or fill paths. The
 * gradient tests need only a size, fades and colours, with neither data nor painting. Heights
 * follow from the default range of -12 to 12 dB: 0 dB lies at half the height, and each dB takes a
 * twenty-fourth of it.
 */
#include "gui/editor/display/PlotLayer.h"
#include "gui/toolkit/ColourAlpha.h"
#include "tests/support/GraphicsComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using kzvtest::RecordedDrawing;
using Kind = RecordedDrawing::Kind;

// Points at `count` frequencies from 10 Hz to 40 kHz with the given values.
struct Points
{
    // Needs at least two values, because the exponent divides by n - 1. With three values the
    // frequencies are 10, about 632 and 40000 Hz.
    Points (std::initializer_list<double> values)
    {
        const auto n = (int) values.size();
        int i = 0;

        for (const double v : values)
        {
            hz.push_back (10.0 * std::pow (4000.0, (double) i++ / (n - 1)));
            db.push_back (v);
        }
    }

    int count() const { return (int) hz.size(); }

    // Always of equal length, with hz ascending; tests pass their raw pointers to setData together
    // with count().
    std::vector<double> hz, db;
};

// Allows one step of difference in each channel, alpha included, for blends whose halfway value
// may round either way.
testing::AssertionResult closeColours (juce::Colour expected, juce::Colour actual)
{
    const int channels[][2] = { { expected.getAlpha(), actual.getAlpha() },
                                { expected.getRed(), actual.getRed() },
                                { expected.getGreen(), actual.getGreen() },
                                { expected.getBlue(), actual.getBlue() } };

    for (const auto& pair : channels)
        if (std::abs (pair[0] - pair[1]) > 1)
            return testing::AssertionFailure()
                   << "expected " << expected.toDisplayString (true) << ", got " << actual.toDisplayString (true);

    return testing::AssertionSuccess();
}

// Calls paint directly instead of going through the component's own drawing, so only what paint
// itself does is recorded.
std::vector<RecordedDrawing> paintLayer (PlotLayer& layer)
{
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    layer.paint (g);
    return context.getDrawings();
}

// Returns the layer so that setLine or setFill can be chained. With negation off, larger values
// stand higher up.
PlotLayer& prepare (PlotLayer& layer, int width, int height)
{
    layer.setNegated (false);
    layer.setBounds (0, 0, width, height);
    return layer;
}

juce::Path straight (float x1, float y1, float x2, float y2)
{
    juce::Path path;
    path.startNewSubPath (x1, y1);
    path.lineTo (x2, y2);
    return path;
}

// The first and last column of path part k of five over the width.
std::pair<int, int> partColumns (int k, int width, bool fill)
{
    const int w5 = width / 5;
    // Neighbouring parts share a column, so the drawn pieces join without a gap. At width 800 part
    // 0 covers columns 0 to 160 and part 1 covers 160 to 320; the last part ends at 798 for a line
    // but at 799 for a fill.
    const int end = k < 4 ? (k + 1) * w5 + 1 : (fill ? width : width - 1);
    return { k * w5, end - 1 };
}

TEST (PlotLayerDrawing, AStraightCurveIsFivePartsOfTwoPoints)
{
    PlotLayer layer;
    prepare (layer, 800, 200).setLine (2.0f, juce::Colours::white);
    const Points flat { 0.0, 0.0, 0.0, 0.0 };
    ASSERT_TRUE (layer.setData (flat.hz.data(), flat.db.data(), flat.count(), 0, false));

    const auto drawings = paintLayer (layer);
    // JUCE strokes a path by filling its outline, so each stroked part is recorded as a fillPath.
    const auto outlines = [&drawings] {
        std::vector<RecordedDrawing> list;
        for (const auto& d : drawings)
            if (d.kind == Kind::fillPath)
                list.push_back (d);
        return list;
    }();
    // No fill is switched on here, so these five are all from the line.
    ASSERT_EQ (outlines.size(), 5u);

    // Joint and end styles shape the outline, so they must match the ones the layer uses for the
    // comparison to hold.
    const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (int k = 0; k < 5; ++k)
    {
        const auto [first, last] = partColumns (k, 800, false);
        const auto centre = straight ((float) first, 100.0f, (float) last, 100.0f);
        // First the centre line as the layer keeps it, then, below, the stroked outline that
        // reached the context.
        EXPECT_TRUE (kzvtest::samePath (centre, layer.getLinePaths()[(size_t) k])) << k;

        juce::Path outline;
        stroke.createStrokedPath (outline, centre);
        EXPECT_TRUE (kzvtest::samePath (outline, outlines[(size_t) k].path)) << k;
    }
}

TEST (PlotLayerDrawing, PathPointsAreTheColumnsWhereTheCurveBends)
{
    PlotLayer layer;
    prepare (layer, 800, 240);
    // Flat, a rise, flat again: the flat runs need no points inside them.
    const Points shelf { 0.0, 0.0, 0.0, 6.0, 6.0, 6.0, 6.0 };
    // The rise runs from about 158 to 632 Hz, which is roughly columns 270 to 400. It therefore
    // lies in parts 1 and 2, and parts 0 and 4 are flat.
    ASSERT_TRUE (layer.setData (shelf.hz.data(), shelf.db.data(), shelf.count(), 0, false));
    paintLayer (layer);

    const auto& columns = layer.getColumns (0);

    for (int k = 0; k < 5; ++k)
    {
        const auto [first, last] = partColumns (k, 800, false);
        // Rebuilds the reduction rule independently: the first and last columns of a part stay,
        // and an inner one stays only where the step before it differs from the step after it.
        std::vector<int> expected { first };

        for (int c = first + 1; c <= last; ++c)
        {
            const float before = columns[(size_t) c - 1];
            const float after = c < last ? columns[(size_t) c + 1] : -200.0f;
            const float here = columns[(size_t) c];

            // Columns at 10, 12, 14 have equal steps and the middle one is dropped; 10, 12, 15
            // differ by 1 and it is kept.
            if (c == last || std::abs ((before - here) - (here - after)) > 0.0001f)
                expected.push_back (c);
        }

        std::vector<int> actual;
        juce::Path::Iterator i (layer.getLinePaths()[(size_t) k]);

        while (i.next())
        {
            actual.push_back ((int) i.x1);
            // Column positions are stored one pixel lower than they are drawn, so the path y is
            // the column value less 1. x is a whole column number and can be used as the index.
            EXPECT_FLOAT_EQ (i.y1, columns[(size_t) actual.back()] - 1.0f);
        }

        EXPECT_EQ (actual, expected) << k;
        // The flat parts reduce to their ends.
        if (k == 0 || k == 4)
        {
            // Part 0 spans 161 columns, so fewer than 40 points shows that the reduction really
            // happened.
            EXPECT_LT (actual.size(), 40u) << k;
        }
    }
}

TEST (PlotLayerDrawing, OneRowFillsDownToTheBottomAndTwoRowsBetweenThem)
{
    const Points zero { 0.0, 0.0, 0.0 };
    const Points six { 6.0, 6.0, 6.0 };

    PlotLayer one;
    prepare (one, 500, 240).setFill (true, juce::Colours::green);
    // At height 240, 0 dB draws at y = 120 and 6 dB at 120 - 6 * 10 = 60.
    ASSERT_TRUE (one.setData (zero.hz.data(), zero.db.data(), 3, 0, false));
    paintLayer (one);

    PlotLayer two;
    prepare (two, 500, 240).setFill (true, juce::Colours::green);
    // Row 0 is passed with true as a second row follows, and row 1 with false.
    ASSERT_TRUE (two.setData (zero.hz.data(), zero.db.data(), 3, 0, true));
    ASSERT_TRUE (two.setData (six.hz.data(), six.db.data(), 3, 1, false));
    paintLayer (two);

    for (int k = 0; k < 5; ++k)
    {
        // Asks for the fill's columns, so the last part runs from 400 to 499, the full width.
        const auto [first, last] = partColumns (k, 500, true);
        const auto x1 = (float) first, x2 = (float) last;

        juce::Path down;
        down.startNewSubPath (x1, 120.0f);
        down.lineTo (x2, 120.0f);
        down.lineTo (x2, 240.0f);
        down.lineTo (x1, 240.0f);
        down.closeSubPath();
        EXPECT_TRUE (kzvtest::samePath (down, one.getFillPaths()[(size_t) k])) << k;

        // Row 0 is followed from left to right and row 1 back from right to left, so the outline
        // does not cross itself.
        juce::Path between;
        between.startNewSubPath (x1, 120.0f);
        between.lineTo (x2, 120.0f);
        between.lineTo (x2, 60.0f);
        between.lineTo (x1, 60.0f);
        between.closeSubPath();
        EXPECT_TRUE (kzvtest::samePath (between, two.getFillPaths()[(size_t) k])) << k;
    }
}

TEST (PlotLayerDrawing, TheLineFollowsRowOneWhenAsked)
{
    const Points zero { 0.0, 0.0, 0.0 };
    const Points six { 6.0, 6.0, 6.0 };
    PlotLayer layer;
    prepare (layer, 500, 240);
    layer.lineFollowsRow1 = true;
    layer.setData (zero.hz.data(), zero.db.data(), 3, 0, true);
    layer.setData (six.hz.data(), six.db.data(), 3, 1, false);
    paintLayer (layer);
    // Row 0 would give a line at y = 120; 60 is the height of row 1's 6 dB. Part 0 of 500 columns
    // spans 0 to 100.
    EXPECT_TRUE (kzvtest::samePath (straight (0.0f, 60.0f, 100.0f, 60.0f), layer.getLinePaths()[0]));
}

TEST (PlotLayerDrawing, TheLineFadesOverTheFillFades)
{
    PlotLayer layer;
    prepare (layer, 1000, 100).setLine (2.0f, juce::Colour (0xff204080));
    // The order is left fade, right fade, left margin, right margin. The right side counts back
    // from the width: 1000 - 40 = 960 and 960 - 50 = 910.
    layer.setFillFades (100, 50, 20, 40);
    const auto gradient = layer.makeLineGradient();

    // The line's gradient spans the whole layer, margins included, so a probe position is simply x
    // / 1000.
    EXPECT_EQ (gradient.point1, juce::Point<float> (0.0f, 0.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (1000.0f, 0.0f));

    struct Probe
    {
        double position;
        juce::uint8 alpha;
    };

    // Clear outside the margins, rising over 20..120, full to 910, falling to 960.
    const Probe probes[] = { { 0.0, 0 },   { 0.01, 0 },   { 0.02, 0 },    { 0.07, 127 }, { 0.12, 255 },
                             { 0.5, 255 }, { 0.91, 255 }, { 0.935, 127 }, { 0.96, 0 },   { 0.99, 0 } };

    for (const auto& probe : probes)
    {
        const auto colour = gradient.getColourAtPosition (probe.position);
        // The probes at 0.07 and 0.935 lie halfway along each fade, where half of 255 may round
        // either way.
        EXPECT_NEAR ((int) colour.getAlpha(), (int) probe.alpha, 1) << probe.position;

        if (probe.alpha > 0)
        {
            // Setting alpha back to full leaves only the hue to compare: the fade must change
            // opacity and not the colour. Fully clear probes have nothing to show and are passed
            // over.
            EXPECT_EQ (colour.withAlpha ((juce::uint8) 255), juce::Colour (0xff204080)) << probe.position;
        }
    }
}

TEST (PlotLayerDrawing, TheHighlightBandFadesInAndBackToTheLine)
{
    PlotLayer layer;
    prepare (layer, 1000, 100).setLine (2.0f, juce::Colour (0xff102030));
    layer.setFillFades (50, 50, 0, 0);
    // The band starts after the left margin at 300 and is full from 400. On the right it is full
    // up to 1000 - 400 - 100 = 500 and gone at 600.
    layer.setHighlight (true, juce::Colour (0xffffeebb), 100, 100, 300, 400, false, false);
    const auto gradient = layer.makeLineGradient();

    const auto line = juce::Colour (0xff102030);
    const auto band = juce::Colour (0xffffeebb);
    EXPECT_EQ (gradient.getColourAtPosition (0.25), line);
    EXPECT_EQ (gradient.getColourAtPosition (0.3), line);
    EXPECT_EQ (gradient.getColourAtPosition (0.4), band);
    EXPECT_EQ (gradient.getColourAtPosition (0.45), band);
    EXPECT_EQ (gradient.getColourAtPosition (0.5), band);
    EXPECT_EQ (gradient.getColourAtPosition (0.6), line);
    EXPECT_EQ (gradient.getColourAtPosition (0.7), line);
    // Halfway through each fade of the band, the colour is an even mix of the line and band
    // colours.
    EXPECT_TRUE (closeColours (line.interpolatedWith (band, 0.5f), gradient.getColourAtPosition (0.35)));
    EXPECT_TRUE (closeColours (band.interpolatedWith (line, 0.5f), gradient.getColourAtPosition (0.55)));

    // Still faded at the ends.
    EXPECT_EQ (gradient.getColourAtPosition (0.0).getAlpha(), 0);
    // The highlight adds its stops to those of the line's fades and does not replace them.
    EXPECT_EQ (gradient.getColourAtPosition (1.0).getAlpha(), 0);
}

TEST (PlotLayerDrawing, TheFillFadesBetweenItsMargins)
{
    PlotLayer layer;
    prepare (layer, 1000, 100).setFill (true, juce::Colour (0x44fed723));
    layer.setFillFades (100, 100, 50, 50);
    const auto gradient = layer.makeFillGradient();

    // Unlike the line's gradient, this one starts and ends at the margins, 50 and 1000 - 50 = 950.
    EXPECT_EQ (gradient.point1, juce::Point<float> (50.0f, 0.0f));
    EXPECT_EQ (gradient.point2, juce::Point<float> (950.0f, 0.0f));
    EXPECT_EQ (gradient.getNumColours(), 4);
    // The clear ends keep the fill's red, green and blue and drop only the alpha, so the fade does
    // not pass through another hue.
    EXPECT_EQ (gradient.getColour (0), juce::Colour (0x00fed723));
    // Margin plus fade over the full width: (50 + 100) / 1000 = 0.15, mirrored on the right as
    // 0.85.
    EXPECT_DOUBLE_EQ (gradient.getColourPosition (1), 0.15);
    EXPECT_EQ (gradient.getColour (1), juce::Colour (0x44fed723));
    EXPECT_DOUBLE_EQ (gradient.getColourPosition (2), 0.85);
    EXPECT_EQ (gradient.getColour (3), juce::Colour (0x00fed723));
}

TEST (PlotLayerDrawing, DashedLinesAreCutIntoDashes)
{
    PlotLayer layer;
    prepare (layer, 600, 100).setLine (2.0f, juce::Colour (0x66999999));
    layer.setDashed();
    const Points flat { 0.0, 0.0 };
    layer.setData (flat.hz.data(), flat.db.data(), 2, 0, false);

    const auto fills = [&layer] {
        std::vector<RecordedDrawing> list;
        for (const auto& d : paintLayer (layer))
            if (d.kind == Kind::fillPath)
                list.push_back (d);
        return list;
    }();
    // Dashing does not add drawings: each part is still one fillPath, which holds its dashes as
    // separate sub-paths.
    ASSERT_EQ (fills.size(), 5u);
    // 120 pixels of 2-pixel dashes with 2-pixel gaps.
    EXPECT_NEAR (kzvtest::countSubPaths (fills[0].path), 30, 1);
}

TEST (PlotLayerDrawing, ALineThicknessThatIsNoNumberIsIgnored)
{
    PlotLayer layer;
    prepare (layer, 300, 100).setLine (3.0f, juce::Colours::white);
    layer.setDashed();

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f })
    {
        // The whole call is refused, not just the thickness: the red passed with it is not taken
        // over either.
        layer.setLine (bad, juce::Colours::red);
        EXPECT_EQ (layer.getLineThickness(), 3.0f);
        EXPECT_EQ (layer.getLineColour(), juce::Colours::white);
    }

    // A dashed line of no thickness draws nothing, and ends.
    layer.setLine (0.0f, juce::Colours::white);
    const Points flat { 0.0, 0.0 };
    layer.setData (flat.hz.data(), flat.db.data(), 2, 0, false);

    // Zero, unlike the three values above, is an accepted thickness. Drawings may still be
    // recorded, but their paths are empty.
    for (const auto& d : paintLayer (layer))
        EXPECT_TRUE (d.path.isEmpty());
}

TEST (PlotLayerDrawing, NothingIsDrawnWithoutDataOrWhileHidden)
{
    PlotLayer layer;
    prepare (layer, 300, 100);
    // Given a size but no data, the layer records no drawing at all.
    EXPECT_TRUE (paintLayer (layer).empty());

    const Points flat { 0.0, 0.0 };
    layer.setData (flat.hz.data(), flat.db.data(), 2, 0, false);
    EXPECT_FALSE (paintLayer (layer).empty());

    // paintLayer bypasses the component's own visibility check, so it is paint itself that must
    // draw nothing here.
    layer.setVisible (false);
    EXPECT_TRUE (paintLayer (layer).empty());
}

TEST (PlotLayerDrawing, NoRefusedValueReachesAPath)
{
    const Points good { -3.0, 2.0, 5.0, 1.0 };
    // One NaN among four values is enough to have the whole call refused; the good curve stays in
    // place.
    Points bad = good;
    bad.db[2] = std::numeric_limits<double>::quiet_NaN();

    PlotLayer layer;
    prepare (layer, 733, 276).setFill (true, juce::Colours::green);
    layer.setData (good.hz.data(), good.db.data(), good.count(), 0, false);
    EXPECT_FALSE (layer.setData (bad.hz.data(), bad.db.data(), bad.count(), 0, false));
    const double oneHz[] = { 1000.0 };
    const double oneDb[] = { 7.0 };
    // A single point is accepted, and its row is drawn at 0 dB. The fill then lies between a real
    // curve and this flat row, so both rows feed the paths checked below.
    EXPECT_TRUE (layer.setData (oneHz, oneDb, 1, 1, false));

    int coordinates = 0;

    for (const auto& d : paintLayer (layer))
    {
        juce::Path::Iterator i (d.path);

        while (i.next())
        {
            ASSERT_TRUE (std::isfinite (i.x1) && std::isfinite (i.y1));
            ++coordinates;
        }
    }

    // Without this count the loop above would pass even if nothing had been painted.
    EXPECT_GT (coordinates, 0);
}
} // namespace
