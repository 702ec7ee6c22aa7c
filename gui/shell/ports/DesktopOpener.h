#pragma once

#include "gui/shell/ports/SessionBus.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Asks the desktop to open links and folders over the session bus, so that nothing is started in
// the host's process: its portal (org.freedesktop.portal.OpenURI, which opens web and mail links
// with the user's default programs), and for folders, where no portal takes them, the file
// manager (org.freedesktop.FileManager1). The window the desktop then opens is the service's
// business.
//
// The caller never waits for the bus: a request is handed to a thread of the opener's own
// ("desktop bus"), started with the first request, which makes the requests one after another,
// each over a private connection of its own. A request is given up when the time-out has passed
// since it was handed over, however long it waited for the ones before it, and at once when the
// opener is destroyed, which stops the thread and waits for it.
//
// Threads: the requests and the destructor on one thread at a time (the message thread); the
// outcomes are told on the "desktop bus" thread.
class DesktopOpener
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 2000 };

    // Requests handed over and not yet ended; more are refused until one ends, so that clicks
    // on a bus that does not answer cannot pile up.
    static constexpr size_t maximumPendingRequests = 8;

    // How a request ended: true when a service took it, false when neither took it, no bus
    // answered in time or the opener was destroyed first. Called once for every request handed
    // over, on the "desktop bus" thread, at the latest before the opener's destructor returns.
    using Outcome = std::function<void (bool opened)>;

    explicit DesktopOpener (std::string busAddress = SessionBus::findAddress(),
                            std::chrono::milliseconds timeout = defaultTimeout);
    ~DesktopOpener();

    DesktopOpener (const DesktopOpener&) = delete;
    DesktopOpener& operator= (const DesktopOpener&) = delete;

    // Each hands a request over and returns at once: false, with the outcome never told, when
    // there is nothing to ask (no bus over a Unix socket, an empty or malformed link, no such
    // folder or item) or too many requests are pending.

    // A web or mail link, in the portal (OpenURI).
    bool openUri (const juce::String& uri, Outcome outcome = {});

    // An existing folder itself: the portal opens it as a file handed over by descriptor
    // (OpenFile), or the file manager shows it (ShowFolders).
    bool openFolder (const juce::File& folder, Outcome outcome = {});

    // The folder holding an existing file or folder, with the item selected: the portal's
    // OpenDirectory, or the file manager's ShowItems.
    bool showItem (const juce::File& item, Outcome outcome = {});

private:
    class Worker;

    const std::string address;
    const std::chrono::milliseconds timeout;
    const std::unique_ptr<Worker> worker;
};
