/*
 * Presses and releases a simulated mouse on a display and checks which listeners hear of it, and
 * in what order. Listeners append to one shared log, so the sequence across several of them can be
 * compared as a single list. The later tests change the listener list, or destroy the display,
 * from inside a callback and check where the round of calls stops.
 */
#include "tests/gui/editor/display/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using namespace displaytest;

// Writes its name into a shared log and runs an action on each press.
struct NamedListener : VeskDisplay::Listener
{
    NamedListener (std::vector<juce::String>& sharedLog, juce::String listenerName)
        : log (sharedLog), name (std::move (listenerName))
    {
    }

    void displayValuesChanged (VeskDisplay*) override { log.push_back (name + " values"); }

    void displayPressed (VeskDisplay*) override
    {
        // Logged before the action runs, so the press is on record even when the action destroys
        // the display.
        log.push_back (name + " pressed");

        if (onPress)
            onPress();
    }

    // A reference, so the vector must outlive the listener.
    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> onPress;
};

TEST (VeskDisplayListeners, TheNewestIsCalledFirstAndEachOnce)
{
    VeskDisplay display (0.02f);
    display.setBounds (displayBounds (1.0f));
    std::vector<juce::String> log;
    NamedListener a (log, "a"), b (log, "b");

    display.addListener (&a);
    display.addListener (&b);
    // The repeated add must neither duplicate a nor move it: if it became the newest, "a pressed"
    // would come before "b pressed".
    display.addListener (&a);
    display.addListener (nullptr);

    Mouse mouse (display);
    mouse.press ({ 600, 200 });
    // The press round finishes for both listeners before the values round starts.
    EXPECT_EQ (log, (std::vector<juce::String> { "b pressed", "a pressed", "b values", "a values" }));

    log.clear();
    display.removeListener (&b);
    mouse.release ({ 600, 200 });
    EXPECT_EQ (log, (std::vector<juce::String> { "a values" }));
}

TEST (VeskDisplayListeners, AListenerThatDeletesTheDisplayEndsTheRound)
{
    auto display = std::make_unique<VeskDisplay> (0.02f);
    display->setBounds (displayBounds (1.0f));
    std::vector<juce::String> log;
    NamedListener first (log, "first"), last (log, "last");
    display->addListener (&first);
    display->addListener (&last);
    // Captures the owning pointer by reference, so the display dies while its own press callback
    // is still on the stack.
    last.onPress = [&display] { display.reset(); };

    Mouse mouse (*display);
    mouse.press ({ 600, 200 });
    EXPECT_EQ (display, nullptr);
    EXPECT_EQ (log, (std::vector<juce::String> { "last pressed" }));
}

TEST (VeskDisplayListeners, AListenerThatEmptiesTheListEndsTheRound)
{
    VeskDisplay display (0.02f);
    display.setBounds (displayBounds (1.0f));
    std::vector<juce::String> log;
    NamedListener a (log, "a"), b (log, "b"), c (log, "c");

    for (auto* l : { &a, &b, &c })
        display.addListener (l);

    // Being newest, c runs first and removes a and b before their turn; the values round then
    // finds nobody.
    c.onPress = [&] {
        for (auto* l : { &a, &b, &c })
            display.removeListener (l);
    };

    Mouse mouse (display);
    mouse.press ({ 600, 200 });
    EXPECT_EQ (log, (std::vector<juce::String> { "c pressed" }));
}

TEST (VeskDisplayListeners, AListenerThatRemovesItselfLetsTheOthersBeCalled)
{
    VeskDisplay display (0.02f);
    display.setBounds (displayBounds (1.0f));
    std::vector<juce::String> log;
    NamedListener a (log, "a"), b (log, "b"), c (log, "c");

    for (auto* l : { &a, &b, &c })
        display.addListener (l);

    b.onPress = [&] { display.removeListener (&b); };

    Mouse mouse (display);
    mouse.press ({ 600, 200 });
    // Removing b in mid-round must not skip a, and b is already gone when the values round starts.
    EXPECT_EQ (log, (std::vector<juce::String> { "c pressed", "b pressed", "a pressed", "c values", "a values" }));
}

TEST (VeskDisplayListeners, AZoomOutThatDeletesTheDisplayStopsTheRefresh)
{
    struct Deleter : VeskDisplay::Listener
    {
        void displayValuesChanged (VeskDisplay*) override {}
        void eqRangeChanged (VeskDisplay*, int) override { owner.reset(); }
        std::unique_ptr<VeskDisplay> owner;
    } deleter;

    deleter.owner = std::make_unique<VeskDisplay> (0.02f);
    // Kept only for the calls below; it dangles once refresh() has run, so the final check looks
    // at the owner instead.
    auto* display = deleter.owner.get();
    display->setBounds (displayBounds (1.0f));
    display->addListener (&deleter);
    display->setHandleActive (true, 0, false);
    // Full gain on an active handle makes refresh() change the EQ range, which calls the deleter.
    display->setHandleGain (1.0f, 0, false);
    display->refresh();
    EXPECT_EQ (deleter.owner, nullptr);
}
} // namespace
