#pragma once

#include "gui/editor/display/VeskDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// What the EQ display's tests share: synthetic mouse gestures delivered straight to a
// component, a listener that records what the display tells it, and a display at the editor's
// size for each interface scale.
namespace displaytest
{
inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
inline const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
inline const juce::ModifierKeys alt { juce::ModifierKeys::altModifier };
inline const juce::ModifierKeys ctrl { juce::ModifierKeys::commandModifier };

inline juce::ModifierKeys operator+ (juce::ModifierKeys a, juce::ModifierKeys b)
{
    return a.withFlags (b.getRawFlags());
}

// Mouse events made by hand, as JUCE would deliver them to the component.
class Mouse
{
public:
    explicit Mouse (juce::Component& target) : component (target) {}

    void press (juce::Point<int> at, juce::ModifierKeys mods = left);
    void drag (juce::Point<int> to, juce::ModifierKeys mods = left);
    void release (juce::Point<int> at, juce::ModifierKeys mods = left);

    // Press and release at one place.
    void click (juce::Point<int> at, juce::ModifierKeys mods = left);
    void doubleClick (juce::Point<int> at, juce::ModifierKeys mods = left);
    void wheel (juce::Point<int> at, float deltaY, juce::ModifierKeys mods = {}, bool reversed = false);

    // An event at the position, pressed where the last press was.
    juce::MouseEvent event (juce::Point<int> at, juce::ModifierKeys mods, int clicks, bool dragged) const;

    // An event pressed at the position, as a hit test reads it.
    juce::MouseEvent pressedAt (juce::Point<int> at, juce::ModifierKeys mods = left) const;

private:
    juce::Component& component;
    juce::Point<int> downAt;
    bool dragged = false;
};

// Every call of the listener, as text: "pressed", "values", "released", "revert 3",
// "menu", "eqRange 1", "analyzerRange 0".
struct RecordingListener : VeskDisplay::Listener
{
    void displayValuesChanged (VeskDisplay*) override { events.push_back ("values"); }
    void displayPressed (VeskDisplay*) override { events.push_back ("pressed"); }
    void displayReleased (VeskDisplay*) override { events.push_back ("released"); }
    void bandRevertRequested (int handle) override { events.push_back ("revert " + juce::String (handle)); }
    void displayRightClicked (VeskDisplay*, const juce::MouseEvent&) override { events.push_back ("menu"); }
    void eqRangeChanged (VeskDisplay*, int range) override { events.push_back ("eqRange " + juce::String (range)); }

    void analyserRangeChanged (VeskDisplay*, int range) override
    {
        events.push_back ("analyzerRange " + juce::String (range));
    }

    int count (const juce::String& event) const;

    std::vector<juce::String> events;
};

// The display's size in the editor at an interface scale: 809 x 322 at 100 %.
juce::Rectangle<int> displayBounds (float scale);

// A display at the editor's size for the scale, with a recording listener.
struct DisplayFixture
{
    explicit DisplayFixture (float scale = 1.0f, float wheelStep = 0.02f);
    ~DisplayFixture();

    // Switches a handle on at a frequency and gain, then refreshes.
    void addHandle (int handle, float frequency, float gain = 0.5f, bool selected = false);

    juce::Point<int> centreOf (int handle) { return display.getHandle (handle).getBounds().getCentre(); }

    // Clears every changed mark, as the editor's listener does.
    void consumeChanges();

    VeskDisplay display;
    RecordingListener listener;
    Mouse mouse { display };
};
} // namespace displaytest
