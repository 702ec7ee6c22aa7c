/*
 * Keeps the X input focus moving by creating, focusing and destroying small child windows from a
 * thread with its own display connection, and sends focus messages to the plug-in's window in
 * between. A caller's request refills the round budget and raises a wanted count, then waits for
 * the worker's sent count to reach it. Without a display no worker starts, and requests return at
 * once.
 */
#include "tests/host/WindowChurn.h"

#include <X11/Xlib.h>

#include <chrono>

namespace
{
// The embedding protocol's messages to an embedded window.
constexpr long embedFocusIn = 4;
constexpr long embedFocusOut = 5;
constexpr long embedFocusCurrent = 0;
} // namespace

WindowChurn::WindowChurn (unsigned long hostWindow, unsigned long pluginWindow)
    : host (hostWindow), plugin (pluginWindow), display (XOpenDisplay (nullptr))
{
    auto* x = static_cast<::Display*> (display);

    if (x == nullptr)
        return;

    if (host == 0)
    {
        XSetWindowAttributes attributes {};
        // Window managers leave such a window alone, so it is mapped directly; its children can
        // then be viewable, which XSetInputFocus requires.
        attributes.override_redirect = True;
        host = XCreateWindow (x, DefaultRootWindow (x), 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect, &attributes);
        XMapWindow (x, host);
        XSync (x, False);
    }

    thread = std::thread ([this] { run(); });
}

WindowChurn::~WindowChurn()
{
    stopping = true;

    if (thread.joinable())
        thread.join();

    // Closed only after the join, since the worker uses this connection; closing it also destroys
    // a host window created above.
    if (display != nullptr)
        XCloseDisplay (static_cast<::Display*> (display));
}

void WindowChurn::sendFocusMessage()
{
    if (! thread.joinable())
        return;

    // The budget is reset, not added to, so overlapping bursts do not pile up.
    roundsLeft = roundsPerBurst;
    const int wanted = messagesWanted.fetch_add (1) + 1;

    while (messagesSent.load() < wanted)
        std::this_thread::yield();
}

void WindowChurn::run()
{
    auto* x = static_cast<::Display*> (display);
    const auto embed = XInternAtom (x, "_XEMBED", False);
    const auto protocols = XInternAtom (x, "WM_PROTOCOLS", False);
    const auto takeFocus = XInternAtom (x, "WM_TAKE_FOCUS", False);

    while (! stopping)
    {
        // An unsent message keeps the rounds going even when the budget is used up.
        if (roundsLeft.load() <= 0 && messagesSent.load() == messagesWanted.load())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            continue;
        }

        roundsLeft.fetch_sub (1);
        const auto child =
            XCreateWindow (x, host, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
        XMapWindow (x, child);
        // With RevertToParent, destroying the child below hands the focus back to the host window.
        XSetInputFocus (x, child, RevertToParent, CurrentTime);

        const int sent = messagesSent.load();

        if (sent < messagesWanted.load())
        {
            XEvent message {};
            message.xclient.type = ClientMessage;
            message.xclient.window = plugin;
            message.xclient.format = 32;
            message.xclient.data.l[0] = CurrentTime;

            // Counts 0, 1 and 2 send focus out, take focus and focus in; 3 starts over.
            switch (sent % 3)
            {
                case 0:
                    message.xclient.message_type = embed;
                    message.xclient.data.l[1] = embedFocusOut;
                    break;
                case 1:
                    message.xclient.message_type = protocols;
                    message.xclient.data.l[0] = (long) takeFocus;
                    message.xclient.data.l[1] = CurrentTime;
                    break;
                default:
                    message.xclient.message_type = embed;
                    message.xclient.data.l[1] = embedFocusIn;
                    message.xclient.data.l[2] = embedFocusCurrent;
                    break;
            }

            // An empty event mask delivers the event to the client that created the plug-in's
            // window.
            XSendEvent (x, plugin, False, NoEventMask, &message);
            XFlush (x);
            // Raised after the flush, so a waiting caller resumes with the message already written
            // out, though perhaps not yet handled.
            messagesSent.store (sent + 1);
        }

        XDestroyWindow (x, child);
        XSync (x, False);
    }
}
