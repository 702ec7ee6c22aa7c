/*
 * Implements the shared helpers that drive a display in tests without a real mouse or window.
 * Mouse builds JUCE events and calls the component's handlers directly, remembering the press
 * position and whether a drag has happened between calls. DisplayFixture owns a display at the
 * editor's size and connects the recording listener to it for its whole lifetime.
 */
#include "tests/gui/editor/display/DisplayTestSupport.h"

#include <algorithm>

namespace displaytest
{
namespace
{
// The component is both the receiver and the originator, and the press time equals the event time,
// so a handler sees no time passing since the press.
juce::MouseEvent makeEvent (juce::Component& component, juce::Point<int> at, juce::Point<int> downAt,
                            juce::ModifierKeys mods, int clicks, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt.toFloat(), now,
                             clicks, wasDragged);
}
} // namespace

juce::MouseEvent Mouse::event (juce::Point<int> at, juce::ModifierKeys mods, int clicks, bool wasDragged) const
{
    return makeEvent (component, at, downAt, mods, clicks, wasDragged);
}

juce::MouseEvent Mouse::pressedAt (juce::Point<int> at, juce::ModifierKeys mods) const
{
    return makeEvent (component, at, at, mods, 1, false);
}

void Mouse::press (juce::Point<int> at, juce::ModifierKeys mods)
{
    // The position is stored before the event is built, because event reads downAt; later drags
    // and the release report their distance from here.
    downAt = at;
    dragged = false;
    component.mouseDown (event (at, mods, 1, false));
}

void Mouse::drag (juce::Point<int> to, juce::ModifierKeys mods)
{
    dragged = true;
    component.mouseDrag (event (to, mods, 1, true));
}

void Mouse::release (juce::Point<int> at, juce::ModifierKeys mods)
{
    // The drag flag goes into the event before it is cleared, so mouseUp can tell the end of a
    // drag from a plain click.
    component.mouseUp (event (at, mods, 1, dragged));
    dragged = false;
}

void Mouse::click (juce::Point<int> at, juce::ModifierKeys mods)
{
    press (at, mods);
    release (at, mods);
}

void Mouse::doubleClick (juce::Point<int> at, juce::ModifierKeys mods)
{
    // Only mouseDoubleClick is called; the presses and releases that come with a real double click
    // are not simulated.
    downAt = at;
    component.mouseDoubleClick (event (at, mods, 2, false));
}

void Mouse::wheel (juce::Point<int> at, float deltaY, juce::ModifierKeys mods, bool reversed)
{
    // Every field is given a value, since the struct's own members start out unset.
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    // A wheel event also moves the remembered press position, which matters to a test that turns
    // the wheel between a press and a drag.
    downAt = at;
    component.mouseWheelMove (event (at, mods, 0, false), details);
}

int RecordingListener::count (const juce::String& event) const
{
    // The whole text must match: "revert 3" counts only that handle's reverts, and "revert" alone
    // counts none.
    return (int) std::count (events.begin(), events.end(), event);
}

juce::Rectangle<int> displayBounds (float scale)
{
    // Comparing floats exactly works here because 1.25 and 1.5 have exact binary forms; any other
    // scale gets the 100 % size. Fractions are rounded up, as 809 x 1.25 = 1011.25 becomes 1012.
    if (scale == 1.25f)
        return { 0, 0, 1012, 403 };

    if (scale == 1.5f)
        return { 0, 0, 1214, 483 };

    return { 0, 0, 809, 322 };
}

DisplayFixture::DisplayFixture (float scale, float wheelStep) : display (wheelStep)
{
    display.setScale (scale);
    display.setBounds (displayBounds (scale));
    // The listener is added last, so notifications caused by the set-up do not appear among the
    // recorded events.
    display.addListener (&listener);
}

DisplayFixture::~DisplayFixture()
{
    // The listener is declared after the display and is therefore destroyed first, so it must be
    // removed while both still exist.
    display.removeListener (&listener);
}

void DisplayFixture::addHandle (int handle, float frequency, float gain, bool selected)
{
    display.setHandleActive (true, handle, false);
    display.setHandleFrequency (frequency, handle, false);
    display.setHandleGain (gain, handle, false);
    display.setHandleSelected (selected, handle, false);
    display.refresh();
}

void DisplayFixture::consumeChanges()
{
    // The lists are grouped by element type, since a braced list of pointers needs one common
    // type. Only the marks are cleared; the values stay.
    for (auto* list : { &display.activeFlags, &display.selectedFlags })
        for (auto& tracked : *list)
            tracked.changed = false;

    for (auto* list : { &display.frequencies, &display.gains, &display.qs })
        for (auto& tracked : *list)
            tracked.changed = false;

    for (auto& tracked : display.types)
        tracked.changed = false;
}
} // namespace displaytest
