/*
 * Drives the display with simulated clicks, drags, wheel turns and double clicks and checks the
 * outcome: each handle's values and changed marks, the selection, the axis ranges and the events
 * sent to listeners. Events are recorded as strings in the order they arrive, so comparing the
 * lists also fixes the order of press, values and release. centreOf() aims at a handle's current
 * place, so after a gain is set directly refresh() must run before that handle is aimed at. While
 * no band is selected, the wide band, handle 8, counts as selected.
 */
#include "gui/toolkit/widgets/MouseWheelNotch.h"
#include "tests/gui/editor/display/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace displaytest;
using Events = std::vector<juce::String>;

// Inside the graph, which spans x from 39 to 772 and y from 14 to 290. The two axis points below
// lie in the strips to its left and right.
const juce::Point<int> emptySpace { 620, 250 };
const juce::Point<int> leftAxis { 20, 290 };
const juce::Point<int> rightAxis { 790, 160 };

TEST (VeskDisplayGestures, RightClickCyclesABandsShape)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f);

    // A band starts with shape 0 and has three shapes, so the third click comes back to 0.
    for (const int expected : { 1, 2, 0, 1 })
    {
        // Cleared in each round, so that every click has to give the same three events.
        f.listener.events.clear();
        f.mouse.click (f.centreOf (0), right);
        EXPECT_EQ (f.display.types[0].value, expected);
        EXPECT_TRUE (f.display.types[0].changed);
        EXPECT_TRUE (f.display.selectedFlags[0].value);
        EXPECT_EQ (f.listener.events, (Events { "pressed", "values", "released" }));
    }
}

TEST (VeskDisplayGestures, RightClickStepsACutFiltersSlope)
{
    DisplayFixture f;
    f.addHandle (6, 0.3f);
    f.display.setHandleType (6, 6, false);

    f.mouse.click (f.centreOf (6), right);
    EXPECT_EQ (f.display.types[6].value, 7);
    f.mouse.click (f.centreOf (6), right);
    // Slopes run from 0 to 7, and a plain right click after 7 wraps to 0.
    EXPECT_EQ (f.display.types[6].value, 0);

    // With alt it steps down and stops at 0.
    f.display.setHandleType (2, 6, false);
    f.mouse.click (f.centreOf (6), right + alt);
    EXPECT_EQ (f.display.types[6].value, 1);
    f.mouse.click (f.centreOf (6), right + alt);
    EXPECT_EQ (f.display.types[6].value, 0);
    f.mouse.click (f.centreOf (6), right + alt);
    EXPECT_EQ (f.display.types[6].value, 0);
}

TEST (VeskDisplayGestures, RightClickOnEmptySpaceOrTheWideBandOnlyAsksForTheMenu)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f, 0.5f, true);
    // Clears the changed marks left by the setup, so a mark found later comes from the clicks.
    f.consumeChanges();

    f.mouse.press (emptySpace, right);
    // The menu request takes the place of the pressed and values events. The release is reported
    // all the same.
    EXPECT_EQ (f.listener.events, (Events { "menu" }));
    f.mouse.drag (emptySpace + juce::Point<int> (40, 20), right);
    f.mouse.release (emptySpace + juce::Point<int> (40, 20), right);
    EXPECT_EQ (f.listener.events, (Events { "menu", "released" }));
    EXPECT_TRUE (f.display.selectedFlags[0].value);
    // The drag with the right button opened no lasso.
    EXPECT_TRUE (f.display.getSelectionRect().getBounds().isEmpty());

    f.listener.events.clear();
    f.mouse.click (f.centreOf (8), right);
    EXPECT_EQ (f.listener.events, (Events { "menu", "released" }));
    EXPECT_TRUE (f.display.selectedFlags[0].value);
    EXPECT_FALSE (f.display.selectedFlags[0].changed);
}

TEST (VeskDisplayGestures, DragsMoveTheSelectionWithinTheAxisRange)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f, 0.5f);
    const auto P = f.display.getPlotArea();
    const auto start = f.centreOf (0);

    f.mouse.press (start);
    EXPECT_TRUE (f.display.selectedFlags[0].value);
    EXPECT_FALSE (f.display.selectedFlags[8].value);

    f.mouse.drag (start + juce::Point<int> (73, -20));
    // 73 pixels of a plot area about 724.8 wide add 0.1007 to the frequency.
    EXPECT_FLOAT_EQ (f.display.frequencies[0].value, 0.5f + 73.0f / P.getWidth());
    // The axis shows 24 dB of the 36 dB that a gain covers, hence the 1.5. 20 of 276 pixels are
    // 0.0725 of the height and add 0.0483 to the gain.
    EXPECT_FLOAT_EQ (f.display.gains[0].value, 0.5f + (20.0f / P.getHeight()) / 1.5f);
    EXPECT_TRUE (f.display.gains[0].changed && f.display.frequencies[0].changed);

    // +/-12 dB of the +/-18 dB range.
    f.mouse.drag (start + juce::Point<int> (0, -1000));
    // 0.5 + 12 / 36 = 0.8333: the drag stops at the edge of the visible axis, though the gain
    // itself could go on to 1. The lower limit is 0.5 - 12 / 36.
    EXPECT_EQ (f.display.gains[0].value, 0.833333015f);
    f.mouse.drag (start + juce::Point<int> (-2000, 1000));
    EXPECT_EQ (f.display.gains[0].value, 0.166667014f);
    EXPECT_EQ (f.display.frequencies[0].value, 0.0f);
    f.mouse.release (start + juce::Point<int> (-2000, 1000));

    // The wide band, which counted as selected before the press, stayed put.
    EXPECT_FLOAT_EQ (f.display.gains[8].value, 0.0f);

    f.display.setEqRange (1);
    // Puts the band back on the centre line after the drag above left it at the lower limit.
    f.display.setHandleGain (0.5f, 0, false);
    f.display.refresh();
    f.mouse.press (f.centreOf (0));
    f.mouse.drag (f.centreOf (0) + juce::Point<int> (0, -1000));
    // The axis of +/-24 dB reaches beyond the +/-18 dB of a gain, so here the ends of the value
    // range, 0 and 1, are the limits.
    EXPECT_EQ (f.display.gains[0].value, 1.0f);
    f.mouse.drag (f.centreOf (0) + juce::Point<int> (0, 1000));
    EXPECT_EQ (f.display.gains[0].value, 0.0f);
    f.mouse.release (f.centreOf (0));
}

TEST (VeskDisplayGestures, TheWideBandMovesWhileNoBandIsSelected)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f, 0.5f);
    // A new wide band holds gain 0, the lowest value. 0.5 brings it to the centre line, with room
    // to move up.
    f.display.setHandleGain (0.5f, 8, false);
    f.display.refresh();

    f.mouse.press (f.centreOf (8));
    EXPECT_TRUE (f.display.selectedFlags[8].value);
    f.mouse.drag (f.centreOf (8) + juce::Point<int> (0, -30));
    EXPECT_GT (f.display.gains[8].value, 0.5f);
    EXPECT_FLOAT_EQ (f.display.gains[0].value, 0.5f);
    f.mouse.release (f.centreOf (8));

    // Alt resets it.
    f.mouse.click (f.centreOf (8), left + alt);
    EXPECT_FLOAT_EQ (f.display.gains[8].value, 0.5f);
}

TEST (VeskDisplayGestures, OneWheelNotchIsOneStep)
{
    const float step = 0.02f;
    // The second argument is the amount that one notch adds to Q.
    DisplayFixture f (1.0f, step);
    f.addHandle (0, 0.5f);
    f.display.setHandleQ (0.5f, 0, false);

    f.mouse.wheel (f.centreOf (0), platformWheelNotch);
    EXPECT_EQ (f.display.qs[0].value, 0.5f + step);
    EXPECT_TRUE (f.display.qs[0].changed);
    EXPECT_TRUE (f.display.selectedFlags[0].value);
    // A wheel turn is reported as a change of values only, with no press or release around it.
    EXPECT_EQ (f.listener.events, (Events { "values" }));

    f.display.setHandleQ (0.5f, 0, false);
    f.mouse.wheel (f.centreOf (0), platformWheelNotch, shift);
    // Shift alone makes the step a tenth: 0.5 becomes 0.502.
    EXPECT_EQ (f.display.qs[0].value, 0.5f + step * 0.1f);

    // Shift with ctrl is the full step; reversed turns the other way.
    f.display.setHandleQ (0.5f, 0, false);
    f.mouse.wheel (f.centreOf (0), platformWheelNotch, shift + ctrl);
    EXPECT_EQ (f.display.qs[0].value, 0.5f + step);
    f.display.setHandleQ (0.5f, 0, false);
    f.mouse.wheel (f.centreOf (0), platformWheelNotch, {}, true);
    EXPECT_EQ (f.display.qs[0].value, 0.5f - step);

    // Q stays within 0..1.
    f.display.setHandleQ (0.99f, 0, false);
    // Three notches would give 0.99 + 0.06 = 1.05.
    f.mouse.wheel (f.centreOf (0), 3.0f * platformWheelNotch);
    EXPECT_EQ (f.display.qs[0].value, 1.0f);

    // No vertical movement, no change.
    f.listener.events.clear();
    f.mouse.wheel (f.centreOf (0), 0.0f);
    EXPECT_TRUE (f.listener.events.empty());
    // Over empty space the wheel has no handle to turn, so nothing is sent here either.
    f.mouse.wheel (emptySpace, platformWheelNotch);
    EXPECT_TRUE (f.listener.events.empty());
}

// A wheel step tells the handle it turned on, and the pointer leaving that handle, by a move off
// it or out of the display, is told once: the editor takes the steps on a handle until then as
// one touch. Other listeners hear of a step as of any change of values.
TEST (VeskDisplayGestures, AWheelStepTellsItsHandleAndThePointerLeavingIt)
{
    // Records wheel steps and leavings with the handle's number. For the same steps f.listener,
    // which lacks these overrides, gets plain values events, as the two comparisons at the end
    // show.
    struct WheelRecorder : RecordingListener
    {
        void displayWheelTurned (VeskDisplay*, int handle) override
        {
            events.push_back ("wheel " + juce::String (handle));
        }
        void displayWheelLeft (VeskDisplay*, int handle) override
        {
            events.push_back ("left " + juce::String (handle));
        }
    };

    DisplayFixture f;
    f.addHandle (0, 0.3f);
    f.addHandle (2, 0.7f);
    WheelRecorder wheels;
    f.display.addListener (&wheels);
    auto move = [&f] (juce::Point<int> at) { f.display.mouseMove (f.mouse.event (at, {}, 0, false)); };

    move (f.centreOf (0));
    f.mouse.wheel (f.centreOf (0), platformWheelNotch);
    f.mouse.wheel (f.centreOf (0), platformWheelNotch);
    // One pixel further is still on handle 0 and reports nothing. The move onto handle 2 then
    // reports the leaving of handle 0, and the move to empty space adds nothing, since no wheel
    // was turned on handle 2 yet.
    move (f.centreOf (0) + juce::Point<int> (1, 1));
    move (f.centreOf (2));
    move (emptySpace);
    // The last move ended on empty space, so it is the wheel event itself that makes handle 2 the
    // one to be left.
    f.mouse.wheel (f.centreOf (2), -platformWheelNotch);
    f.display.mouseExit (f.mouse.event (emptySpace, {}, 0, false));
    // The leaving was already reported by the first exit, so this one stays silent.
    f.display.mouseExit (f.mouse.event (emptySpace, {}, 0, false));
    // wheels is declared after f and destroyed before it, so it has to leave the display's
    // listener list first.
    f.display.removeListener (&wheels);

    EXPECT_EQ (wheels.events, (Events { "wheel 0", "wheel 0", "left 0", "wheel 2", "left 2" }));
    EXPECT_EQ (f.listener.events, (Events { "values", "values", "values" }));
}

TEST (VeskDisplayGestures, TheWheelStepsACutFiltersSlopeAgainstTheWheel)
{
    DisplayFixture f;
    f.addHandle (7, 0.8f);
    f.display.setHandleType (3, 7, false);

    f.mouse.wheel (f.centreOf (7), platformWheelNotch);
    // Turning the wheel up lowers the slope's value, turning it down raises it.
    EXPECT_EQ (f.display.types[7].value, 2);
    f.mouse.wheel (f.centreOf (7), -platformWheelNotch);
    EXPECT_EQ (f.display.types[7].value, 3);

    f.display.setHandleType (0, 7, false);
    // The wheel stops at either end, 0 or 7, whereas a right click wraps from 7 to 0.
    f.mouse.wheel (f.centreOf (7), platformWheelNotch);
    EXPECT_EQ (f.display.types[7].value, 0);
    f.display.setHandleType (7, 7, false);
    f.mouse.wheel (f.centreOf (7), -platformWheelNotch);
    EXPECT_EQ (f.display.types[7].value, 7);
}

TEST (VeskDisplayGestures, TheWheelOverASelectionChangesEverySelectedBand)
{
    DisplayFixture f;
    f.addHandle (0, 0.3f, 0.5f, true);
    f.addHandle (1, 0.6f, 0.5f, true);
    f.addHandle (7, 0.9f, 0.5f, true);
    f.display.setHandleQ (0.4f, 0, false);
    f.display.setHandleQ (0.6f, 1, false);
    f.display.setHandleType (4, 7, false);

    // Turned over band 1 only, yet each selected band moves by one step from its own Q. The
    // selected cut filter keeps its slope.
    f.mouse.wheel (f.centreOf (1), -platformWheelNotch);
    EXPECT_EQ (f.display.qs[0].value, 0.4f - 0.02f);
    EXPECT_EQ (f.display.qs[1].value, 0.6f - 0.02f);
    EXPECT_EQ (f.display.types[7].value, 4);
    // The count covers the cut filters as well: handles 0, 1 and 7.
    EXPECT_EQ (f.display.countSelectedBands(), 3);

    // Over a selected cut filter with no band selected, nothing is sent.
    f.display.setHandleSelected (false, 0, false);
    f.display.setHandleSelected (false, 1, false);
    f.display.setHandleSelected (true, 6, false);
    f.addHandle (6, 0.1f, 0.5f, true);
    f.listener.events.clear();
    // Handles 6 and 7 are the whole selection now. The wheel changes neither of them, although the
    // pointer is on handle 7.
    f.mouse.wheel (f.centreOf (7), platformWheelNotch);
    EXPECT_TRUE (f.listener.events.empty());
    EXPECT_EQ (f.display.types[7].value, 4);
}

TEST (VeskDisplayGestures, TheAxesZoomByClickAndWheel)
{
    DisplayFixture f;
    f.mouse.press (leftAxis);
    EXPECT_EQ (f.display.getEqRange(), 1);
    // The range changes on the press, and its event comes ahead of pressed and values. The release
    // adds no second values event.
    EXPECT_EQ (f.listener.events, (Events { "eqRange 1", "pressed", "values" }));
    f.mouse.release (leftAxis);
    EXPECT_EQ (f.listener.events.back(), "released");
    EXPECT_EQ (f.listener.count ("values"), 1);

    f.mouse.click (leftAxis);
    EXPECT_EQ (f.display.getEqRange(), 0);
    EXPECT_EQ (f.listener.count ("eqRange 0"), 1);

    f.mouse.click (rightAxis);
    EXPECT_EQ (f.display.getAnalyserRange(), 1);
    f.mouse.click (rightAxis);
    EXPECT_EQ (f.display.getAnalyserRange(), 0);
    EXPECT_EQ (f.listener.count ("analyzerRange 1"), 1);
    EXPECT_EQ (f.listener.count ("analyzerRange 0"), 1);

    // Wheel up zooms out, wheel down in; reversed wheels the other way.
    f.listener.events.clear();
    f.mouse.wheel (leftAxis, platformWheelNotch);
    EXPECT_EQ (f.display.getEqRange(), 1);
    f.mouse.wheel (leftAxis, platformWheelNotch);
    // Range 1 is the widest, so the second notch changes nothing. It sends nothing either: the
    // list below holds a single eqRange 1.
    EXPECT_EQ (f.display.getEqRange(), 1);
    f.mouse.wheel (leftAxis, platformWheelNotch, {}, true);
    EXPECT_EQ (f.display.getEqRange(), 0);
    f.mouse.wheel (leftAxis, 0.0f);
    f.mouse.wheel (rightAxis, -platformWheelNotch, {}, true);
    EXPECT_EQ (f.display.getAnalyserRange(), 1);
    // Wheel turns over an axis report the new range alone, without pressed, values or released.
    EXPECT_EQ (f.listener.events, (Events { "eqRange 1", "eqRange 0", "analyzerRange 1" }));

    // Clicking back to +/-12 dB happens even while a band exceeds it; the next look corrects it.
    f.display.setEqRange (1);
    // 0.95 is 0.45 * 36 = +16.2 dB. setEqRange (0) would be refused with this gain, but the click
    // goes through.
    f.addHandle (0, 0.5f, 0.95f);
    f.listener.events.clear();
    f.mouse.click (leftAxis);
    EXPECT_EQ (f.display.getEqRange(), 0);
    // The gain has to change a little, because refresh() checks the gains again only after a
    // change.
    f.display.setHandleGain (0.96f, 0, false);
    f.display.refresh();
    EXPECT_EQ (f.listener.count ("eqRange 1"), 1);
}

TEST (VeskDisplayGestures, TheWideBandOverTheAxisIsPressedNotTheAxis)
{
    DisplayFixture f;
    const auto wide = f.display.getHandle (8).getBounds();
    // x = 13 + 5 = 18 lies in the wide band's box and in the axis strip at once. The assertion
    // below guards that overlap, without which the test would show nothing.
    const juce::Point<int> inStrip (wide.getX() + 5, wide.getCentreY());
    ASSERT_LT (inStrip.x, 39);

    f.mouse.click (inStrip);
    EXPECT_EQ (f.display.getEqRange(), 0);
    EXPECT_EQ (f.listener.count ("eqRange 1"), 0);
}

TEST (VeskDisplayGestures, ClicksAndModifiersSelect)
{
    DisplayFixture f;
    f.addHandle (0, 0.3f);
    f.addHandle (1, 0.6f);
    auto& d = f.display;

    f.mouse.click (f.centreOf (0));
    EXPECT_TRUE (d.selectedFlags[0].value);
    EXPECT_FALSE (d.selectedFlags[1].value);

    // Shift adds a band to the selection without dropping the others.
    f.mouse.click (f.centreOf (1), left + shift);
    EXPECT_EQ (d.countSelectedBands(), 2);

    // A plain press on a member of the selection keeps it, and so does its release.
    f.mouse.click (f.centreOf (0));
    EXPECT_EQ (d.countSelectedBands(), 2);

    // Ctrl+click without a drag selects it alone on release.
    f.mouse.press (f.centreOf (0), left + ctrl);
    // On the press it is still open whether a drag follows, which would move both bands, so the
    // selection shrinks only on release.
    EXPECT_EQ (d.countSelectedBands(), 2);
    f.mouse.release (f.centreOf (0), left + ctrl);
    EXPECT_EQ (d.countSelectedBands(), 1);
    EXPECT_TRUE (d.selectedFlags[0].value);

    // Shift+ctrl+click toggles on release while more than one is selected.
    f.mouse.click (f.centreOf (1), left + shift);
    // Band 1 was added by the click before, so two bands are selected and the toggle takes it out
    // again.
    f.mouse.click (f.centreOf (1), left + shift + ctrl);
    EXPECT_FALSE (d.selectedFlags[1].value);
    EXPECT_TRUE (d.selectedFlags[0].value);

    // Shift toggles a band out again.
    f.mouse.click (f.centreOf (1), left + shift);
    f.mouse.click (f.centreOf (0), left + shift);
    EXPECT_FALSE (d.selectedFlags[0].value);
    EXPECT_TRUE (d.selectedFlags[1].value);

    // A click on empty space clears the selection, with shift too; the wide band then counts.
    f.mouse.click (emptySpace, left + shift);
    EXPECT_EQ (d.countSelectedBands(), 0);
    EXPECT_TRUE (d.selectedFlags[8].value);
    EXPECT_TRUE (d.getHandle (8).selected);
}

TEST (VeskDisplayGestures, ALassoSelectsAndAShiftLassoToggles)
{
    DisplayFixture f;
    f.addHandle (0, 0.3f, 0.6f);
    f.addHandle (1, 0.5f, 0.4f);
    f.addHandle (2, 0.8f, 0.5f);
    auto& d = f.display;

    const auto b0 = d.getHandle (0).getBounds();
    const auto b1 = d.getHandle (1).getBounds();
    const juce::Point<int> from (b0.getX() - 5, 20);
    // Ends 10 pixels short of band 1's right edge: a handle need only be touched by the lasso, not
    // enclosed.
    const juce::Point<int> to (b1.getRight() - 10, 280);

    f.mouse.press (from);
    f.mouse.drag (to);
    // The frame spans the press and the pointer and is clipped to the graph.
    EXPECT_EQ (d.getSelectionRect().getBounds(),
               juce::Rectangle<int> (from, to).getIntersection ({ 39, 14, 733, 276 }));
    f.mouse.release (to);
    EXPECT_TRUE (d.selectedFlags[0].value);
    EXPECT_TRUE (d.selectedFlags[1].value);
    EXPECT_FALSE (d.selectedFlags[2].value);
    EXPECT_TRUE (d.getSelectionRect().getBounds().isEmpty());
    EXPECT_EQ (f.listener.events.back(), "released");

    // With shift: the touched band 1 toggles off, band 2 toggles on, band 0 stays.
    f.mouse.press ({ b1.getX() + 5, 20 }, left + shift);
    // Covers band 2, centred near x = 621, as well as band 1. Band 0, centred near x = 263, is
    // outside and so keeps its state.
    f.mouse.drag ({ 700, 280 }, left + shift);
    f.mouse.release ({ 700, 280 }, left + shift);
    EXPECT_TRUE (d.selectedFlags[0].value);
    EXPECT_FALSE (d.selectedFlags[1].value);
    EXPECT_TRUE (d.selectedFlags[2].value);

    // A lasso below the graph is empty.
    f.mouse.press ({ 400, 295 });
    f.mouse.drag ({ 450, 318 });
    // y from 295 to 318 lies below the graph's bottom at 290. The clipped result is the default
    // rectangle, at 0, 0 and without size.
    EXPECT_EQ (d.getSelectionRect().getBounds(), juce::Rectangle<int>());
    f.mouse.release ({ 450, 318 });
}

TEST (VeskDisplayGestures, AltResetsTheSelectedGainsAndShiftAltAsksForARevert)
{
    DisplayFixture f;
    f.addHandle (0, 0.3f, 0.7f, true);
    f.addHandle (1, 0.6f, 0.2f, true);
    f.addHandle (6, 0.1f, 0.5f, true);
    f.display.setHandleGain (0.9f, 6, false);

    f.mouse.click (f.centreOf (1), left + alt);
    // Alt on band 1 resets the other selected band too.
    EXPECT_FLOAT_EQ (f.display.gains[0].value, 0.5f);
    EXPECT_FLOAT_EQ (f.display.gains[1].value, 0.5f);
    // Handle 6 is selected as well, but the reset leaves a cut filter's gain alone.
    EXPECT_FLOAT_EQ (f.display.gains[6].value, 0.9f);
    EXPECT_EQ (f.display.countSelectedBands(), 3);

    f.listener.events.clear();
    f.mouse.press (f.centreOf (0), left + shift + alt);
    // The display only sends the request, with no pressed or values event, and narrows the
    // selection to the band pressed.
    EXPECT_EQ (f.listener.events, (Events { "revert 0" }));
    EXPECT_EQ (f.display.countSelectedBands(), 1);
    EXPECT_TRUE (f.display.selectedFlags[0].value);

    // A drag after the revert starts from where the band is.
    const float gain = f.display.gains[0].value;
    f.mouse.drag (f.centreOf (0));
    EXPECT_FLOAT_EQ (f.display.gains[0].value, gain);
    f.mouse.release (f.centreOf (0));
}

TEST (VeskDisplayGestures, DoubleClicksPlaceTheFiltersAndBands)
{
    DisplayFixture f;
    auto& d = f.display;
    const auto P = d.getPlotArea();
    // Frequencies from 0 to 1 cover 10 Hz to 40 kHz, a ratio of 4000, and take up a little less
    // than the plot area: 724.8 * 3.6021 / 3.6435 = 716.5 pixels. A handle at 0.5 is therefore
    // centred at 48.1 + 358.3 = 406.4, drawn at 406.
    const float span = P.getWidth() * std::log10 (4000.0f) / std::log10 (4400.0f);

    // Near the left edge: the high-pass.
    const juce::Point<int> low ((int) P.getX() + 30, 100);
    f.mouse.doubleClick (low);
    EXPECT_TRUE (d.activeFlags[6].value && d.activeFlags[6].changed);
    EXPECT_TRUE (d.selectedFlags[6].value);
    // low.x is 48 + 30 = 78, which gives (78 - 48.1) / 716.5 = 0.042.
    EXPECT_FLOAT_EQ (d.frequencies[6].value, ((float) low.x - P.getX()) / span);
    EXPECT_EQ (f.listener.events, (Events { "values" }));

    // Near the right edge: the low-pass.
    const juce::Point<int> high ((int) P.getRight() - 30, 100);
    f.mouse.doubleClick (high);
    EXPECT_TRUE (d.activeFlags[7].value);
    // high.x is 772 - 30 = 742, which gives 0.968. Since span is narrower than the plot area, a
    // point at the very edge would come out above 1 without the cap.
    EXPECT_FLOAT_EQ (d.frequencies[7].value, std::min (((float) high.x - P.getX()) / span, 1.0f));

    // Elsewhere a band, under the pointer: +6 dB at a quarter of the height on the +/-12 dB axis.
    const juce::Point<int> middle (400, (int) (P.getY() + P.getHeight() / 4.0f));
    f.mouse.doubleClick (middle);
    EXPECT_TRUE (d.activeFlags[0].value);
    EXPECT_TRUE (d.selectedFlags[0].value);
    // Each placed handle joins the selection; the two filters placed before stay in it.
    EXPECT_TRUE (d.selectedFlags[6].value && d.selectedFlags[7].value);
    // The pointer is 69 pixels above the centre line, half of the 138 that stand for 12 dB. 6 of
    // 36 dB above 0.5 is 0.667.
    EXPECT_NEAR (d.gains[0].value, 0.5f + 6.0f / 36.0f, 0.005f);
    d.refresh();
    EXPECT_LE (std::abs (d.getHandle (0).getBounds().getCentreY() - middle.y), 1);
    EXPECT_LE (std::abs (d.getHandle (0).getBounds().getCentreX() - middle.x), 2);

    // On a band: switched off. On the wide band: gain back to 0 dB.
    f.mouse.doubleClick (d.getHandle (0).getBounds().getCentre());
    EXPECT_FALSE (d.activeFlags[0].value);
    d.setHandleGain (0.8f, 8, false);
    // Moves the wide band's handle to its new gain, so that centreOf() below aims at the right
    // place.
    d.refresh();
    f.mouse.doubleClick (f.centreOf (8));
    EXPECT_FLOAT_EQ (d.gains[8].value, 0.5f);

    // Ignored with the right button and with ctrl+shift, and outside the plot area.
    f.listener.events.clear();
    f.mouse.doubleClick (middle, right);
    f.mouse.doubleClick (middle, left + ctrl + shift);
    // Left of the plot area, which starts near x = 48. The next point is below its bottom edge at
    // 290.
    f.mouse.doubleClick ({ 10, 100 });
    f.mouse.doubleClick ({ 400, 300 });
    EXPECT_TRUE (f.listener.events.empty());
}

TEST (VeskDisplayGestures, ADoubleClickPicksTheNearestFreeBand)
{
    DisplayFixture f;
    f.addHandle (6, 0.1f);
    f.addHandle (7, 0.9f);
    f.addHandle (0, 0.2f);
    f.addHandle (2, 0.7f);

    // Free bands 1, 3, 4, 5 all wait at the left edge: the smallest index wins the tie.
    f.mouse.doubleClick ({ 400, 150 });
    EXPECT_TRUE (f.display.activeFlags[1].value);

    // Band 1 is placed by now, so these three use up the last free bands.
    for (const int band : { 3, 4, 5 })
        f.addHandle (band, 0.1f * (float) band);

    f.listener.events.clear();
    f.consumeChanges();
    // x = 300 falls between band 3, whose box ends near 283, and band 4, whose box starts near
    // 315. It is empty space, but no band is left to put there.
    f.mouse.doubleClick ({ 300, 150 });
    EXPECT_TRUE (f.listener.events.empty());

    for (const auto& flag : f.display.activeFlags)
        EXPECT_FALSE (flag.changed);
}

TEST (VeskDisplayGestures, NothingMovesWhileTheAreaHasNoSize)
{
    VeskDisplay display (0.02f);
    RecordingListener listener;
    display.addListener (&listener);
    // The margins exactly: 39 + 37 = 76 and 14 + 32 = 46 leave a graph of 0 by 0, where a smaller
    // display would give negative sizes.
    display.setBounds (0, 0, 76, 46);
    ASSERT_EQ (display.getPlotArea().getWidth(), 0.0f);
    display.setHandleActive (true, 0, false);
    display.setHandleGain (0.6f, 0, false);
    display.refresh();

    Mouse mouse (display);
    const auto on = display.getHandle (0).getBounds().getCentre();
    mouse.press (on);
    // Makes sure that the press hits a handle; on empty space the drag below would move none and
    // prove nothing.
    ASSERT_TRUE (display.getHandleAt (mouse.pressedAt (on)) >= 0);
    mouse.drag (on + juce::Point<int> (5, 5));
    mouse.release (on + juce::Point<int> (5, 5));
    mouse.doubleClick ({ 70, 40 });

    for (int i = 0; i < VeskDisplay::numHandles; ++i)
    {
        // A drag turns pixels into values by dividing by the plot area's size, so a size of 0
        // could otherwise leave infinity or NaN in them.
        EXPECT_TRUE (std::isfinite (display.gains[(size_t) i].value));
        EXPECT_TRUE (std::isfinite (display.frequencies[(size_t) i].value));
    }

    EXPECT_FLOAT_EQ (display.gains[0].value, 0.6f);
    EXPECT_EQ (listener.count ("values"), 1); // the press only
    // listener is declared after display and destroyed first, so it is taken off the list before
    // that.
    display.removeListener (&listener);
}

TEST (VeskDisplayGestures, AZoomOutDuringADragGoesOnFromThePointer)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f, 0.7f);
    f.addHandle (1, 0.2f, 0.5f);
    const auto start = f.centreOf (0);

    f.mouse.press (start);
    f.mouse.drag (start + juce::Point<int> (0, 30));
    // 30 pixels down take 30 / 276 / 1.5 = 0.0725 from the gain, from 0.7 to about 0.6275.
    const float dragged = f.display.gains[0].value;
    ASSERT_LT (dragged, 0.7f);

    // Another band is automated beyond +/-12 dB meanwhile.
    f.display.setHandleGain (0.95f, 1, false);
    f.display.refresh();
    EXPECT_EQ (f.listener.count ("eqRange 1"), 1);

    f.mouse.drag (start + juce::Point<int> (0, 30));
    // The pointer has not moved since, so the gain must not either. Measured from the press on the
    // wider axis, the same 30 pixels would count as 0.145 and make the gain jump to 0.555.
    EXPECT_FLOAT_EQ (f.display.gains[0].value, dragged);
    f.mouse.release (start + juce::Point<int> (0, 30));
}

TEST (VeskDisplayGestures, HitsPreferTheMostRecentlySelectedHandle)
{
    DisplayFixture f;
    f.addHandle (0, 0.5f);
    f.addHandle (1, 0.5f);
    const auto at = f.centreOf (0);
    // Both boxes cover this spot. Before anything is selected here, the handle added last is the
    // one hit.
    EXPECT_EQ (f.display.getHandleAt (f.mouse.pressedAt (at)), 1);

    f.display.setHandleSelected (true, 0, false);
    EXPECT_EQ (f.display.getHandleAt (f.mouse.pressedAt (at)), 0);

    f.display.setHandleActive (false, 0, false);
    // An inactive handle cannot be hit, however recently it was selected, so the one beneath it
    // answers.
    EXPECT_EQ (f.display.getHandleAt (f.mouse.pressedAt (at)), 1);
    EXPECT_EQ (f.display.getHandleAt (f.mouse.pressedAt (emptySpace)), -1);
}
} // namespace
