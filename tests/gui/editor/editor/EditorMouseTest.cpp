/*
 * Hands made-up mouse events to the editor and checks resizing by the grip, deselection by a click
 * and stepping through bands with the wheel. The events go straight to the component's mouse
 * methods, so their positions must be in that component's own coordinates. The wheel tests share a
 * fixture with two active bands and read the shown control set after a tick, since the step
 * becomes visible there.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "processor/ProductParameterIndex.h"

namespace
{
using editorTest::EditorFixture;

// The position doubles as the mouse-down position, even for a drag, so JUCE's offset from the drag
// start is zero in these events. The resize expected below has to come from comparing the
// positions of successive events. It serves for any component, not only the editor.
juce::MouseEvent at (juce::Component& editor, juce::Point<int> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &editor, &editor, now, position.toFloat(), now, 1,
                             false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
} // namespace

TEST (EditorMouse, TheGripResizesTheEditorByTheDragAndLightsWhileHoveredOrDragged)
{
    EditorFixture f;
    auto& e = *f.editor;
    // Five pixels inside the bottom right corner. It is computed once, so after the resize it
    // names the old corner.
    const juce::Point<int> grip (e.getWidth() - 5, e.getHeight() - 5);

    e.mouseMove (at (e, grip, {}));
    EXPECT_TRUE (e.getBackground().isGripHovered());
    e.mouseMove (at (e, { 100, 100 }, {}));
    EXPECT_FALSE (e.getBackground().isGripHovered());

    e.mouseDown (at (e, grip, leftButton));
    EXPECT_TRUE (e.isResizeDragActive());
    // The editor grows by exactly the distance from the press: 120 wider gives 950 and 60 higher
    // gives 658.
    e.mouseDrag (at (e, grip + juce::Point<int> (120, 60), leftButton));
    EXPECT_EQ (e.getWidth(), 830 + 120);
    EXPECT_EQ (e.getHeight(), 598 + 60);
    EXPECT_TRUE (e.getBackground().isGripDragged());

    // The release ends the drag even though this point no longer lies in the corner of the larger
    // editor.
    e.mouseUp (at (e, grip, {}));
    EXPECT_FALSE (e.isResizeDragActive());
    EXPECT_FALSE (e.getBackground().isGripDragged());

    // A drag that did not start in the grip resizes nothing.
    e.mouseDown (at (e, { 100, 100 }, leftButton));
    e.mouseDrag (at (e, { 200, 200 }, leftButton));
    // Still the 950 from the first drag, since the press at 100, 100 started none.
    EXPECT_EQ (e.getWidth(), 830 + 120);
}

TEST (EditorMouse, AClickInTheBandStripDeselectsEverything)
{
    EditorFixture f;
    // One band and one filter are selected, as the click must clear both kinds.
    f.processor->setParameterFromEditor (BandControls::parameterIndex (1, BandControls::selected), 1.0f);
    f.processor->setParameterFromEditor (ProductParam::hpSelected, 1.0f);

    f.editor->mouseDown (at (*f.editor, { 5, f.editor->getHeight() - 200 }, leftButton));
    EXPECT_FALSE (f.state().getBoolValue (BandControls::parameterIndex (1, BandControls::selected)));
    EXPECT_FALSE (f.state().getBoolValue (ProductParam::hpSelected));
}

namespace
{
// Describes a stepped wheel, not a trackpad: isSmooth is off. Positive deltaY means up unless the
// movement is marked as reversed.
juce::MouseWheelDetails wheelOf (float deltaX, float deltaY, bool reversed = false, bool inertial = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = false;
    wheel.isInertial = inertial;
    return wheel;
}

// Bands II and IV on, band II selected and shown.
struct WheelFixture : EditorFixture
{
    WheelFixture()
    {
        // Writes all six bands, so the wheel tests do not depend on which ones are active by
        // default.
        for (int b = 0; b < 6; ++b)
            processor->setParameterFromEditor (BandControls::parameterIndex (b, BandControls::active),
                                               b == 1 || b == 3 ? 1.0f : 0.0f);

        select (1);
    }

    // Writes the flag of every band, so -1 matches none and leaves nothing selected, which shows
    // the wide band.
    void select (int band)
    {
        for (int b = 0; b < 6; ++b)
            processor->setParameterFromEditor (BandControls::parameterIndex (b, BandControls::selected),
                                               b == band ? 1.0f : 0.0f);

        tick (1);
    }

    int shown()
    {
        // The wheel changes the selection and the control set follows in the frame, so the tick
        // must come before the reading.
        tick (1);
        return editor->getControlSet();
    }

    // A point of the band row beside every control.
    juce::Point<int> inBandRow() { return { 2, editor->getControlsPanel().getHeight() - 248 }; }
};
} // namespace

TEST (EditorMouse, TheWheelOverTheBandRowStepsThroughTheActiveBands)
{
    struct Case
    {
        const char* what;
        juce::MouseWheelDetails wheel;
        int from, to;
    };

    // Only bands 1 and 3 are active, so up from 1 skips 2. Below the first active band lies the
    // wide band, and up from there returns to 1. A reversed -0.5 counts as up, a positive sideways
    // movement as down, and inertial events are ignored, so that a flick does not run on through
    // the bands.
    const Case cases[] = {
        { "up", wheelOf (0.0f, 0.5f), 1, 3 },
        { "down", wheelOf (0.0f, -0.5f), 3, 1 },
        { "down from the first active band", wheelOf (0.0f, -0.5f), 1, ControlSets::wideBandSet },
        { "up from the wide band", wheelOf (0.0f, 0.5f), -1, 1 },
        { "reversed down", wheelOf (0.0f, -0.5f, true), 1, 3 },
        { "sideways only", wheelOf (0.5f, 0.0f), 3, 1 },
        { "inertial", wheelOf (0.0f, 0.5f, false, true), 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new fixture for each case, so no selection is carried over from the case before.
        WheelFixture f;
        f.select (c.from);
        f.editor->mouseWheelMove (at (*f.editor, f.inBandRow(), {}), c.wheel);
        EXPECT_EQ (f.shown(), c.to);
    }

    // Above the band row the wheel steps nothing.
    WheelFixture f;
    // The same movement that steps from 1 to 3 over the row must leave band 1 shown here.
    f.editor->mouseWheelMove (at (*f.editor, { 2, 100 }, {}), wheelOf (0.0f, 0.5f));
    EXPECT_EQ (f.shown(), 1);
}

TEST (EditorMouse, TheWheelOnAKnobOrTheDisplayMovesThatAndStepsNoBand)
{
    WheelFixture f;
    auto& gain = f.editor->getBand (1).gainSlider;
    // The slider has to be on screen for a real wheel to reach it, which also confirms that band 1
    // is the one shown.
    ASSERT_TRUE (gain.isVisible());
    const float before = f.state().getNormalisedValue (BandControls::parameterIndex (1, BandControls::gain));

    const auto centre = gain.getLocalBounds().getCentre();
    // Goes to the slider itself; the editor must not take the same movement as a band step too.
    gain.mouseWheelMove (at (gain, centre, {}), wheelOf (0.0f, 0.5f));
    EXPECT_NE (f.state().getNormalisedValue (BandControls::parameterIndex (1, BandControls::gain)), before);
    EXPECT_EQ (f.shown(), 1);

    auto& display = f.editor->getDisplay();
    display.mouseWheelMove (at (display, display.getLocalBounds().getCentre(), {}), wheelOf (0.0f, 0.5f));
    EXPECT_EQ (f.shown(), 1);
}
