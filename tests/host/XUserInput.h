#pragma once

#include <juce_graphics/juce_graphics.h>

// A user and a window manager acting on another program's windows, as the X server hands their
// input on: a button pressed and released in the window under the pointer, keys to the window
// with the keyboard focus, the focus moved from window to window. The events are sent to their
// windows (XSendEvent) rather than made from a fake device, so the pointer stays where it is and
// no input extension is needed; the programs handle them as they handle the server's own. Keys
// go to the focused window itself, as the server sends them while the pointer is elsewhere.
namespace kzvtest
{
class XUserInput
{
public:
    XUserInput();
    ~XUserInput();

    XUserInput (const XUserInput&) = delete;
    XUserInput& operator= (const XUserInput&) = delete;

    bool hasDisplay() const { return display != nullptr; }

    // Gives the window the keyboard focus as a window manager does (reverting to its parent).
    void focus (unsigned long window);
    // The window with the keyboard focus; 0 when none has it.
    unsigned long focusedWindow() const;

    // The left button pressed or released at a point in the window's own coordinates. A press
    // comes a second after the last event, far from any double-click, or 100 ms after it when it
    // makes a double-click; a release 50 ms after its press.
    void press (unsigned long window, juce::Point<int> where, bool secondOfDoubleClick = false);
    void release (unsigned long window, juce::Point<int> where);

    // The pointer moved to a point in the window with the left button held, 20 ms after the
    // last event: a step of a drag between press and release.
    void drag (unsigned long window, juce::Point<int> where);

    // The right button pressed and released there, as for a context menu.
    void rightClick (unsigned long window, juce::Point<int> where);

    // The pointer moved to a point in the window, for programs that follow where it is rather than
    // the events they get (a pop-up menu highlights the item under it).
    void movePointer (unsigned long window, juce::Point<int> where);

    // Each character (letters and digits) pressed and released, then a key by its name in the
    // X keysym table ("Return", "Escape", "space"), to the window with the focus at that moment.
    void type (const juce::String& text);
    void key (const char* keysymName);

private:
    void sendButton (int type, unsigned long window, juce::Point<int> where, unsigned int number = 1);
    void sendKey (unsigned long keysym);

    void* display = nullptr;
    unsigned long time = 1000; // the events' time stamps, in milliseconds
};
} // namespace kzvtest
