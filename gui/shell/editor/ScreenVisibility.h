#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Whether a component can be seen on the screen, as far as the windowing system tells: it is
// showing (it and its parents visible, its top-level window not minimised), and under X11 the
// window it is drawn into is viewable, that is, it and every window it is embedded in are
// mapped. A plug-in host hides a plug-in's window by unmapping it or a window of its own that
// the plug-in's is embedded in, which the framework does not follow: the embedded window keeps
// showing as far as it knows. Window managers unmap minimised windows too. Whether other
// windows cover it is not asked: the X server reports that only as events to the window's own
// connection, which the framework keeps.
//
// The X server is asked over a connection of this object's own, opened at the first look,
// through XCB, which hands an error (a window already destroyed) to the caller instead of to
// Xlib's handler, which is the host's and may end the process. A look costs a round trip to the
// server: callers look at a low rate. Message thread.
class ScreenVisibility
{
public:
    ScreenVisibility();
    ~ScreenVisibility();

    // True when nothing can tell: the component is in no window of its own (no peer), or the X
    // server cannot be reached.
    bool isOnScreen (const juce::Component& component);

private:
    // Whether the native window and every window it is embedded in are mapped.
    bool isViewable (void* nativeWindow);

    struct Connection;
    std::unique_ptr<Connection> connection;
    bool connectionFailed = false;

    JUCE_DECLARE_NON_COPYABLE (ScreenVisibility)
};
