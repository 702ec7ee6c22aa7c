#pragma once

#include <atomic>
#include <thread>

// A host's own windows coming and going inside its plug-in window, as GUI toolkits make and drop
// theirs, with the focus messages a plug-in's window gets meanwhile. On a thread and an X
// connection of its own, round after round: it makes a one-pixel window inside the host window,
// gives it the keyboard focus and destroys it at once, which sends the focus back to the host
// window. Each focus message asked for goes to the plug-in's window with the next round (an
// embedder's focus-out and focus-in, the window manager's take-focus, which has the plug-in focus
// its own window, so that the next round's focus change takes it away), and a burst of rounds
// follows, during which the plug-in handles it while windows it may ask about come and go. The
// rounds stop between bursts, so that the events they cause the host's own windows end.
//
// Its own requests go through Xlib, so a fatal error handler fails on them too: the host window
// and the plug-in's window must outlive it.
class WindowChurn
{
public:
    // With no host window, the windows come and go in a top-level window the churn makes (the
    // host's main window, say), which takes the focus from the plug-in's window all the same.
    WindowChurn (unsigned long hostWindow, unsigned long pluginWindow);
    ~WindowChurn();

    WindowChurn (const WindowChurn&) = delete;
    WindowChurn& operator= (const WindowChurn&) = delete;

    // Sends the next focus message with the next round, followed by a burst of rounds, and waits
    // until it has gone out.
    void sendFocusMessage();

    static constexpr int roundsPerBurst = 100;

private:
    void run();

    unsigned long host;
    const unsigned long plugin;
    void* display = nullptr;
    std::atomic<bool> stopping { false };
    std::atomic<int> messagesWanted { 0 };
    std::atomic<int> messagesSent { 0 };
    std::atomic<int> roundsLeft { 0 };
    std::thread thread;
};
