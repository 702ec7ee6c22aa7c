#include "tests/host/PrivateXServer.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>

// A display no window manager has run on (a kiosk or test display, a host started before the
// desktop's manager) lacks the atoms a manager creates, such as WM_PROTOCOLS and WM_STATE: the
// editor opens there in both formats, and the host lives on. Each host runs in a process of its
// own, with Xlib's default error handler, which ends the process at any X error as many hosts'
// handlers do, on a private server on which no client has created any atom yet (the test
// displays have theirs from earlier tests, and from the GUI tests' own guard).
namespace
{
// Every atom the framework's window code once only looked up.
const char* const managerAtoms[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                     "WM_STATE" };

// How many idle turns the host gives the open editor: enough for the error of any request the
// plug-in made before its window showed to come back to it.
constexpr int idleTurnsAfterShowing = 5;
constexpr int showingTimeoutMilliseconds = 30000;

// Whether a window of the plug-in's inside the host's container is on the screen.
bool editorIsViewable (::Display* x, ::Window container)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (x, container, &root, &parent, &children, &count) == 0)
        return false;

    bool viewable = false;

    for (unsigned int i = 0; i < count && ! viewable; ++i)
    {
        XWindowAttributes attributes;
        viewable = XGetWindowAttributes (x, children[i], &attributes) != 0 && attributes.map_state == IsViewable;
    }

    if (children != nullptr)
        XFree (children);

    return viewable;
}

// Starts the private server, points DISPLAY at it and hands the host's own connection on, once
// it has made sure that no manager's atom exists there yet.
void onAFreshDisplay (const std::function<void (::Display*)>& host)
{
    PrivateXServer server;
    ASSERT_TRUE (server.isRunning());
    setenv ("DISPLAY", server.name().c_str(), 1);

    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr);

    for (const auto* name : managerAtoms)
        ASSERT_EQ (XInternAtom (x, name, True), (Atom) None) << name << " exists already";

    host (x);
    XCloseDisplay (x);
}
} // namespace

TEST (HostWithoutWindowManager, TheVst2EditorOpensAndTheHostLivesOn)
{
    const auto outcome = childprocess::run ([] {
        onAFreshDisplay ([] (::Display* x) {
            rawvst2::Host host;
            ASSERT_NE (host.effect(), nullptr);
            EXPECT_NE (host.effect()->flags & rawvst2::effectHasEditor, 0);
            host.resume (48000.0, 512);

            Vst2DawWindow window (host, { 0, 0 });
            EXPECT_TRUE (window.runUntil ([&] { return editorIsViewable (x, window.getContainer()); },
                                          showingTimeoutMilliseconds));

            for (int turn = 0; turn < idleTurnsAfterShowing; ++turn)
                window.idle();

            window.close();
        });
    });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}

TEST (HostWithoutWindowManager, TheVst3EditorOpensAndTheHostLivesOn)
{
    const auto outcome = childprocess::run ([] {
        onAFreshDisplay ([] (::Display* x) {
            rawvst3::Plugin plugin;
            ASSERT_TRUE (plugin.isLoaded());
            ASSERT_TRUE (plugin.startProcessing (48000.0, 512));
            ASSERT_TRUE (plugin.openEditor ({ 0, 0 }));

            EXPECT_TRUE (plugin.runUntil ([&] { return editorIsViewable (x, plugin.getContainer()); },
                                          showingTimeoutMilliseconds));

            for (int turn = 0; turn < idleTurnsAfterShowing; ++turn)
                plugin.runFor (0);

            plugin.closeEditor();
        });
    });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}
