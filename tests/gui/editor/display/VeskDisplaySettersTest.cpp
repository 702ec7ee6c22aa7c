/*
 * Checks how the display's setters store, clamp, refuse and report values, mostly by reading its
 * public value and changed pairs. A changed flag tells the display's own edits from values handed
 * in by the editor, and since the flags start out set, tests that look at them clear them first
 * with consumeChanges(). The curve tests feed arrays of frequencies and levels in and look at the
 * visibility, colour and alpha of the layers that draw them.
 */
#include "tests/gui/editor/display/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using displaytest::DisplayFixture;
using Layer = VeskDisplay::Layer;

// Used only as input: NaN compares unequal to everything, itself included, so it could not serve
// as an expected value.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST (VeskDisplaySetters, StartState)
{
    VeskDisplay display (0.05f);
    EXPECT_EQ (display.getWheelStep(), 0.05f);
    EXPECT_EQ (display.getGainRangeDb(), 18.0f);
    EXPECT_EQ (display.getEqRange(), 0);
    EXPECT_EQ (display.getAnalyserRange(), 0);
    EXPECT_EQ (display.getCurveStyle(), 0);
    EXPECT_TRUE (display.needsRefresh());

    for (int i = 0; i < VeskDisplay::numHandles; ++i)
    {
        // Handle 8, the wide band, is the only one that starts active.
        EXPECT_EQ (display.activeFlags[(size_t) i].value, i == 8) << i;
        EXPECT_TRUE (display.activeFlags[(size_t) i].changed) << i;
        // Holds for handle 8 too, because its selection is only set by the refresh below.
        EXPECT_FALSE (display.selectedFlags[(size_t) i].value) << i;
        EXPECT_EQ (display.getHandle (i).index, i);
        EXPECT_EQ (display.getFilterRange (i), juce::Range<float> (0.0f, 1.0f));
    }

    // The wide band counts as selected once the display has looked.
    display.refresh();
    EXPECT_TRUE (display.selectedFlags[8].value);
    EXPECT_TRUE (display.getHandle (8).selected);
}

TEST (VeskDisplaySetters, TheEditorsValuesAreNotEchoed)
{
    DisplayFixture f;
    f.consumeChanges();
    // The last argument says whether to mark the change. With false the value is stored but the
    // flag stays clear, so a value coming from the editor is not sent back to it.
    f.display.setHandleGain (0.7f, 2, false);
    EXPECT_FLOAT_EQ (f.display.gains[2].value, 0.7f);
    EXPECT_FALSE (f.display.gains[2].changed);

    f.display.setHandleGain (0.6f, 2, true);
    EXPECT_TRUE (f.display.gains[2].changed);

    // The same value again marks nothing.
    f.consumeChanges();
    f.display.setHandleGain (0.6f, 2, true);
    EXPECT_FALSE (f.display.gains[2].changed);

    // The type comes first and the handle second, so this gives type 2 to handle 3.
    f.display.setHandleType (2, 3, true);
    f.display.setHandleActive (true, 3, true);
    f.display.setHandleQ (0.25f, 3, true);
    f.display.setHandleFrequency (0.5f, 3, true);
    EXPECT_TRUE (f.display.types[3].changed && f.display.activeFlags[3].changed && f.display.qs[3].changed
                 && f.display.frequencies[3].changed);
}

TEST (VeskDisplaySetters, BadHandlesAndValuesAreIgnored)
{
    DisplayFixture f;
    f.addHandle (1, 0.4f, 0.6f);
    f.display.setHandleQ (0.3f, 1, false);
    f.display.setHandleRatio (0.5f, 1);
    f.display.refresh();
    // Taken after a refresh, so that the comparison at the end shows only what the refused calls
    // did to the handle's position.
    const auto bounds = f.display.getHandle (1).getBounds();

    // Valid handles run from 0 to 8, so -1 and 9 are the nearest misses on either side; the
    // smallest int is the extreme negative index.
    for (const int handle : { -1, 9, 1000, std::numeric_limits<int>::min() })
    {
        f.display.setHandleActive (true, handle, true);
        f.display.setHandleSelected (true, handle, true);
        f.display.setHandleFrequency (0.1f, handle, true);
        f.display.setHandleGain (0.1f, handle, true);
        f.display.setHandleQ (0.1f, handle, true);
        f.display.setHandleRatio (0.1f, handle);
        f.display.setHandleDynamicsState (1, handle);
        f.display.setHandleSplit (true, handle);
        f.display.setHandleType (1, handle, true);
        f.display.setFilterRange (100.0f, 200.0f, handle);
        f.display.setDetectorRange (100.0f, 200.0f, handle);
    }

    // These calls name a valid handle, so only the value can be the reason to refuse them.
    for (const float bad : { nan, inf, -inf })
    {
        f.display.setHandleFrequency (bad, 1, true);
        f.display.setHandleGain (bad, 1, true);
        f.display.setHandleQ (bad, 1, true);
        f.display.setHandleRatio (bad, 1);
        f.display.setFilterRange (bad, 1000.0f, 1);
        f.display.setDetectorRange (100.0f, bad, 1);
    }

    f.display.refresh();
    EXPECT_EQ (f.display.getHandle (1).getBounds(), bounds);
    EXPECT_FLOAT_EQ (f.display.frequencies[1].value, 0.4f);
    EXPECT_FLOAT_EQ (f.display.gains[1].value, 0.6f);
    EXPECT_FLOAT_EQ (f.display.qs[1].value, 0.3f);
    EXPECT_FLOAT_EQ (f.display.getRatio (1), 0.5f);
    // One bad end refuses the whole pair: the valid 1000 Hz end was not stored either, and the
    // starting range remains.
    EXPECT_EQ (f.display.getFilterRange (1), juce::Range<float> (0.0f, 1.0f));
    // The calls asked for marking, yet a refused value must not raise the flag.
    EXPECT_FALSE (f.display.frequencies[1].changed);
}

TEST (VeskDisplaySetters, NormalisedValuesStayInsideTheirRange)
{
    DisplayFixture f;
    f.display.setHandleGain (7.0f, 0, false);
    f.display.setHandleFrequency (-2.0f, 0, false);
    f.display.setHandleQ (1.5f, 0, false);
    f.display.setHandleRatio (-1.0f, 0);
    // Out-of-range numbers are clamped, unlike NaN and infinity, which are ignored: 7 becomes 1
    // and -2 becomes 0.
    EXPECT_EQ (f.display.gains[0].value, 1.0f);
    EXPECT_EQ (f.display.frequencies[0].value, 0.0f);
    EXPECT_EQ (f.display.qs[0].value, 1.0f);
    EXPECT_EQ (f.display.getRatio (0), 0.0f);
}

TEST (VeskDisplaySetters, RangesOfSwitchedOffBandsSitAtTheLeftEdge)
{
    DisplayFixture f;
    const float w = f.display.getGraphArea().getWidth();
    // The expected pixel position on a logarithmic axis from 9 Hz at the left edge to 44000 Hz at
    // the right. For 1000 Hz it gives (3 - 0.954) / (4.643 - 0.954), about 0.555 of the width.
    const auto x = [w] (float hz) {
        return (std::log10 (hz) - std::log10 (9.0f)) / (std::log10 (44000.0f) - std::log10 (9.0f)) * w;
    };

    // Zero has no finite logarithm, so zero and negative frequencies have to be placed at 0
    // without going through the axis formula.
    f.display.setFilterRange (0.0f, 0.0f, 2);
    f.display.setDetectorRange (0.0f, 0.0f, 2);
    EXPECT_EQ (f.display.getFilterRange (2), juce::Range<float> (0.0f, 0.0f));
    EXPECT_EQ (f.display.getDetectorRange (2), juce::Range<float> (0.0f, 0.0f));

    f.display.setFilterRange (-50.0f, 1000.0f, 2);
    EXPECT_EQ (f.display.getFilterRange (2).getStart(), 0.0f);
    EXPECT_FLOAT_EQ (f.display.getFilterRange (2).getEnd(), x (1000.0f));

    // 1 Hz is positive and goes through the formula: (0 - 0.954) / 3.689 puts it about 0.26 widths
    // left of the edge, and the result is not clamped.
    f.display.setDetectorRange (1.0f, 44000.0f, 7);
    EXPECT_FLOAT_EQ (f.display.getDetectorRange (7).getEnd(), w);
    EXPECT_LT (f.display.getDetectorRange (7).getStart(), 0.0f);
}

TEST (VeskDisplaySetters, SelectingAHandleBringsItToTheFront)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f);
    f.addHandle (1, 0.5f);
    auto& d = f.display;
    // The selection rectangle is the last child and must stay on top, so the front place for a
    // handle is the index just below it.
    const int lasso = d.getNumChildComponents() - 1;

    d.setHandleSelected (true, 0, false);
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getHandle (0)), lasso - 1);
    // Handle 1 now takes the place that handle 0 held, so the most recently selected handle is the
    // upper one.
    d.setHandleSelected (true, 1, false);
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getHandle (1)), lasso - 1);
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getSelectionRect()), lasso);
}

TEST (VeskDisplaySetters, CurveStyleRecoloursAndHidesTheResponse)
{
    DisplayFixture f;
    std::vector<double> hz, db;
    for (int i = 0; i < VeskDisplay::displayPoints; ++i)
    {
        // Spaces the points evenly on a log scale, from 10 Hz at index 0 to 40000 Hz at index 511.
        hz.push_back (10.0 * std::pow (4000.0, i / 511.0));
        db.push_back (3.0);
    }

    // Has to come before the dynamic response, since the static data is only drawn along with it;
    // together they give the layer its two rows.
    f.display.setStaticResponse (hz.data(), db.data());
    f.display.setDynamicResponse (hz.data(), db.data());
    auto& response = f.display.getLayer (Layer::response);
    ASSERT_TRUE (response.isVisible());
    EXPECT_TRUE (response.hasTwoRows());

    f.display.setCurveStyle (1);
    EXPECT_EQ (response.getLineColour(), VeskDisplay::responseLineColour (1));
    EXPECT_EQ (response.getFillColour(), VeskDisplay::responseFillColour (1));
    EXPECT_EQ (VeskDisplay::responseLineColour (1),
               juce::Colour (0xfffed723).withHue (juce::Colour (0xfffed723).getHue() + 0.02f));
    // A change of style hides the curve until the next dynamic response arrives.
    EXPECT_FALSE (response.isVisible());

    f.display.setDynamicResponse (hz.data(), db.data());
    EXPECT_TRUE (response.isVisible());

    // Setting the style already in use must not hide the curve again.
    f.display.setCurveStyle (1);
    EXPECT_TRUE (response.isVisible());
}

TEST (VeskDisplaySetters, CurvesReachTheirLayers)
{
    DisplayFixture f;
    std::vector<double> hz, db;
    for (int i = 0; i < VeskDisplay::displayPoints; ++i)
    {
        hz.push_back (10.0 * std::pow (4000.0, i / 511.0));
        db.push_back (-20.0);
    }

    auto& d = f.display;
    d.setThresholdCurve (hz.data(), db.data());
    d.setAnalyserCurve (hz.data(), db.data());
    // The reference and learned input curves take a point count, so they may be shorter than the
    // full display arrays.
    d.setReferenceCurve (hz.data(), db.data(), 49);
    d.setLearnedInputCurve (hz.data(), db.data(), 49);

    for (auto layer : { Layer::threshold, Layer::analyser, Layer::reference, Layer::learnedInput })
        EXPECT_TRUE (d.getLayer (layer).isVisible());

    // Static response data alone waits for the dynamic response to be drawn.
    d.setStaticResponse (hz.data(), db.data());
    EXPECT_TRUE (d.getLayer (Layer::response).getColumns (0).empty());

    d.clearThresholdCurve();
    d.clearAnalyserCurve();
    // A null array hides the curve even though the count is still 49.
    d.setReferenceCurve (hz.data(), nullptr, 49);
    d.setLearnedInputCurve (nullptr, nullptr, 0);

    for (auto layer : { Layer::threshold, Layer::analyser, Layer::reference, Layer::learnedInput })
        EXPECT_FALSE (d.getLayer (layer).isVisible());

    // Refused data leaves the layer as it was.
    db[100] = std::numeric_limits<double>::quiet_NaN();
    d.setAnalyserCurve (hz.data(), db.data());
    EXPECT_FALSE (d.getLayer (Layer::analyser).isVisible());
}

TEST (VeskDisplaySetters, DimmingFadesTheLiveCurves)
{
    DisplayFixture f;
    std::vector<double> hz, db;
    for (int i = 0; i < VeskDisplay::displayPoints; ++i)
    {
        hz.push_back (10.0 * std::pow (4000.0, i / 511.0));
        db.push_back (1.0);
    }

    auto& d = f.display;
    d.setDynamicResponse (hz.data(), db.data());
    d.setAnalyserCurve (hz.data(), db.data());
    d.setReferenceCurve (hz.data(), db.data(), 100);

    d.setDimmed (true);
    EXPECT_TRUE (d.isDimmed());
    // The tolerance is one step of an 8-bit alpha, because 0.3 * 255 is 76.5 and cannot be stored
    // exactly.
    EXPECT_NEAR (d.getLayer (Layer::response).getAlpha(), 0.3f, 1.0f / 255.0f);
    EXPECT_NEAR (d.getLayer (Layer::analyser).getAlpha(), 0.3f, 1.0f / 255.0f);
    EXPECT_TRUE (d.getLayer (Layer::threshold).isDimmed());
    // The reference curve is not live data, so it keeps its full alpha.
    EXPECT_FALSE (d.getLayer (Layer::reference).isDimmed());
    EXPECT_FLOAT_EQ (d.getLayer (Layer::reference).getAlpha(), 1.0f);

    d.setDimmed (false);
    EXPECT_FLOAT_EQ (d.getLayer (Layer::response).getAlpha(), 1.0f);
}

TEST (VeskDisplaySetters, DeactivateAllMarksWhatItChanged)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f);
    f.consumeChanges();
    f.display.deactivateAll();

    for (int i = 0; i < VeskDisplay::numHandles; ++i)
    {
        EXPECT_FALSE (f.display.activeFlags[(size_t) i].value);
        // Only handles that were active get marked: 0, added above, and 8, active from the start.
        // The others were already off, so nothing changed for them.
        EXPECT_EQ (f.display.activeFlags[(size_t) i].changed, i == 0 || i == 8) << i;
    }
}
} // namespace
