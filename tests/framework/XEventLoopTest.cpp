// Before X11's headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

// The framework's X11 declarations come with its module header only when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"

#include <X11/Xlib-xcb.h>
#include <poll.h>

#include <cstdlib>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The X connection's events in the framework's event loop.
//
// Events that Xlib has already read into its queue: every Xlib call that waits for a reply (XSync,
// any round trip) reads all the events that came before it into the queue, and the connection's
// descriptor then has nothing for poll() to see. The framework's loop must handle them at its next
// step all the same, not whenever further input happens to come. The framework makes such calls
// in its messages' callbacks: closing a window (the pop-up menu's, after a choice) syncs with the
// server, which reads in the exposure of what the window uncovered; a clipboard read asks the
// server for the selection's owner.
//
// Events that XCB has read into its own queue: a request made over the display's XCB connection
// that waits for its reply or its error, as the framework's checked queries about windows a host
// may destroy do (whether a window has the keyboard focus, the focus given to a window), reads all
// the events that came before into XCB's queue, which Xlib takes them from only when it reads from
// the connection itself. Such queries run in messages' callbacks: a pop-up menu asks whether any of
// the plug-in's windows has the keyboard focus twenty times a second; the keyboard is handed back to
// the host after a value field's edit.
//
// And the events of a step before its messages: a VST2 host's idle call runs the loop on what
// piled up since its last call, the editor's frame tick and the user's input among them, and the
// frame drawn in that call shows the input only when the input came first.
namespace
{
::Display* frameworkDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

int frameworkConnection()
{
    return juce::X11Symbols::getInstance()->xConnectionNumber (frameworkDisplay());
}

int eventsInXlibsQueue()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (frameworkDisplay(), QueuedAlready);
}

// A component in a host's window that counts the presses it gets, shown and painted, with
// nothing left for the loop to do.
struct PressCounter : public juce::Component
{
    PressCounter()
    {
        setSize (200, 100);
        host.embed (*this);

        // Whatever showing and painting the window left in Xlib's queue is handled, as a host
        // calling for the connection has it handled.
        kzvtest::pumpFor (200);
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (frameworkConnection());
    }

    ~PressCounter() override { removeFromDesktop(); }

    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    ::Window window() const { return (::Window) (juce::pointer_sized_uint) getPeer()->getNativeHandle(); }

    kzvtest::HostXWindow host { { 100, 100, 200, 100 } };
    int presses = 0;
};

// A click of the left button in the window (pressed and released), as another client sends it,
// already handed to the framework's connection by the server when this returns.
void sendClick (::Window window)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    for (const int type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        auto& button = event.xbutton;
        button.type = type;
        button.display = display;
        button.window = window;
        button.root = DefaultRootWindow (display);
        button.time = CurrentTime;
        button.x = 20;
        button.y = 20;
        button.state = type == ButtonRelease ? Button1Mask : 0;
        button.button = Button1;
        button.same_screen = True;

        XSendEvent (display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    XSync (display, False);
    XCloseDisplay (display);
}

// What a message's callback does in the framework: a round trip on its connection, which reads
// the click into Xlib's queue.
void syncFrameworkDisplay()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (frameworkDisplay(), False);
}

// A checked query of the framework's: the input focus, over the display's XCB connection.
void queryFocusOverXcb()
{
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* connection = XGetXCBConnection (frameworkDisplay());
    std::free (xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
}

bool isReadable (int descriptor)
{
    pollfd ready { descriptor, POLLIN, 0 };
    return ::poll (&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0;
}

// One turn of the framework's loop as the plug-in's hosts run it.
struct LoopCase
{
    const char* name;
    std::function<void()> turn;
};

std::ostream& operator<< (std::ostream& stream, const LoopCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<LoopCase>& info)
{
    return info.param.name;
}

const LoopCase loopCases[] = {
    // A VST2 host's idle call, the plug-in's own message thread, a program's main loop: the
    // loop's own steps, each handling what is ready, until nothing is.
    { "TheLoopsOwnSteps",
      [] {
          for (int step = 0; step < 100 && kzvtest::dispatchNextMessage(); ++step)
          {
          }
      } },
    // A VST3 host's run loop: it polls the descriptors the framework gave it and calls back for
    // each one that is ready, here the message queue's; the X connection's shows nothing.
    { "AHostsRunLoopCallingForTheReadyDescriptors",
      [] {
          for (const int descriptor : juce::LinuxEventLoopInternal::getRegisteredFds())
              if (isReadable (descriptor))
                  juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (descriptor);
      } },
};

class EventsInXlibsQueue : public testing::TestWithParam<LoopCase>
{};

TEST_P (EventsInXlibsQueue, AreHandledInTheTurnThatQueuedThem)
{
    PressCounter counter;
    ASSERT_TRUE (counter.host.isValid());
    ASSERT_EQ (eventsInXlibsQueue(), 0);

    int queuedByTheMessage = -1;
    bool connectionReadable = true;
    juce::MessageManager::callAsync ([&] {
        sendClick (counter.window());
        syncFrameworkDisplay();
        queuedByTheMessage = eventsInXlibsQueue();
        connectionReadable = isReadable (frameworkConnection());
    });

    GetParam().turn();

    ASSERT_GT (queuedByTheMessage, 0) << "the message ran and the click waited in Xlib's queue";
    EXPECT_FALSE (connectionReadable);
    EXPECT_EQ (counter.presses, 1);
    EXPECT_EQ (eventsInXlibsQueue(), 0);
}

INSTANTIATE_TEST_SUITE_P (RunLoops, EventsInXlibsQueue, testing::ValuesIn (loopCases), caseName);

class EventsInXcbsQueue : public testing::TestWithParam<LoopCase>
{};

TEST_P (EventsInXcbsQueue, AreHandledInTheTurnThatQueuedThem)
{
    PressCounter counter;
    ASSERT_TRUE (counter.host.isValid());

    bool queryRan = false;
    int inXlibsQueue = -1;
    bool connectionReadable = true;
    juce::MessageManager::callAsync ([&] {
        sendClick (counter.window());
        queryFocusOverXcb();
        queryRan = true;
        inXlibsQueue = eventsInXlibsQueue();
        connectionReadable = isReadable (frameworkConnection());
    });

    GetParam().turn();

    ASSERT_TRUE (queryRan);
    EXPECT_EQ (inXlibsQueue, 0) << "the click waited in XCB's queue, not in Xlib's";
    EXPECT_FALSE (connectionReadable);
    EXPECT_EQ (counter.presses, 1);
}

INSTANTIATE_TEST_SUITE_P (RunLoops, EventsInXcbsQueue, testing::ValuesIn (loopCases), caseName);

TEST (EventsAndMessagesOfOneStep, TheEventsAreHandledFirst)
{
    PressCounter counter;
    ASSERT_TRUE (counter.host.isValid());

    int pressesSeenByTheMessage = -1;
    juce::MessageManager::callAsync ([&] { pressesSeenByTheMessage = counter.presses; });
    sendClick (counter.window());

    // The server hands the click over at once; a loaded machine may take a while.
    pollfd connection { frameworkConnection(), POLLIN, 0 };
    ASSERT_EQ (::poll (&connection, 1, 10000), 1);

    ASSERT_TRUE (kzvtest::dispatchNextMessage());
    EXPECT_EQ (counter.presses, 1);
    EXPECT_EQ (pressesSeenByTheMessage, 1);
}
} // namespace
