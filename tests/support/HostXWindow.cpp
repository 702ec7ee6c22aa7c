/*
 * Opens a separate connection to the X server and creates a window on it, so the server sees these
 * requests as coming from another client than the framework. The connection is held as a void
 * pointer, which keeps Xlib out of the header, and is cast back on use. Methods that change
 * windows over it end in XSync, which waits until the server has processed the requests. Without a
 * display they do nothing.
 */
#include "tests/support/HostXWindow.h"

#include <X11/Xlib.h>

namespace kzvtest
{
namespace
{
::Display* xDisplay (void* display)
{
    return static_cast<::Display*> (display);
}
} // namespace

HostXWindow::HostXWindow (juce::Rectangle<int> area)
{
    auto* x = XOpenDisplay (nullptr);
    display = x;

    if (x == nullptr)
        return;

    const auto screen = DefaultScreen (x);
    XSetWindowAttributes attributes {};
    // Override-redirect keeps a window manager from intercepting the map request, so the window
    // appears where area puts it.
    attributes.override_redirect = True;
    window = XCreateWindow (x, RootWindow (x, screen), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                            (unsigned int) area.getHeight(), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect, &attributes);
    XMapWindow (x, window);
    XSync (x, False);
}

HostXWindow::~HostXWindow()
{
    if (auto* x = xDisplay (display))
    {
        if (window != 0)
            XDestroyWindow (x, window);

        XCloseDisplay (x);
    }
}

void HostXWindow::embed (juce::Component& component)
{
    component.setTopLeftPosition (0, 0);
    // The native parent makes the component's position relative to this window, so (0, 0) set
    // above is its top left corner.
    component.addToDesktop (0, reinterpret_cast<void*> (window));
    component.setVisible (true);
}

void HostXWindow::setMapped (bool mapped)
{
    if (auto* x = xDisplay (display))
    {
        if (mapped)
            XMapWindow (x, window);
        else
            XUnmapWindow (x, window);

        XSync (x, False);
    }
}

void HostXWindow::moveInto (const HostXWindow& other)
{
    if (auto* x = xDisplay (display))
    {
        // Reparenting maps a window again only if it was mapped before; the explicit map also
        // shows one that was hidden.
        XReparentWindow (x, window, other.window, 0, 0);
        XMapWindow (x, window);
        XSync (x, False);
    }
}

void HostXWindow::setComponentWindowMapped (juce::Component& component, bool mapped)
{
    auto* x = xDisplay (display);
    auto* peer = component.getPeer();

    if (x == nullptr || peer == nullptr)
        return;

    const auto native = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();

    if (mapped)
        XMapWindow (x, native);
    else
        XUnmapWindow (x, native);

    XSync (x, False);
}

unsigned long HostXWindow::addChildWindow()
{
    auto* x = xDisplay (display);

    if (x == nullptr || window == 0)
        return 0;

    // An InputOnly window shows nothing but can hold the keyboard focus. X requires its border
    // width and depth to be zero, and CopyFromParent is zero.
    const auto child = XCreateWindow (x, window, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    XMapWindow (x, child);
    XSync (x, False);
    return child;
}

void HostXWindow::giveFocusTo (unsigned long childWindow)
{
    if (auto* x = xDisplay (display))
    {
        // X accepts only a viewable window here, so this window must be mapped as well as the
        // child.
        XSetInputFocus (x, childWindow, RevertToParent, CurrentTime);
        XSync (x, False);
    }
}

void HostXWindow::destroyChildWindow (unsigned long childWindow)
{
    if (auto* x = xDisplay (display))
    {
        XDestroyWindow (x, childWindow);
        XSync (x, False);
    }
}
} // namespace kzvtest
