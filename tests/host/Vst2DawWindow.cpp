/*
 * Acts as a DAW around one plug-in editor, with an X connection and container window of its own.
 * The constructor opens the editor; after that nothing moves until a caller turns the loop. Each
 * turn takes the waiting X messages, applies the last size asked for, then gives the editor its
 * idle call. A nonzero container marks the window as open, and the methods that work on it return
 * early without one.
 */
#include "tests/host/Vst2DawWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace
{
::Display* xDisplay (void* display)
{
    return static_cast<::Display*> (display);
}
} // namespace

Vst2DawWindow::Vst2DawWindow (rawvst2::Host& hostToUse, juce::Point<int> topLeft, int idlePeriodMilliseconds)
    : host (hostToUse), idlePeriod (idlePeriodMilliseconds)
{
    auto* x = XOpenDisplay (nullptr);
    display = x;

    // The container stays 0 here, so close() and idle() do nothing later.
    if (x == nullptr || host.effect() == nullptr)
        return;

    // Only notes the size, and idle() resizes later: requests for 800x600 and then 900x700 before
    // one turn end in a single resize to 900x700. Set before editOpen, so that a request made
    // during opening is kept.
    host.setSizeWindowHandler ([this] (int width, int height) {
        wantedWidth = width;
        wantedHeight = height;
        resizeWanted = true;
        return true;
    });

    // The editor's size before it opens, as hosts ask for it.
    rawvst2::EditorRect* rect = nullptr;
    host.dispatch (rawvst2::op::editGetRect, 0, 0, &rect);
    const int width = rect != nullptr ? rect->right - rect->left : 400;
    const int height = rect != nullptr ? rect->bottom - rect->top : 300;

    const auto screen = DefaultScreen (x);
    XSetWindowAttributes attributes {};
    attributes.background_pixel = containerColour & 0xffffffu;
    // Keeps the window manager from moving or framing the container, so it stays at topLeft.
    attributes.override_redirect = True;
    container =
        XCreateWindow (x, RootWindow (x, screen), topLeft.x, topLeft.y, (unsigned int) width, (unsigned int) height, 0,
                       CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow (x, container);
    // The server must know the container before its id goes to the plug-in, which may use another
    // connection.
    XSync (x, False);

    host.dispatch (rawvst2::op::editOpen, 0, 0, reinterpret_cast<void*> (container));
}

Vst2DawWindow::~Vst2DawWindow()
{
    // The handler captures this object, so it is removed before the object goes, but after
    // editClose, which may still call it.
    close();
    host.setSizeWindowHandler (nullptr);

    if (auto* x = xDisplay (display))
        XCloseDisplay (x);
}

void Vst2DawWindow::close()
{
    if (container == 0)
        return;

    // A host that closed the effect with its editor open only destroys its window.
    if (host.effect() != nullptr)
        host.dispatch (rawvst2::op::editClose);

    auto* x = xDisplay (display);
    XDestroyWindow (x, container);
    XSync (x, False);
    // Makes a second close(), such as the destructor's, do nothing.
    container = 0;
    focusWindow = 0;
}

void Vst2DawWindow::answerFocusMessages()
{
    auto* x = xDisplay (display);

    if (x == nullptr || container == 0 || focusWindow != 0)
        return;

    // Lies just outside the container's corner and, being InputOnly, draws nothing. It is mapped
    // because X refuses the focus to a window that is not viewable.
    focusWindow = XCreateWindow (x, container, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    XMapWindow (x, focusWindow);

    Atom takeFocus = XInternAtom (x, "WM_TAKE_FOCUS", False);
    XSetWMProtocols (x, container, &takeFocus, 1);
    XSync (x, False);
}

void Vst2DawWindow::setShown (bool shown)
{
    auto* x = xDisplay (display);

    if (x == nullptr || container == 0)
        return;

    if (shown)
        XMapWindow (x, container);
    else
        XUnmapWindow (x, container);

    XSync (x, False);
}

void Vst2DawWindow::idle()
{
    if (container == 0 || host.effect() == nullptr)
        return;

    auto* x = xDisplay (display);

    // Messages sent to the container with no event mask come to the connection that made it.
    while (XPending (x) > 0)
    {
        XEvent event;
        XNextEvent (x, &event);

        if (event.type == ClientMessage && focusWindow != 0
            && event.xclient.message_type == XInternAtom (x, "WM_PROTOCOLS", False)
            && (Atom) event.xclient.data.l[0] == XInternAtom (x, "WM_TAKE_FOCUS", False))
        {
            XSetInputFocus (x, focusWindow, RevertToParent, (Time) event.xclient.data.l[1]);
            XSync (x, False);
        }
    }

    if (resizeWanted)
    {
        resizeWanted = false;
        XResizeWindow (x, container, (unsigned int) wantedWidth, (unsigned int) wantedHeight);
        XSync (x, False);
    }

    // A size asked for during this call waits for the next turn.
    host.dispatch (rawvst2::op::editIdle);
}

bool Vst2DawWindow::runUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMilliseconds);

    for (;;)
    {
        // The turn and the check come before the clock, so even a timeout of 0 gives one of each.
        idle();

        if (condition())
            return true;

        if (std::chrono::steady_clock::now() >= end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (idlePeriod));
    }
}

void Vst2DawWindow::runFor (int milliseconds)
{
    runUntil ([] { return false; }, milliseconds);
}

juce::Rectangle<int> Vst2DawWindow::getContainerArea() const
{
    auto* x = xDisplay (display);
    XWindowAttributes attributes;

    if (x == nullptr || container == 0 || XGetWindowAttributes (x, container, &attributes) == 0)
        return {};

    int left = 0, top = 0;
    ::Window child = 0;
    // The origin is translated to the root window because the attributes give a position relative
    // to the parent.
    XTranslateCoordinates (x, container, attributes.root, 0, 0, &left, &top, &child);
    return { left, top, attributes.width, attributes.height };
}
