#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Whether a component can be seen on the screen, as far as the windowing system tells: it is
// showing (it and its parents visible, its top-level window not minimised), and under X11 the
// window it is drawn into is viewable, that is, it and every window it is embedded in are
// mapped. A plug-in host hides a plug-in's window by unmapping it or a window of its own that
// the plug-in's is embedded in, which the framework does not follow: the embedded window keeps
// showing as far as it knows. Window managers unmap minimised windows too. Whether other
// windows cover it is asked only at the pointer (isPointerOver): the X server reports covering
// only as events to the window's own connection, which the framework keeps.
//
// The X server is asked over a connection of this object's own, opened at the first look,
// through XCB, which hands an error (a window already destroyed) to the caller instead of to
// Xlib's handler, which is the host's and may end the process. A look costs a round trip to the
// server: callers look at a low rate, or only once they have been told that something changed.
// Message thread.
class ScreenVisibility
{
public:
    ScreenVisibility();
    ~ScreenVisibility();

    // True when nothing can tell: the component is in no window of its own (no peer), or the X
    // server cannot be reached.
    bool isOnScreen (const juce::Component& component);

    // Whether the pointer is over the window the component is drawn into with no other window in
    // front of it there: the windows under the pointer, walked down from the root as the X server
    // stacks them, lead to it. A user or a window manager may raise another program's window
    // over the editor under a pointer that does not move, which tells the framework nothing: it
    // keeps the pointer over the control it was on. True when nothing can tell, as isOnScreen. A
    // round trip to the server for each window the component's is embedded in.
    bool isPointerOver (const juce::Component& component);

    // From now on calls onChange (on the message thread, from the event loop) whenever the window
    // the component is drawn into, or a window it is embedded in, is mapped, unmapped, reparented
    // or destroyed: the X server tells this object's connection of those windows, whose
    // descriptor the event loop watches. Follows the window the component is in at the call; a
    // later call follows the window it is in then (the same one is followed on). Nothing without
    // a peer or a server.
    void follow (const juce::Component& component, std::function<void()> onChange);

private:
    struct Connection;

    // The connection, opened at the first use; null when the server cannot be reached.
    Connection* getConnection();

    // Whether the native window and every window it is embedded in are mapped.
    bool isViewable (void* nativeWindow);

    // Whether the deepest window under the pointer is the native window.
    bool isUnderPointer (void* nativeWindow);

    // Asks for the structure events of the window and its ancestors, and no more for those of the
    // windows followed before that are no longer among them.
    void followWindowsFrom (unsigned long window);

    // The events the server sent: onChange once for any of a followed window's.
    void handleEvents();

    std::unique_ptr<Connection> connection;
    bool connectionFailed = false;

    std::function<void()> onChange;
    unsigned long followedWindow = 0;
    std::vector<unsigned long> followedWindows; // followedWindow and its ancestors
    bool followedWindowsChanged = false;

    JUCE_DECLARE_NON_COPYABLE (ScreenVisibility)
};
