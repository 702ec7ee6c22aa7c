/*
 * Checks how PlotLayer turns frequency and value points into one vertical position per pixel
 * column, which input it refuses, and which areas it repaints. Expected positions come from
 * straight lines in log frequency, because the spline reproduces those exactly and LineData,
 * columnLog and positionOf can then give the answer in closed form. Repaint tests first load data,
 * then install a recorder, and only then make the change under test, so that earlier repaints are
 * not counted. The last test covers Plot, which stacks layers at its own size.
 */
#include "gui/editor/display/PlotLayer.h"
#include "gui/editor/display/MonotoneSpline.h"
#include "gui/editor/display/Plot.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A layer as the display configures one: centred, not negated, -12..12 dB over 9..44000 Hz.
struct LayerFixture
{
    // The value and frequency ranges are left at their defaults, which positionOf and columnLog
    // take for granted.
    LayerFixture (int width, int height)
    {
        layer.setNegated (false);
        layer.setBounds (0, 0, width, height);
    }

    // Replaces the cached image with a recorder of repaint areas.
    kzvtest::RepaintRecorder& recordRepaints()
    {
        // The component takes ownership of its cached image, so the raw pointer must not be
        // deleted here and is valid only as long as the layer keeps that image.
        recorder = new kzvtest::RepaintRecorder();
        layer.setCachedComponentImage (recorder);
        // Installing an image makes the component repaint itself; the reset drops that entry so a
        // test starts from an empty record.
        recorder->reset();
        return *recorder;
    }

    PlotLayer layer;
    // Null until recordRepaints is called, and owned by the layer afterwards.
    kzvtest::RepaintRecorder* recorder = nullptr;
};

// n frequencies spaced evenly in log from `from` to `to`, and values of a straight line in
// ln f: value = slope * (ln f - ln 1000) + offset.
struct LineData
{
    // n must be at least 2, since the exponent divides by n - 1. The slope is in dB per unit of
    // natural log, and the offset is the value at 1000 Hz.
    LineData (int n, double from, double to, double lineSlope, double lineOffset)
        : slope (lineSlope), offset (lineOffset)
    {
        for (int i = 0; i < n; ++i)
        {
            hz.push_back (from * std::pow (to / from, (double) i / (n - 1)));
            // Reads the frequency pushed just before, so the two pushes must stay in this order.
            db.push_back (valueAt (std::log (hz.back())));
        }
    }

    // Defined for any frequency, including those outside the points, where the spline's end pieces
    // go on along the same line.
    double valueAt (double lnHz) const { return slope * (lnHz - std::log (1000.0)) + offset; }

    std::vector<double> hz, db;
    double slope, offset;
};

// The column position of a value on a centred, not negated layer of -12..12 dB.
float positionOf (double value, int height)
{
    // Smaller positions are higher up. At height 100, 6 dB gives 50 - 25 + 1 = 26 and 0 dB gives
    // 51. The added 1 belongs to the stored column position and is taken off again when the path
    // is drawn.
    return (float) (height / 2.0 - value * height / 24.0 + 1.0);
}

double columnLog (int j, int width)
{
    // The axis divides by the width and not by width - 1, so column 0 is 9 Hz and the last column
    // stops just short of 44000 Hz. The logs are taken in float, as the limits are floats.
    return std::log (9.0f) + j * ((double) std::log (44000.0f) - (double) std::log (9.0f)) / width;
}

TEST (PlotLayer, ColumnsFollowTheCurveAcrossTheWholeAxis)
{
    LayerFixture f (733, 276);
    // A straight line in ln f is its own monotone spline, beyond its ends too.
    const LineData line (512, 10.0, 40000.0, 2.0, 1.0);
    // The points cover 10 to 40000 Hz but the axis runs from 9 to 44000, so about nine columns on
    // the left and eight on the right come from the extended end pieces.
    ASSERT_TRUE (f.layer.setData (line.hz.data(), line.db.data(), 512, 0, false));

    const auto& columns = f.layer.getColumns (0);
    ASSERT_EQ (columns.size(), 733u);

    for (int j = 0; j < 733; ++j)
        EXPECT_NEAR (columns[(size_t) j], positionOf (line.valueAt (columnLog (j, 733)), 276), 2.0e-3f) << j;

    EXPECT_TRUE (f.layer.hasData());
    EXPECT_TRUE (f.layer.isVisible());
}

TEST (PlotLayer, TheSecondRowUsesItsOwnPoints)
{
    LayerFixture f (600, 200);
    // The rows differ in count, frequencies and slope, so taking either row's points or logarithms
    // for the other would show up at once.
    const LineData row0 (3, 20.0, 20000.0, 1.0, 0.0);
    const LineData row1 (7, 9.5, 43000.0, -1.5, 2.0);
    ASSERT_TRUE (f.layer.setData (row0.hz.data(), row0.db.data(), 3, 0, true));
    ASSERT_TRUE (f.layer.setData (row1.hz.data(), row1.db.data(), 7, 1, false));
    EXPECT_TRUE (f.layer.hasTwoRows());

    for (int j = 0; j < 600; ++j)
    {
        EXPECT_NEAR (f.layer.getColumns (0)[(size_t) j], positionOf (row0.valueAt (columnLog (j, 600)), 200), 2.0e-3f);
        EXPECT_NEAR (f.layer.getColumns (1)[(size_t) j], positionOf (row1.valueAt (columnLog (j, 600)), 200), 2.0e-3f);
    }
}

TEST (PlotLayer, RefusedDataLeavesTheOldCurve)
{
    const LineData good (16, 10.0, 40000.0, 1.0, 0.0);
    using Points = std::vector<double>;

    // spoil alters copies of the good points, while the other members replace the arguments of the
    // setData call. A case needs to state only what departs from a good call.
    struct Case
    {
        const char* name;
        std::function<void (Points& hz, Points& db)> spoil;
        int count = 16;
        int row = 0;
        bool nullHz = false;
        bool nullValues = false;
    };

    // The limits are exclusive for values: 1e5 is refused here, while a later test has 99990
    // accepted.
    const Case cases[] = {
        { "NaN value", [] (Points&, Points& db) { db[3] = nan; } },
        { "infinite value", [] (Points&, Points& db) { db[3] = -inf; } },
        { "value 1e5", [] (Points&, Points& db) { db[3] = 1.0e5; } },
        { "value -1e5", [] (Points&, Points& db) { db[3] = -1.0e5; } },
        { "NaN frequency", [] (Points& hz, Points&) { hz[3] = nan; } },
        { "frequency 1e5", [] (Points& hz, Points&) { hz[15] = 1.0e5; } },
        { "zero frequency", [] (Points& hz, Points&) { hz[0] = 0.0; } },
        { "negative frequency", [] (Points& hz, Points&) { hz[0] = -20.0; } },
        { "repeated frequency", [] (Points& hz, Points&) { hz[4] = hz[3]; } },
        { "falling frequency", [] (Points& hz, Points&) { hz[4] = hz[3] * 0.5; } },
        { "null frequencies", [] (Points&, Points&) {}, 16, 0, true, false },
        { "null values", [] (Points&, Points&) {}, 16, 0, false, true },
        { "negative count", [] (Points&, Points&) {}, -1 },
        { "third row", [] (Points&, Points&) {}, 16, 2 },
    };

    for (const auto& c : cases)
    {
        LayerFixture f (400, 100);
        ASSERT_TRUE (f.layer.setData (good.hz.data(), good.db.data(), 16, 0, false));
        // Taken as a copy; a reference would compare the layer's columns with themselves.
        const auto before = f.layer.getColumns (0);

        // The copies also give the frequencies a new address. A layer recognises a frequency array
        // by its address and count, so spoiling the good array in place would go unnoticed.
        auto hz = good.hz;
        auto db = good.db;
        c.spoil (hz, db);

        EXPECT_FALSE (
            f.layer.setData (c.nullHz ? nullptr : hz.data(), c.nullValues ? nullptr : db.data(), c.count, c.row, false))
            << c.name;
        // Rebuilding would bring out any refused points that had been stored despite the false
        // result.
        f.layer.rebuild();
        EXPECT_EQ (f.layer.getColumns (0), before) << c.name;
        EXPECT_FALSE (f.layer.hasTwoRows()) << c.name;

        // Refused as a second row too, and on a layer that has no data yet.
        if (c.row == 0)
        {
            // Row 0 holds good data at this stage, so a refusal here must also leave the layer
            // with one row.
            EXPECT_FALSE (
                f.layer.setData (c.nullHz ? nullptr : hz.data(), c.nullValues ? nullptr : db.data(), c.count, 1, false))
                << c.name;
            EXPECT_FALSE (f.layer.hasTwoRows()) << c.name;
        }

        // With no earlier curve to keep, a refused call must not make the layer visible or have it
        // count as holding data.
        PlotLayer fresh;
        EXPECT_FALSE (
            fresh.setData (c.nullHz ? nullptr : hz.data(), c.nullValues ? nullptr : db.data(), c.count, c.row, false))
            << c.name;
        EXPECT_FALSE (fresh.hasData());
        EXPECT_FALSE (fresh.isVisible());
    }
}

TEST (PlotLayer, NeighboursTooCloseForTheirLogarithmsAreRefused)
{
    LayerFixture f (300, 100);
    // The second frequency is the next double after 100, so the array does ascend. The gap is
    // smaller than the spacing of doubles near ln 100 = 4.6, both logarithms come out equal, and
    // the piece between them would have zero width.
    const double hz[] = { 100.0, std::nextafter (100.0, 200.0), 1000.0 };
    const double db[] = { 0.0, 1.0, 2.0 };
    EXPECT_FALSE (f.layer.setData (hz, db, 3, 0, false));
    EXPECT_FALSE (f.layer.hasData());
}

TEST (PlotLayer, OnePointOrNoneDrawsZero)
{
    LayerFixture f (300, 120);
    const double hz[] = { 1000.0 };
    const double db[] = { 9.0 };
    ASSERT_TRUE (f.layer.setData (hz, db, 1, 0, false));

    // The single value of 9 dB is not drawn: fewer than two points give 0 dB, which is position 61
    // at height 120.
    for (const float p : f.layer.getColumns (0))
        EXPECT_FLOAT_EQ (p, positionOf (0.0, 120));

    // A count of zero is valid input, unlike a negative one, and gives the same flat line.
    ASSERT_TRUE (f.layer.setData (hz, db, 0, 0, false));

    for (const float p : f.layer.getColumns (0))
        EXPECT_FLOAT_EQ (p, positionOf (0.0, 120));
}

TEST (PlotLayer, FrequenciesAreKnownByTheirArraysAddress)
{
    LayerFixture f (500, 100);
    LineData line (8, 20.0, 20000.0, 1.0, 0.0);
    ASSERT_TRUE (f.layer.setData (line.hz.data(), line.db.data(), 8, 0, false));
    // A copy, kept for comparison after the later calls.
    const auto first = f.layer.getColumns (0);

    // New contents at the same address and count: the old logarithms stay.
    for (auto& hz : line.hz)
        hz *= 2.0;

    line.db[3] += 0.0;
    // The doubled frequencies are not read, because address and count match the earlier call. A
    // caller that changes its frequencies must therefore pass another array.
    ASSERT_TRUE (f.layer.setData (line.hz.data(), line.db.data(), 8, 0, false));
    EXPECT_EQ (f.layer.getColumns (0), first);

    // The same contents at another address are read afresh.
    const auto moved = line.hz;
    // line.hz is still alive, so the copy is certain to lie at a different address.
    ASSERT_TRUE (f.layer.setData (moved.data(), line.db.data(), 8, 0, false));
    // After doubling, a column shows the value that used to stand at half its frequency, hence the
    // ln 2 taken off below.
    EXPECT_NE (f.layer.getColumns (0), first);
    // Each value now stands at twice its frequency.
    EXPECT_NEAR (f.layer.getColumns (0)[250], positionOf (line.valueAt (columnLog (250, 500) - std::log (2.0)), 100),
                 2.0e-3f);
}

TEST (PlotLayer, ExtendedEndsAreHeldWithinTheBand)
{
    LayerFixture f (733, 276);
    // A steep last segment at 20..40 kHz whose cubic runs far beyond 44 kHz.
    const double hz[] = { 10.0, 1000.0, 20000.0, 40000.0 };
    // Just inside the accepted limit of 1e5, so the data passes and only the extension beyond 40
    // kHz goes out of bounds.
    const double db[] = { 0.0, 0.0, -99990.0, 99990.0 };
    ASSERT_TRUE (f.layer.setData (hz, db, 4, 0, false));

    // The spline itself leaves the layer by far there.
    double x[4], m[4];
    for (int i = 0; i < 4; ++i)
        x[i] = std::log (hz[i]);
    // The same spline is computed directly from the logarithms, to show that the layer had
    // something to hold back: past its last point the curve exceeds 1e5.
    computeMonotoneSlopes (x, db, m, 4);
    EXPECT_GT (evaluateMonotoneSpline (x, db, m, 4, 2, std::log (44000.0)), 1.0e5);

    for (const float p : f.layer.getColumns (0))
    {
        // Positions are held between minus one height and two heights, here -276 to 552.
        EXPECT_GE (p, -276.0f);
        EXPECT_LE (p, 2.0f * 276.0f);
    }

    // The last piece climbs steeply and larger values lie higher up, so the last column ends on
    // the upper limit.
    EXPECT_FLOAT_EQ (f.layer.getColumns (0).back(), -276.0f);
}

TEST (PlotLayer, RangesThatCannotBeMappedAreIgnored)
{
    struct Case
    {
        float yMin, yMax, xMin, xMax;
    };

    // In turn: a value range of no height, a lowest frequency of zero or below, which has no
    // logarithm, a frequency range that is empty or falls, and limits that are not finite.
    const Case refused[] = { { 5.0f, 5.0f, 9.0f, 44000.0f },      { -10.0f, 10.0f, 0.0f, 44000.0f },
                             { -10.0f, 10.0f, -9.0f, 44000.0f },  { -10.0f, 10.0f, 100.0f, 100.0f },
                             { -10.0f, 10.0f, 1000.0f, 100.0f },  { -10.0f, (float) nan, 9.0f, 44000.0f },
                             { -10.0f, 10.0f, 9.0f, (float) inf } };

    for (const auto& c : refused)
    {
        // A new layer for each case, so the four values read back are the defaults and the whole
        // call was ignored.
        PlotLayer layer;
        layer.setRange (c.yMin, c.yMax, c.xMin, c.xMax);
        EXPECT_EQ (layer.getYMin(), -12.0f);
        EXPECT_EQ (layer.getYMax(), 12.0f);
        EXPECT_EQ (layer.getXMin(), 9.0f);
        EXPECT_EQ (layer.getXMax(), 44000.0f);
    }

    // A reversed value range is a flipped axis, which maps.
    PlotLayer layer;
    // Reversal is allowed for values only; the falling frequency range above is refused.
    layer.setRange (10.0f, -10.0f, 20.0f, 20000.0f);
    EXPECT_EQ (layer.getYMin(), 10.0f);
    EXPECT_EQ (layer.getXMax(), 20000.0f);
}

TEST (PlotLayer, FrequencyToX)
{
    PlotLayer layer;
    layer.setBounds (0, 0, 1000, 100);
    // Four decades over 1000 pixels make 250 pixels each, so 1000 Hz, two decades up, lands at
    // 500.
    layer.setRange (-12.0f, 12.0f, 10.0f, 100000.0f);
    EXPECT_NEAR (layer.frequencyToX (10.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (layer.frequencyToX (1000.0f), 500.0f, 1.0e-2f);
    EXPECT_NEAR (layer.frequencyToX (100000.0f), 1000.0f, 1.0e-2f);
    // Zero, negative and NaN frequencies have no usable logarithm and map to the left edge.
    EXPECT_EQ (layer.frequencyToX (0.0f), 0.0f);
    EXPECT_EQ (layer.frequencyToX (-5.0f), 0.0f);
    EXPECT_EQ (layer.frequencyToX ((float) nan), 0.0f);
}

TEST (PlotLayer, TheLastStripRunsToTheWidth)
{
    // 815 columns in 8 strips of 101: the last 6 columns lie past the eighth strip.
    LayerFixture f (815, 100);
    // Two flat curves at -6 and 6 dB, which stand at positions 76 and 26 for a height of 100.
    const LineData low (32, 10.0, 40000.0, 0.0, -6.0);
    const LineData high (32, 10.0, 40000.0, 0.0, 6.0);
    ASSERT_TRUE (f.layer.setData (low.hz.data(), low.db.data(), 32, 0, false));

    auto& recorder = f.recordRepaints();
    // Same frequency array and new values, so all columns move.
    ASSERT_TRUE (f.layer.setData (low.hz.data(), high.db.data(), 32, 0, false));
    const auto region = recorder.region (f.layer.getLocalBounds());

    for (int x = 0; x < 815; ++x)
    {
        // Each column needs both heights: the new curve has to be drawn and the old one erased,
        // right up to column 814.
        EXPECT_TRUE (region.containsPoint ({ x, (int) positionOf (6.0, 100) })) << x;
        EXPECT_TRUE (region.containsPoint ({ x, (int) positionOf (-6.0, 100) })) << x;
    }
}

TEST (PlotLayer, RepaintsCoverTheOldAndTheNewCurve)
{
    LayerFixture f (640, 200);
    f.layer.setLine (3.0f, juce::Colours::white);
    const LineData before (64, 10.0, 40000.0, 1.5, -3.0);
    const LineData after (64, 10.0, 40000.0, -1.0, 4.0);
    ASSERT_TRUE (f.layer.setData (before.hz.data(), before.db.data(), 64, 0, false));

    auto& recorder = f.recordRepaints();
    ASSERT_TRUE (f.layer.setData (before.hz.data(), after.db.data(), 64, 0, false));
    const auto region = recorder.region (f.layer.getLocalBounds());
    // The change must be reported as separate areas and not as a repaint of the whole component.
    EXPECT_EQ (recorder.wholeRepaints, 0);

    for (int x = 0; x < 640; ++x)
    {
        // The two lines have opposite slopes and cross, so the distance to be covered differs from
        // strip to strip.
        for (const auto* line : { &before, &after })
        {
            const float p = positionOf (line->valueAt (columnLog (x, 640)), 200);

            // The curve is drawn one pixel above its column position, hence p - 1. Three pixels
            // either way is more than half the line's thickness of 3.
            for (const float dy : { -3.0f, 0.0f, 3.0f })
                EXPECT_TRUE (region.containsPoint ({ x, (int) std::floor (p - 1.0f + dy) })) << x;
        }
    }

    // Nothing far from both curves.
    EXPECT_LT (region.getBounds().getHeight(), 200);
}

TEST (PlotLayer, TheSameValuesAgainRepaintNothing)
{
    const LineData row0 (512, 10.0, 40000.0, 0.5, -2.0);
    const LineData row1 (512, 10.0, 40000.0, 0.7, 1.0);

    // Two rows, and one row without fill.
    for (const bool twoRows : { true, false })
    {
        LayerFixture f (815, 200);
        f.layer.setFill (twoRows, juce::Colours::green);
        f.layer.setData (row0.hz.data(), row0.db.data(), 512, 0, twoRows);

        if (twoRows)
            f.layer.setData (row0.hz.data(), row1.db.data(), 512, 1, false);

        auto& recorder = f.recordRepaints();
        // Equal values at another address: what counts is that the columns come out the same, not
        // that the array is the same one.
        const auto copy0 = row0.db;
        const auto copy1 = row1.db;
        EXPECT_TRUE (f.layer.setData (row0.hz.data(), copy0.data(), 512, 0, twoRows));

        if (twoRows)
        {
            EXPECT_TRUE (f.layer.setData (row0.hz.data(), copy1.data(), 512, 1, false));
        }

        // Holds after both rows have been passed again, so the first of the two calls must not
        // repaint either.
        EXPECT_TRUE (recorder.nothingRecorded()) << twoRows;
    }

    // A one-row filled layer repaints every strip on every rebuild.
    LayerFixture f (815, 200);
    f.layer.setFill (true, juce::Colours::green);
    f.layer.setData (row0.hz.data(), row0.db.data(), 512, 0, false);
    auto& recorder = f.recordRepaints();
    // The very same call as before, and yet it repaints, because this layer is filled and has one
    // row.
    f.layer.setData (row0.hz.data(), row0.db.data(), 512, 0, false);
    const auto region = recorder.region (f.layer.getLocalBounds());

    // y = 199 is the lowest pixel row: a one-row fill reaches down to the bottom, so the repaint
    // has to as well.
    for (int x = 0; x < 815; ++x)
        EXPECT_TRUE (region.containsPoint ({ x, 199 })) << x;
}

TEST (PlotLayer, UpdateCountsEveryColumnAsMoved)
{
    LayerFixture f (400, 100);
    const LineData line (16, 10.0, 40000.0, 0.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    auto& recorder = f.recordRepaints();
    // Nothing has changed, but every column is treated as moved, so the strips along the flat line
    // at position 51 are repainted.
    f.layer.update (false);
    const auto region = recorder.region (f.layer.getLocalBounds());

    for (int x = 0; x < 400; ++x)
        EXPECT_TRUE (region.containsPoint ({ x, (int) positionOf (0.0, 100) })) << x;

    recorder.reset();
    // With true, one repaint of the whole component is recorded.
    f.layer.update (true);
    EXPECT_EQ (recorder.wholeRepaints, 1);
}

TEST (PlotLayer, ALayerResizedIsBuiltForItsNewWidth)
{
    LayerFixture f (400, 100);
    const LineData line (16, 10.0, 40000.0, 1.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    f.layer.setBounds (0, 0, 523, 100);
    // No new setData call is needed: the change of size alone rebuilds the columns from the stored
    // points.
    EXPECT_EQ (f.layer.getColumns (0).size(), 523u);
}

TEST (PlotLayer, FillFadesAndTheirMargins)
{
    LayerFixture f (200, 100);
    const LineData line (16, 10.0, 40000.0, 1.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);

    f.layer.setFillFades (-4, 30, 10, 20);
    // A negative fade becomes 0 while the other three stay as given.
    EXPECT_EQ (f.layer.getFillFades(), (std::array<int, 4> { 0, 30, 10, 20 }));

    // Margins wider than the layer: both become width - (sum div 2).
    f.layer.setFillFades (5, 5, 150, 101);
    // The margins add up to 251, more than the width of 200. Half of that, rounded down, is 125,
    // and 200 - 125 = 75 for both.
    EXPECT_EQ (f.layer.getFillFades(), (std::array<int, 4> { 5, 5, 75, 75 }));

    // The same four again change nothing and repaint nothing.
    f.layer.setFillFades (5, 5, 40, 40);
    // Installed after the first call with these four numbers, so the record shows only what the
    // second one does.
    auto& recorder = f.recordRepaints();
    f.layer.setFillFades (5, 5, 40, 40);
    EXPECT_TRUE (recorder.nothingRecorded());

    // A change repaints every strip.
    f.layer.setFillFades (6, 5, 40, 40);
    const auto region = recorder.region (f.layer.getLocalBounds());
    // The data is unchanged, so these repaints come from the new fade alone.
    for (int x = 0; x < 200; ++x)
        EXPECT_TRUE (region.containsPoint ({ x, (int) positionOf (line.valueAt (columnLog (x, 200)), 100) })) << x;
}

TEST (PlotLayer, HighlightFadesShrinkToFit)
{
    // Two fades and two margins as passed in, followed by the fades expected back; the margins are
    // expected unchanged.
    struct Case
    {
        int fadeLeft, fadeRight, marginLeft, marginRight;
        int expectedLeft, expectedRight;
    };

    // Width 100: the excess beyond the width is taken half from each fade (toward zero).
    const Case cases[] = { { 20, 20, 10, 10, 20, 20 }, { 40, 40, 30, 20, 25, 25 }, { 40, 40, 30, 21, 25, 25 },
                           { 40, 40, 30, 22, 24, 24 }, { 5, 60, 90, 90, 0, 0 },    { 0, 0, 200, 0, 0, 0 } };

    for (const auto& c : cases)
    {
        PlotLayer layer;
        layer.setBounds (0, 0, 100, 50);
        layer.setHighlight (true, juce::Colours::blue, c.fadeLeft, c.fadeRight, c.marginLeft, c.marginRight, true,
                            false);
        // The margins come back as given even where one is wider than the layer, as with 200 on a
        // width of 100.
        EXPECT_EQ (layer.getHighlight(),
                   (std::array<int, 4> { c.expectedLeft, c.expectedRight, c.marginLeft, c.marginRight }))
            << c.fadeLeft << " " << c.marginLeft << " " << c.marginRight;
        EXPECT_TRUE (layer.isHighlightOn());
    }
}

TEST (PlotLayer, AHighlightSwitchedOffIsRedrawnEvenWhereTheSizesStay)
{
    LayerFixture f (400, 100);
    const LineData line (16, 10.0, 40000.0, 1.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    f.layer.setHighlight (true, juce::Colours::blue, 10, 10, 100, 200, true, false);

    auto& recorder = f.recordRepaints();
    f.layer.setHighlight (true, juce::Colours::blue, 10, 10, 100, 200, true, false);
    // All arguments are as before and the last one is false, so the call has no effect.
    EXPECT_TRUE (recorder.nothingRecorded());

    // Only the on flag differs. Comparing the sizes alone would miss it and leave the band on
    // screen.
    f.layer.setHighlight (false, juce::Colours::blue, 10, 10, 100, 200, true, false);
    EXPECT_FALSE (recorder.nothingRecorded());
    EXPECT_FALSE (f.layer.isHighlightOn());

    // Forced, the same sizes rebuild too.
    recorder.reset();
    // The last argument being true skips the comparison with the current settings.
    f.layer.setHighlight (false, juce::Colours::blue, 10, 10, 100, 200, true, true);
    EXPECT_FALSE (recorder.nothingRecorded());
}

TEST (PlotLayer, ClearedLayersHideUntilTheirNextData)
{
    LayerFixture f (300, 100);
    const LineData line (16, 10.0, 40000.0, 1.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    ASSERT_TRUE (f.layer.isVisible());

    f.layer.clear();
    // Clearing both drops the data and hides the component.
    EXPECT_FALSE (f.layer.isVisible());
    EXPECT_FALSE (f.layer.hasData());

    // The same values show it again.
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    // The shortcut for unchanged values must not apply after a clear, or the layer would stay
    // hidden.
    EXPECT_TRUE (f.layer.isVisible());
}

TEST (PlotLayer, DimmedLayersShowAtThirtyPercent)
{
    LayerFixture f (300, 100);
    const LineData line (16, 10.0, 40000.0, 1.0, 0.0);
    f.layer.setData (line.hz.data(), line.db.data(), 16, 0, false);
    f.layer.setDimmed (true);
    EXPECT_TRUE (f.layer.isDimmed());
    // The alpha is read after a rebuild in both directions here.
    f.layer.rebuild();
    // JUCE keeps a component's alpha in 8 bits, so 0.3 can be off by up to one step of 1/255; full
    // opacity is exact.
    EXPECT_NEAR (f.layer.getAlpha(), 0.3f, 1.0f / 255.0f);
    f.layer.setDimmed (false);
    f.layer.rebuild();
    EXPECT_FLOAT_EQ (f.layer.getAlpha(), 1.0f);
}

TEST (Plot, StacksItsLayersAtItsOwnSize)
{
    Plot plot;
    // Both layers live on the stack, so Plot must not delete what it is given.
    PlotLayer a, b;
    plot.addLayer (&a);
    plot.addLayer (&b);
    // A null layer is ignored and does not count.
    plot.addLayer (nullptr);
    EXPECT_EQ (plot.getNumLayers(), 2);
    // The child order is the order of adding, and in JUCE later children are drawn in front of
    // earlier ones.
    EXPECT_EQ (plot.getIndexOfChildComponent (&a), 0);
    EXPECT_EQ (plot.getIndexOfChildComponent (&b), 1);
    // Adding a layer does not show it; it stays hidden as it has no data.
    EXPECT_FALSE (a.isVisible());

    plot.setBounds (30, 40, 500, 200);
    // Layers take the plot's size but sit at 0, 0, because a child's bounds are relative to its
    // parent and not to the plot's own position of 30, 40.
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 500, 200));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 500, 200));
}
} // namespace
