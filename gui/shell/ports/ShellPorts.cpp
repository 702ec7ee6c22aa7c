#include "gui/shell/ports/ShellPorts.h"

#include "gui/shell/ports/AlertWindowBoxes.h"
#include "gui/shell/ports/DesktopClipboard.h"
#include "gui/shell/ports/DialogFileChoosers.h"
#include "gui/shell/ports/FolderRevealer.h"
#include "gui/shell/ports/XdgLinkLauncher.h"

ShellPorts ShellPorts::desktop()
{
    auto links = std::make_shared<XdgLinkLauncher>();

    ShellPorts ports;
    ports.clipboard = std::make_shared<DesktopClipboard>();
    ports.links = links;
    ports.files = std::make_shared<FolderRevealer> (links);
    ports.messageBoxes = std::make_shared<AlertWindowBoxes>();
    ports.fileChoosers = std::make_shared<DialogFileChoosers> (ports.messageBoxes);
    return ports;
}
