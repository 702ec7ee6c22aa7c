/*
 * Plays the user over an X connection of its own. Button, drag and key methods fill an event,
 * stamp it from the shared time counter and send it to a window, then wait in XSync until the
 * server has handled the requests. The counter only moves forward, so the order of calls sets the
 * spacing that receivers see. Keys need a focused window first. Without a display nothing is sent
 * and focusedWindow() gives 0.
 */
#include "tests/host/XUserInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kzvtest
{
namespace
{
::Display* xDisplay (void* display)
{
    return static_cast<::Display*> (display);
}

// Fills what a button and a motion event share: the window, the point in it and on the root
// window, the time.
template <typename PointerEvent>
void placeAt (PointerEvent& event, ::Display* x, unsigned long window, juce::Point<int> where, unsigned long time)
{
    ::Window child = 0;
    // The event carries the point twice, in the window and on the root window; the server works
    // out neither for a sent event.
    XTranslateCoordinates (x, window, DefaultRootWindow (x), where.x, where.y, &event.x_root, &event.y_root, &child);
    event.display = x;
    event.window = window;
    event.root = DefaultRootWindow (x);
    event.subwindow = None;
    event.time = time;
    event.x = where.x;
    event.y = where.y;
    event.same_screen = True;
}
} // namespace

XUserInput::XUserInput() : display (XOpenDisplay (nullptr)) {}

XUserInput::~XUserInput()
{
    if (auto* x = xDisplay (display))
        XCloseDisplay (x);
}

void XUserInput::focus (unsigned long window)
{
    if (auto* x = xDisplay (display))
    {
        XSetInputFocus (x, window, RevertToParent, CurrentTime);
        XSync (x, False);
    }
}

unsigned long XUserInput::focusedWindow() const
{
    auto* x = xDisplay (display);

    if (x == nullptr)
        return 0;

    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus (x, &focused, &revert);
    // PointerRoot means the focus follows the pointer, so no one window holds it; None is 0
    // already.
    return focused == PointerRoot ? 0 : focused;
}

void XUserInput::press (unsigned long window, juce::Point<int> where, bool secondOfDoubleClick)
{
    time += secondOfDoubleClick ? 100 : 1000;
    sendButton (ButtonPress, window, where);
}

void XUserInput::release (unsigned long window, juce::Point<int> where)
{
    time += 50;
    sendButton (ButtonRelease, window, where);
}

void XUserInput::drag (unsigned long window, juce::Point<int> where)
{
    auto* x = xDisplay (display);

    if (x == nullptr)
        return;

    time += 20;

    XEvent event {};
    auto& motion = event.xmotion;
    motion.type = MotionNotify;
    placeAt (motion, x, window, where, time);
    motion.state = Button1Mask;
    motion.is_hint = NotifyNormal;

    XSendEvent (x, window, True, PointerMotionMask | ButtonMotionMask | Button1MotionMask, &event);
    XSync (x, False);
}

void XUserInput::rightClick (unsigned long window, juce::Point<int> where)
{
    time += 1000;
    sendButton (ButtonPress, window, where, Button3);
    time += 50;
    sendButton (ButtonRelease, window, where, Button3);
}

void XUserInput::movePointer (unsigned long window, juce::Point<int> where)
{
    if (auto* x = xDisplay (display))
    {
        // With no source window the pointer moves from wherever it is, and the point counts from
        // the target window's origin.
        XWarpPointer (x, None, window, 0, 0, 0, 0, where.x, where.y);
        XSync (x, False);
    }
}

void XUserInput::sendButton (int type, unsigned long window, juce::Point<int> where, unsigned int number)
{
    auto* x = xDisplay (display);

    if (x == nullptr)
        return;

    XEvent event {};
    auto& button = event.xbutton;
    button.type = type;
    placeAt (button, x, window, where, time);
    // X reports the buttons as they were just before the event: none for a press, the button
    // itself for its release.
    button.state = type == ButtonRelease ? (number == Button3 ? Button3Mask : Button1Mask) : 0;
    button.button = number;

    XSendEvent (x, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync (x, False);
}

void XUserInput::type (const juce::String& text)
{
    // Each character asks for the focus anew, so the rest of the text follows if a key moves it.
    for (const auto character : text)
        sendKey (XStringToKeysym (juce::String::charToString (character).toRawUTF8()));
}

void XUserInput::key (const char* keysymName)
{
    sendKey (XStringToKeysym (keysymName));
}

void XUserInput::sendKey (unsigned long keysym)
{
    auto* x = xDisplay (display);
    // Asked once, so press and release go to the same window even if the press moves the focus.
    const auto target = focusedWindow();

    // A name or character that Xlib has no keysym for gives NoSymbol and sends nothing.
    if (x == nullptr || target == 0 || keysym == NoSymbol)
        return;

    XEvent event {};
    auto& key = event.xkey;
    key.display = x;
    key.window = target;
    key.root = DefaultRootWindow (x);
    key.subwindow = None;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode (x, (KeySym) keysym);

    for (const int type : { KeyPress, KeyRelease })
    {
        time += 20;
        key.type = type;
        key.time = time;
        XSendEvent (x, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }

    XSync (x, False);
}
} // namespace kzvtest
