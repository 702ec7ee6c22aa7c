#include "tests/host/PrivateXServer.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/XUserInput.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeDesktopPortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/ProcessStartTrap.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/StalledSocket.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>

// The plug-in never starts a process in its host's process, from its load to its end: no fork,
// no program run, on any of its threads or the framework's (a multi-threaded host's child may
// hang in the allocator before its exec). The framework asked dconf and gsettings for the
// desktop's scale and theme in child processes, and links opened through xdg-open. Each host
// runs in a child process of the test whose every thread is under a trap for process starts
// (ProcessStartTrap.h): it loads the plug-in, plays, opens the editor, clicks the edition
// button, which opens the product's web page through the desktop's portal, closes the editor and
// unloads the plug-in. The X server and the session bus with a stand-in for the portal are the
// test's own, started before the host's process.
//
// The same click on a session bus that stalls holds up neither the host's window thread nor the
// editor's close nor the plug-in's unload: the bus takes the first request's connection and
// never greets it, and then keeps its queue of connections full, so that every connect after
// would wait for a place for good.
namespace
{
constexpr int timeoutMilliseconds = 30000;

const juce::String productPage = "https://kestrune.example/kzv-vesk-zq/";

const std::string openedProductPage =
    "org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop org.freedesktop.portal.OpenURI.OpenURI(\"\", \""
    + productPage.toStdString() + "\", {})";

// The plug-in's web site, in its settings file in the configuration folder the test's main made.
void setTheWebSite()
{
    const juce::File configuration (juce::String (juce::CharPointer_UTF8 (std::getenv ("XDG_CONFIG_HOME"))));
    const auto file = configuration.getChildFile ("Kestrune").getChildFile ("KZV Vesk ZQ.conf");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText ("<Kestrune><web site=\"https://kestrune.example\"/></Kestrune>"));
}

// The window of the plug-in's inside the host's container, once it is on the screen; 0 before.
unsigned long editorWindow (::Display* x, unsigned long container)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window editor = 0;

    if (XQueryTree (x, container, &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count && editor == 0; ++i)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (x, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            editor = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return editor;
}

// The edition button, at the toolbar's right end: 24 by 22 from 3 below the top, 1 and 3 in from
// the right edge at 100 %.
juce::Point<int> editionButton (::Display* x, unsigned long editor)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (x, editor, &attributes);
    return { attributes.width - 3 - 1 - 24 / 2, 3 + 22 / 2 };
}

using RunUntil = std::function<bool (const std::function<bool()>&, int)>;

// Clicks the edition button until the request to open the product's page has reached the
// desktop, while the host's loop turns: the editor takes clicks once its curtain has lifted, some
// frames after it shows.
void clickTheEditionButton (::Display* x, unsigned long editor, const std::function<bool()>& reached,
                            const RunUntil& runUntil)
{
    kzvtest::XUserInput input;
    const auto button = editionButton (x, editor);

    for (int click = 0; click < timeoutMilliseconds / 100 && ! reached(); ++click)
    {
        input.press (editor, button);
        input.release (editor, button);
        runUntil (reached, 100);
    }

    EXPECT_TRUE (reached()) << "the edition button opened no page";
}

void clickTheEditionButton (::Display* x, unsigned long editor, const FakeDesktopPortal& portal,
                            const RunUntil& runUntil)
{
    clickTheEditionButton (
        x, editor, [&] { return ! portal.calls().empty(); }, runUntil);
}

// After a click the bus took, a few more while the host's loop turns.
void clickTheEditionButtonOnAStalledBus (::Display* x, unsigned long editor, const StalledSocket& bus,
                                         const RunUntil& runUntil)
{
    clickTheEditionButton (
        x, editor, [&] { return bus.connectionsAccepted() > 0; }, runUntil);

    kzvtest::XUserInput input;
    const auto button = editionButton (x, editor);

    for (int click = 0; click < 3; ++click)
    {
        input.press (editor, button);
        input.release (editor, button);
        runUntil ([] { return false; }, 50);
    }
}

// The screen's work area, which a desktop's window manager sets on the root window: with it, the
// framework asks for each screen's scale too, not only for the desktop's theme.
void markTheWorkArea (::Display* x)
{
    const long area[] = { 0, 0, DisplayWidth (x, DefaultScreen (x)), DisplayHeight (x, DefaultScreen (x)) };
    XChangeProperty (x, DefaultRootWindow (x), XInternAtom (x, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (area), 4);
    XSync (x, False);
}

// The host's part, in the child process; its X server is the test's, its session bus the one
// the portal is on.
void hostUnderTheTrap (const std::string& display, const std::string& bus, const std::function<void (::Display*)>& host)
{
    setenv ("DISPLAY", display.c_str(), 1);
    setenv ("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    setTheWebSite();
    ASSERT_TRUE (processstarttrap::install());

    auto* x = XOpenDisplay (nullptr);
    ASSERT_NE (x, nullptr);
    markTheWorkArea (x);
    host (x);
    XCloseDisplay (x);

    EXPECT_EQ (processstarttrap::attempts(), 0)
        << "the host's process tried to start a process or a program: " << processstarttrap::describe();
}

void expectNoProcessStarted (const std::function<void (::Display*, const FakeDesktopPortal&)>& host)
{
    PrivateXServer server;
    ASSERT_TRUE (server.isRunning());
    PrivateSessionBus bus;
    ASSERT_TRUE (bus.isRunning());
    FakeDesktopPortal portal (bus.address(), { FakeDesktopPortal::Service::portal });
    ASSERT_TRUE (portal.isRunning());

    const auto outcome = childprocess::run (
        [&] { hostUnderTheTrap (server.name(), bus.address(), [&] (::Display* x) { host (x, portal); }); });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();

    // A click the editor took late may have been followed by another.
    const auto calls = portal.calls();
    EXPECT_FALSE (calls.empty());

    for (const auto& call : calls)
        EXPECT_EQ (call, openedProductPage);
}
// The host's part on a bus that stalls, in a child process: the socket and its thread are made
// there, since the test's process forks only while it runs one thread.
void expectNothingHeldUpByAStalledBus (const std::function<void (::Display*, const StalledSocket&)>& host)
{
    PrivateXServer server;
    ASSERT_TRUE (server.isRunning());

    const auto outcome = childprocess::run ([&] {
        const StalledSocket bus (
            kzvtest::scratchFolder().getNonexistentChildFile ("bus", ".socket").getFullPathName().toStdString(),
            StalledSocket::Kind::acceptsOneThenQueueFull);
        ASSERT_TRUE (bus.isListening());
        setenv ("DISPLAY", server.name().c_str(), 1);
        setenv ("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
        setTheWebSite();

        auto* x = XOpenDisplay (nullptr);
        ASSERT_NE (x, nullptr);
        kzvtest::runUnderWatchdog ("the host with a session bus that stalls", 90, [&] { host (x, bus); });
        XCloseDisplay (x);
    });

    EXPECT_TRUE (outcome.succeeded()) << outcome.describe();
}
// A raw VST2 host's editor, from load to unload: the effect resumed (and played a little when
// asked), its editor opened, handed with the host's loop to the use, closed and the effect gone.
void useTheVst2Editor (::Display* x, bool play, const std::function<void (unsigned long, const RunUntil&)>& use)
{
    rawvst2::Host host;
    ASSERT_NE (host.effect(), nullptr);
    host.resume (48000.0, 512);

    if (play)
        host.process (48000, 512, [] (int, int) { return 0.0; });

    Vst2DawWindow window (host, { 0, 0 });
    unsigned long editor = 0;
    ASSERT_TRUE (
        window.runUntil ([&] { return (editor = editorWindow (x, window.getContainer())) != 0; }, timeoutMilliseconds));

    use (editor,
         [&] (const std::function<bool()>& condition, int timeout) { return window.runUntil (condition, timeout); });

    window.close();
    host.suspend();
}

// The same for a raw VST3 host.
void useTheVst3Editor (::Display* x, bool play, const std::function<void (unsigned long, const RunUntil&)>& use)
{
    rawvst3::Plugin plugin;
    ASSERT_TRUE (plugin.isLoaded());
    ASSERT_TRUE (plugin.startProcessing (48000.0, 512));

    for (int block = 0; play && block < 100; ++block)
        plugin.processSilence();

    ASSERT_TRUE (plugin.openEditor ({ 0, 0 }));
    unsigned long editor = 0;
    ASSERT_TRUE (
        plugin.runUntil ([&] { return (editor = editorWindow (x, plugin.getContainer())) != 0; }, timeoutMilliseconds));

    use (editor,
         [&] (const std::function<bool()>& condition, int timeout) { return plugin.runUntil (condition, timeout); });

    plugin.closeEditor();
}
} // namespace

TEST (HostStartsNoProcess, Vst2FromLoadToUnload)
{
    expectNoProcessStarted ([] (::Display* x, const FakeDesktopPortal& portal) {
        useTheVst2Editor (x, true, [&] (unsigned long editor, const RunUntil& runUntil) {
            clickTheEditionButton (x, editor, portal, runUntil);
        });
    });
}

TEST (HostStartsNoProcess, Vst3FromLoadToUnload)
{
    expectNoProcessStarted ([] (::Display* x, const FakeDesktopPortal& portal) {
        useTheVst3Editor (x, true, [&] (unsigned long editor, const RunUntil& runUntil) {
            clickTheEditionButton (x, editor, portal, runUntil);
        });
    });
}

TEST (HostLinksOnAStalledBus, Vst2HoldUpNothing)
{
    expectNothingHeldUpByAStalledBus ([] (::Display* x, const StalledSocket& bus) {
        useTheVst2Editor (x, false, [&] (unsigned long editor, const RunUntil& runUntil) {
            clickTheEditionButtonOnAStalledBus (x, editor, bus, runUntil);
        });
    });
}

TEST (HostLinksOnAStalledBus, Vst3HoldUpNothing)
{
    expectNothingHeldUpByAStalledBus ([] (::Display* x, const StalledSocket& bus) {
        useTheVst3Editor (x, false, [&] (unsigned long editor, const RunUntil& runUntil) {
            clickTheEditionButtonOnAStalledBus (x, editor, bus, runUntil);
        });
    });
}
