#pragma once

#include "gui/shell/ports/SessionBus.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <string>

// Asks the desktop to open links and folders over the session bus, so that nothing is started in
// the host's process: its portal (org.freedesktop.portal.OpenURI, which opens web and mail links
// with the user's default programs), and for folders, where no portal takes them, the file
// manager (org.freedesktop.FileManager1). Each request opens a private connection to the bus and
// waits for the service's reply, all within the time-out; the window the desktop then opens is
// the service's business. False when neither service took the request. Message thread only.
class DesktopOpener
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 2000 };

    explicit DesktopOpener (std::string busAddress = SessionBus::findAddress(),
                            std::chrono::milliseconds timeout = defaultTimeout);

    // A web or mail link, in the portal (OpenURI).
    bool openUri (const juce::String& uri);

    // An existing folder itself: the portal opens it as a file handed over by descriptor
    // (OpenFile), or the file manager shows it (ShowFolders).
    bool openFolder (const juce::File& folder);

    // The folder holding an existing file or folder, with the item selected: the portal's
    // OpenDirectory, or the file manager's ShowItems.
    bool showItem (const juce::File& item);

private:
    const std::string address;
    const std::chrono::milliseconds timeout;
};
