#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kzvtest
{
// A one-pixel window off the screen that holds the X keyboard focus, so that the test program
// is the foreground application from its start. JUCE closes a pop-up menu about 10 ms after it
// finds the application in the background, and a program whose windows never had the focus is
// in the background: without this, whether a menu a test opened was still open when it looked
// depended on how soon the menu's timer ran, that is on the machine's load. Each GUI test has
// a display of its own (AllottedDisplay.h), so no other program takes the focus away.
class ForegroundWindow
{
public:
    ForegroundWindow();
    ~ForegroundWindow();

    ForegroundWindow (const ForegroundWindow&) = delete;
    ForegroundWindow& operator= (const ForegroundWindow&) = delete;

    // Whether the window had the focus once it was made (false without a display).
    bool hasFocus() const { return focused; }

private:
    juce::Component window;
    bool focused = false;
};
} // namespace kzvtest
