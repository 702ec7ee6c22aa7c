#pragma once

#include "gui/shell/ports/DesktopOpener.h"
#include "gui/shell/ports/LinkLauncher.h"

#include <memory>

// Opens links through the desktop's services on the session bus (DesktopOpener): web and mail
// links in the portal, folders in the portal or the file manager. The link is handed over as it
// is, one string of the request, never a command line.
class DesktopLinkLauncher : public LinkLauncher
{
public:
    explicit DesktopLinkLauncher (std::shared_ptr<DesktopOpener> opener);

    bool openLink (const juce::String& link) override;

private:
    std::shared_ptr<DesktopOpener> opener;
};
