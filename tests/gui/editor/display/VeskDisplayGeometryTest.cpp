/*
 * Checks how the display lays out its graph, handles and curve layers, and which settings reach
 * them. Values go in through setters that mark the display as changed; refresh() then places the
 * handles and updates the highlights, and does nothing while no mark is set. Handles 0 to 5 are
 * bands, 6 and 7 the cut filters and 8 the wide band. A gain runs from 0 to 1 over +/-18 dB with
 * 0.5 as 0 dB, while the axis shows +/-12 dB at range 0 and +/-24 dB at range 1.
 */
#include "tests/gui/editor/display/DisplayTestSupport.h"
#include "tests/support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using displaytest::DisplayFixture;
using Layer = VeskDisplay::Layer;

float decades (float hz)
{
    // Distance in decades from the axis's left end at 9 Hz: 10 Hz lies at 0.0458, the right end of
    // 44 kHz at 3.6892.
    return std::log10 (hz) - std::log10 (9.0f);
}

TEST (VeskDisplayGeometry, GraphAndPlotAreasAtOneHundredPercent)
{
    DisplayFixture f;
    const auto G = f.display.getGraphArea();
    EXPECT_EQ (G, juce::Rectangle<float> (39.0f, 14.0f, 733.0f, 276.0f));

    const auto P = f.display.getPlotArea();
    const float lmax = decades (44000.0f);
    // 0.0458 / 3.6892 * 733 is about 9.1, so the plot area starts near x = 48.1, a little inside
    // the graph.
    EXPECT_FLOAT_EQ (P.getX(), 39.0f + 733.0f * decades (10.0f) / lmax);
    EXPECT_FLOAT_EQ (P.getY(), 14.0f);
    EXPECT_FLOAT_EQ (P.getWidth(), 733.0f * decades (40000.0f) / lmax);
    EXPECT_FLOAT_EQ (P.getHeight(), 276.0f);

    EXPECT_EQ (f.display.getPlot().getBounds(), juce::Rectangle<int> (39, 14, 733, 276));
    EXPECT_EQ (f.display.getScaleComponent().getBounds(), juce::Rectangle<int> (0, 0, 809, 322));
    EXPECT_EQ (f.display.getScaleComponent().graphArea, G);
}

TEST (VeskDisplayGeometry, HandlePositions)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f, 0.5f);
    // The handle is already placed when addHandle returns. Its centre is at y = 152, halfway down
    // the graph, and the box of 40 pixels starts 20 above that.
    EXPECT_EQ (f.display.getHandle (0).getBounds(), juce::Rectangle<int> (386, 132, 40, 40));
    EXPECT_TRUE (f.display.getHandle (0).isVisible());

    f.display.setHandleGain (0.75f, 0, false);
    f.display.refresh();
    // 0.75 is +9 dB, which is 9 / 12 of the half height of 138: 103.5 pixels, rounded to 104. The
    // top moves from 132 to 28.
    EXPECT_EQ (f.display.getHandle (0).getBounds(), juce::Rectangle<int> (386, 28, 40, 40));

    f.display.setHandleGain (0.5f, 8, false);
    f.display.refresh();
    // The wide band's box is narrower than a band's and runs from x = 13 to 45, so part of it lies
    // over the axis strip left of the graph at 39.
    EXPECT_EQ (f.display.getHandle (8).getBounds(), juce::Rectangle<int> (13, 132, 32, 40));

    // The cut filters stay on the centre line whatever their gain.
    f.addHandle (6, 0.5f, 0.9f);
    EXPECT_EQ (f.display.getHandle (6).getBounds(), juce::Rectangle<int> (386, 132, 40, 40));

    DisplayFixture large (1.25f);
    EXPECT_EQ (large.display.getBounds(), juce::Rectangle<int> (0, 0, 1012, 403));
    large.addHandle (2, 0.5f, 0.5f);
    EXPECT_EQ (large.display.getHandle (2).getBounds(), juce::Rectangle<int> (483, 165, 50, 50));
    // The margins are rounded to whole pixels: 39 * 1.25 = 48.75 becomes 49 and 14 * 1.25 = 17.5
    // becomes 18.
    EXPECT_EQ (large.display.getGraphArea(), juce::Rectangle<float> (49.0f, 18.0f, 917.0f, 345.0f));
}

TEST (VeskDisplayGeometry, InactiveHandlesAreHiddenButPlaced)
{
    DisplayFixture f;
    f.display.setHandleFrequency (0.25f, 3, false);
    f.display.refresh();
    EXPECT_FALSE (f.display.getHandle (3).isVisible());
    // Being inactive only hides the handle; refresh() still gives it its box.
    EXPECT_EQ (f.display.getHandle (3).getWidth(), 40);
    // The wide band shows without having been switched on.
    EXPECT_TRUE (f.display.getHandle (8).isVisible());
}

TEST (VeskDisplayGeometry, LayersFadesAndLinesFollowTheLayout)
{
    for (const float s : { 1.0f, 1.25f, 1.5f })
    {
        DisplayFixture f (s);
        const auto R = [s] (float v) { return (int) (v * s + 0.5f); };
        // A whole number, so the divisions below truncate at each step: at scale 1, 733 / 20 = 36,
        // 733 / 11 = 66 and 36 / 3 = 12.
        const int w = (int) f.display.getGraphArea().getWidth();

        EXPECT_EQ (f.display.getLayer (Layer::analyser).getFillFades(), (std::array<int, 4> { w / 20, w / 20, 0, 0 }));
        EXPECT_EQ (f.display.getLayer (Layer::response).getFillFades(),
                   (std::array<int, 4> { w / 11, w / 11, w / 20 / 3, w / 20 / 3 }));
        EXPECT_EQ (f.display.getLayer (Layer::reference).getFillFades(), (std::array<int, 4> { R (50), R (70), 0, 0 }));
        EXPECT_EQ (f.display.getLayer (Layer::learnedInput).getFillFades(),
                   (std::array<int, 4> { R (50), R (70), 0, 0 }));

        // Rounding makes the widths grow in jumps: 1.9 gives 2, 2 and 3 pixels at the three
        // scales, and 1.3 gives 1, 2 and 2.
        EXPECT_EQ (f.display.getLayer (Layer::response).getLineThickness(), (float) R (1.9f)) << s;
        EXPECT_EQ (f.display.getLayer (Layer::threshold).getLineThickness(), (float) R (1.9f));
        EXPECT_EQ (f.display.getLayer (Layer::analyser).getLineThickness(), (float) R (1.3f));
        // These two layers keep the fraction: 1.8 becomes 2.25 at scale 1.25.
        EXPECT_FLOAT_EQ (f.display.getLayer (Layer::reference).getLineThickness(), 1.8f * s);
        EXPECT_FLOAT_EQ (f.display.getLayer (Layer::learnedInput).getLineThickness(), 1.8f * s);

        f.display.setWideHighFade (true);
        // Only the last entry, on the high frequency side, changes: from a third of w / 20 to the
        // whole of it.
        EXPECT_EQ (f.display.getLayer (Layer::response).getFillFades(),
                   (std::array<int, 4> { w / 11, w / 11, w / 20 / 3, w / 20 }));
    }
}

TEST (VeskDisplayGeometry, LayersColoursRangesAndOrder)
{
    DisplayFixture f;
    auto& d = f.display;
    const auto hue = juce::Colour (0xfffed723).getHue();

    EXPECT_EQ (d.getLayer (Layer::response).getLineColour(), juce::Colour (0xfffed723).withHue (hue - 0.01f));
    EXPECT_EQ (d.getLayer (Layer::response).getFillColour(), juce::Colour (0x44fed723).withHue (hue - 0.01f));
    EXPECT_TRUE (d.getLayer (Layer::response).isFillOn());
    EXPECT_TRUE (d.getLayer (Layer::response).lineFollowsRow1);
    EXPECT_EQ (d.getLayer (Layer::threshold).getLineColour(),
               juce::Colour (0xff0084f2).withMultipliedBrightness (0.5f));
    EXPECT_FALSE (d.getLayer (Layer::threshold).isFillOn());
    EXPECT_EQ (d.getLayer (Layer::analyser).getLineColour(),
               juce::Colour (0xff0084f2).withSaturation (0.6f).withAlpha ((juce::uint8) 0x3f));
    EXPECT_EQ (d.getLayer (Layer::analyser).getFillColour().getAlpha(), 0x33);
    EXPECT_TRUE (d.getLayer (Layer::analyser).isFillOn());
    EXPECT_EQ (d.getLayer (Layer::reference).getLineColour(), juce::Colour (0x66999999));
    EXPECT_TRUE (d.getLayer (Layer::reference).isDashed());
    EXPECT_FALSE (d.getLayer (Layer::reference).isFillOn());
    EXPECT_EQ (d.getLayer (Layer::learnedInput).getLineColour(), juce::Colour (0x66cc0066));

    for (auto layer : { Layer::response, Layer::threshold, Layer::analyser, Layer::reference, Layer::learnedInput })
    {
        EXPECT_TRUE (d.getLayer (layer).isCentred());
        EXPECT_FALSE (d.getLayer (layer).isNegated());
        EXPECT_EQ (d.getLayer (layer).getXMax(), 44000.0f);
    }

    EXPECT_EQ (d.getLayer (Layer::response).getYMax(), 12.0f);
    EXPECT_EQ (d.getLayer (Layer::threshold).getYMax(), 48.0f);
    // The learned input starts at 10 Hz in a new display. Setting the analyser range moves it to 9
    // Hz, as RangesReachTheScaleAndTheLayers expects.
    EXPECT_EQ (d.getLayer (Layer::learnedInput).getXMin(), 10.0f);
    EXPECT_EQ (d.getLayer (Layer::reference).getXMin(), 9.0f);

    // Drawn bottom up: analyser, reference, learned input, threshold, response.
    auto& plot = d.getPlot();
    ASSERT_EQ (plot.getNumLayers(), 5);
    EXPECT_EQ (plot.getLayer (0), &d.getLayer (Layer::analyser));
    EXPECT_EQ (plot.getLayer (1), &d.getLayer (Layer::reference));
    EXPECT_EQ (plot.getLayer (2), &d.getLayer (Layer::learnedInput));
    EXPECT_EQ (plot.getLayer (3), &d.getLayer (Layer::threshold));
    EXPECT_EQ (plot.getLayer (4), &d.getLayer (Layer::response));

    // Scale, plot, handles; the lasso on top; none of them takes the mouse.
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getScaleComponent()), 0);
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getPlot()), 1);
    EXPECT_EQ (d.getIndexOfChildComponent (&d.getSelectionRect()), d.getNumChildComponents() - 1);
    EXPECT_TRUE (d.getSelectionRect().isAlwaysOnTop());

    // A child that does not intercept clicks lets them through to the display, which finds the
    // handle under the pointer itself with getHandleAt().
    for (int i = 0; i < d.getNumChildComponents(); ++i)
    {
        bool self = true, children = true;
        d.getChildComponent (i)->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << i;
    }

    EXPECT_TRUE (d.isOpaque());
}

TEST (VeskDisplayGeometry, RangesReachTheScaleAndTheLayers)
{
    DisplayFixture f;
    f.display.setAnalyserRange (1);
    EXPECT_EQ (f.display.getScaleComponent().analyserRange, 1);

    // The response layer is left out because it follows the filter range, set further down, and
    // not the analyser range.
    for (auto layer : { Layer::threshold, Layer::analyser, Layer::reference, Layer::learnedInput })
    {
        EXPECT_EQ (f.display.getLayer (layer).getYMin(), -96.0f);
        EXPECT_EQ (f.display.getLayer (layer).getYMax(), 96.0f);
        EXPECT_EQ (f.display.getLayer (layer).getXMin(), 9.0f);
    }

    f.display.setEqRange (1);
    EXPECT_EQ (f.display.getEqRange(), 1);
    EXPECT_EQ (f.display.getScaleComponent().eqRange, 1);
    EXPECT_EQ (f.display.getLayer (Layer::response).getYMax(), 24.0f);

    // Handles follow the zoom: +9 dB sits a quarter of the half height above the centre.
    f.addHandle (0, 0.5f, 0.75f);
    // On the +/-24 dB axis, +9 dB is 9 / 24 of the half height of 138: 51.75 pixels, rounded to
    // 52, so the top edge is at 80.
    EXPECT_EQ (f.display.getHandle (0).getY(), 132 - (int) (0.25f * 0.75f * 276.0f + 0.5f));

    // Ranges other than 0 and 1 are ignored.
    f.display.setEqRange (-1);
    f.display.setEqRange (2);
    f.display.setAnalyserRange (5);
    EXPECT_EQ (f.display.getEqRange(), 1);
    EXPECT_EQ (f.display.getAnalyserRange(), 1);
    // Covers the whole test: neither the accepted nor the ignored setter calls send an event.
    EXPECT_TRUE (f.listener.events.empty());
}

TEST (VeskDisplayGeometry, GainsBeyondTheAxisZoomItOut)
{
    DisplayFixture f;
    // 0.8 is 0.3 * 36 = +10.8 dB, which still fits +/-12 dB, so no zoom is reported.
    f.addHandle (0, 0.3f, 0.8f);
    EXPECT_TRUE (f.listener.events.empty());

    // +14.4 dB does not fit +/-12 dB.
    f.display.setHandleGain (0.9f, 0, false);
    f.display.refresh();
    EXPECT_EQ (f.listener.events, (std::vector<juce::String> { "eqRange 1" }));
    // Still false after the wider range was reported, because band 0 keeps its +14.4 dB.
    EXPECT_FALSE (f.display.gainsFitRange());

    // A band switched off no longer counts.
    f.display.setHandleActive (false, 0, false);
    // Asked without a refresh(), so the answer comes from the current values and not from the
    // placed handles.
    EXPECT_TRUE (f.display.gainsFitRange());
}

TEST (VeskDisplayGeometry, ANarrowRangeIsRefusedWhileAGainExceedsIt)
{
    DisplayFixture f;
    f.display.setEqRange (1);
    f.addHandle (1, 0.3f, 0.1f); // -14.4 dB
    // Drops whatever the setup reported, so that the refusal is the only event compared.
    f.listener.events.clear();

    f.display.setEqRange (0);
    // A refused call reports the range that stays in force, 1, and not the one asked for.
    EXPECT_EQ (f.listener.events, (std::vector<juce::String> { "eqRange 1" }));
    EXPECT_EQ (f.display.getEqRange(), 1);
    EXPECT_EQ (f.display.getScaleComponent().eqRange, 1);
    EXPECT_EQ (f.display.getLayer (Layer::response).getYMax(), 24.0f);

    // 0.4 is -3.6 dB. Range 0 is then accepted at once, with no refresh() in between.
    f.display.setHandleGain (0.4f, 1, false);
    f.display.setEqRange (0);
    EXPECT_EQ (f.display.getEqRange(), 0);
    EXPECT_EQ (f.display.getLayer (Layer::response).getYMax(), 12.0f);
}

TEST (VeskDisplayGeometry, HighlightsSpanTheSelectedBandsRanges)
{
    DisplayFixture f;
    auto& d = f.display;
    const float w = d.getGraphArea().getWidth();
    // Pixels from the graph's left edge, so its 39 is not added: 100 Hz gives 207.8 and 3 kHz
    // gives 501.3.
    const auto x = [w] (float hz) { return decades (hz) / decades (44000.0f) * w; };

    f.addHandle (0, 0.3f, 0.5f, true);
    f.addHandle (1, 0.6f, 0.5f, true);
    d.setFilterRange (100.0f, 400.0f, 0);
    d.setFilterRange (2000.0f, 3000.0f, 1);
    d.setDetectorRange (150.0f, 300.0f, 0);
    d.setHandleDynamicsState (1, 0);
    d.refresh();

    EXPECT_NEAR (d.getFilterRange (0).getStart(), x (100.0f), 1.0e-3f);
    EXPECT_NEAR (d.getFilterRange (1).getEnd(), x (3000.0f), 1.0e-3f);

    const int lo = (int) x (100.0f), hi = (int) x (3000.0f);
    // The span of both bands is 501 - 207 = 294 wide and includes the gap from 400 to 2000 Hz.
    // Each fade is half the span but at most 50 pixels.
    const int fade = std::min (hi - lo, 100) / 2;
    auto& response = d.getLayer (Layer::response);
    EXPECT_TRUE (response.isHighlightOn());
    EXPECT_EQ (response.getHighlightColour(), juce::Colour (0xffffeebb));
    // Two fade widths, then the insets from the left and right edges: 50, 50, 207 and 733 - 501 =
    // 232.
    EXPECT_EQ (response.getHighlight(), (std::array<int, 4> { fade, fade, lo, 733 - hi }));

    const int loD = (int) x (150.0f), hiD = (int) x (300.0f);
    auto& threshold = d.getLayer (Layer::threshold);
    EXPECT_TRUE (threshold.isHighlightOn());
    EXPECT_EQ (threshold.getHighlightColour(), juce::Colour (0xff2070cc));
    // 242 to 302 is 60 pixels, under the limit of 100, so the two fades of 30 meet in the middle.
    // The insets are 242 and 431.
    EXPECT_EQ (threshold.getHighlight(), (std::array<int, 4> { (hiD - loD) / 2, (hiD - loD) / 2, loD, 733 - hiD }));

    // Sticky dynamics keep the detector range but switch the threshold highlight off.
    d.setHandleDynamicsState (2, 0);
    d.refresh();
    EXPECT_FALSE (threshold.isHighlightOn());

    d.deselectAll();
    // This setter marks the display even when the flag stays as it was, so the refresh() below has
    // work to do.
    d.setHandleSelected (false, 0, false);
    d.refresh();
    EXPECT_FALSE (response.isHighlightOn());
}

TEST (VeskDisplayGeometry, TheThresholdFadesAtTheCutFilters)
{
    DisplayFixture f;
    auto& threshold = f.display.getLayer (VeskDisplay::Layer::threshold);
    EXPECT_EQ (threshold.getFillFades(), (std::array<int, 4> { 30, 30, 20, 20 }));

    f.display.setThresholdCutFade (true);
    // Handle 6 stands at 0.8 and handle 7 at 0.2, the wrong way round. After the swap each inset
    // is 0.2 * 733 = 146.6, cut to 146.
    f.addHandle (6, 0.8f);
    f.addHandle (7, 0.2f);
    // Both on and crossed: swapped.
    EXPECT_EQ (threshold.getFillFades(),
               (std::array<int, 4> { 30, 30, (int) (0.2f * 733.0f), (int) ((1.0f - 0.8f) * 733.0f) }));

    f.display.setHandleActive (false, 6, false);
    f.display.refresh();
    // With handle 6 off nothing is cut on the left, and handle 7 at 0.2 leaves 0.8 * 733 = 586
    // pixels to cut on the right.
    EXPECT_EQ (threshold.getFillFades(), (std::array<int, 4> { 30, 30, 0, (int) ((1.0f - 0.2f) * 733.0f) }));
}

TEST (VeskDisplayGeometry, RefreshWorksOnlyAfterAChange)
{
    DisplayFixture f;
    EXPECT_FALSE (f.display.needsRefresh());

    // Gains and ratios are 0 in a new display, so setting 0 again does not mark it.
    f.display.setHandleGain (0.0f, 0, false); // unchanged
    f.display.setHandleRatio (0.0f, 0);
    EXPECT_FALSE (f.display.needsRefresh());

    f.display.setHandleSelected (false, 0, false); // always marks
    EXPECT_TRUE (f.display.needsRefresh());
    f.display.refresh();

    // Handles placed by hand stay where they are until something changes.
    f.display.getHandle (0).setBounds (1, 2, 3, 4);
    f.display.refresh();
    EXPECT_EQ (f.display.getHandle (0).getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    // A real change marks the display, and the next refresh() takes the width from 3 back to 40.
    f.display.setHandleGain (0.6f, 0, false);
    f.display.refresh();
    EXPECT_EQ (f.display.getHandle (0).getWidth(), 40);
}

TEST (VeskDisplayGeometry, AHandleShowsWhatItDraws)
{
    DisplayFixture f;
    f.addHandle (2, 0.4f);
    f.display.setHandleType (2, 2, false);
    f.display.setHandleRatio (0.9f, 2);
    // The wide band's ratio reaches the other handles too: it is what handle 2 holds as wideRatio
    // below.
    f.display.setHandleRatio (0.1f, 8);
    f.display.setHandleDynamicsState (1, 2);
    f.display.setHandleSplit (true, 2);
    f.display.setHandleSelected (true, 2, false);
    f.display.refresh();

    const auto& handle = f.display.getHandle (2);
    EXPECT_TRUE (handle.active);
    EXPECT_TRUE (handle.selected);
    EXPECT_EQ (handle.type, 2);
    EXPECT_FLOAT_EQ (handle.ratio, 0.9f);
    EXPECT_FLOAT_EQ (handle.wideRatio, 0.1f);
    EXPECT_EQ (handle.dynamicsState, 1);
    EXPECT_TRUE (handle.split);
    EXPECT_FALSE (f.display.getHandle (8).selected);
}

TEST (VeskDisplayGeometry, AHandleRepaintsWhenAnythingItDrawsChanges)
{
    DisplayFixture f;
    f.addHandle (2, 0.4f);
    // The component takes ownership of the image it is given, so nothing here deletes the
    // recorder.
    auto* recorder = new kzvtest::RepaintRecorder();
    f.display.getHandle (2).setCachedComponentImage (recorder);
    recorder->reset();

    // Q is not among the values a handle draws, so a new Q must leave it unpainted.
    f.display.setHandleQ (0.9f, 2, false);
    f.display.refresh();
    EXPECT_TRUE (recorder->nothingRecorded());

    // The order matters. Handle 8's ratio is changed before split goes on, while band 2 still
    // follows it, and band 2's own ratio only afterwards.
    const std::function<void()> changes[] = {
        [&] { f.display.setHandleDynamicsState (1, 2); },
        [&] { f.display.setHandleRatio (0.9f, 8); }, // followed while split is off
        [&] { f.display.setHandleSplit (true, 2); },
        [&] { f.display.setHandleRatio (0.1f, 2); },
        [&] { f.display.setHandleType (2, 2, false); },
        [&] { f.display.setHandleSelected (true, 2, false); },
    };

    for (const auto& change : changes)
    {
        // Without the reset, the repaint of one change would pass for that of the next. The
        // changes themselves add up from round to round.
        recorder->reset();
        change();
        f.display.refresh();
        EXPECT_FALSE (recorder->nothingRecorded());
    }
}

TEST (VeskDisplayGeometry, ADisplayWithoutAreaIsHarmless)
{
    VeskDisplay display (0.02f);
    // The margins around the graph take 39 + 37 pixels across and 14 + 32 down, more than 30 by
    // 20, so no graph is left. The plot's width stops at 0.
    display.setBounds (0, 0, 30, 20);
    display.setHandleActive (true, 0, false);
    display.setHandleGain (0.7f, 0, false);
    display.refresh();
    EXPECT_LE (display.getGraphArea().getWidth(), 0.0f);
    EXPECT_EQ (display.getPlot().getWidth(), 0);

    const double hz[] = { 10.0, 100.0 };
    const double db[] = { 1.0, 2.0 };
    display.setReferenceCurve (hz, db, 2);
    // Two usable points were passed in, but a plot without width gets no columns from them.
    EXPECT_TRUE (display.getLayer (Layer::reference).getColumns (0).empty());
}
} // namespace
