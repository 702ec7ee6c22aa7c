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

    ::Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (x, window, DefaultRootWindow (x), where.x, where.y, &rootX, &rootY, &child);
    time += 20;

    XEvent event {};
    auto& motion = event.xmotion;
    motion.type = MotionNotify;
    motion.display = x;
    motion.window = window;
    motion.root = DefaultRootWindow (x);
    motion.subwindow = None;
    motion.time = time;
    motion.x = where.x;
    motion.y = where.y;
    motion.x_root = rootX;
    motion.y_root = rootY;
    motion.state = Button1Mask;
    motion.is_hint = NotifyNormal;
    motion.same_screen = True;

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
        XWarpPointer (x, None, window, 0, 0, 0, 0, where.x, where.y);
        XSync (x, False);
    }
}

void XUserInput::sendButton (int type, unsigned long window, juce::Point<int> where, unsigned int number)
{
    auto* x = xDisplay (display);

    if (x == nullptr)
        return;

    ::Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (x, window, DefaultRootWindow (x), where.x, where.y, &rootX, &rootY, &child);

    XEvent event {};
    auto& button = event.xbutton;
    button.type = type;
    button.display = x;
    button.window = window;
    button.root = DefaultRootWindow (x);
    button.subwindow = None;
    button.time = time;
    button.x = where.x;
    button.y = where.y;
    button.x_root = rootX;
    button.y_root = rootY;
    button.state = type == ButtonRelease ? (number == Button3 ? Button3Mask : Button1Mask) : 0;
    button.button = number;
    button.same_screen = True;

    XSendEvent (x, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    XSync (x, False);
}

void XUserInput::type (const juce::String& text)
{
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
    const auto target = focusedWindow();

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
