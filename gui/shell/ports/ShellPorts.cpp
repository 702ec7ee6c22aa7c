/*
 * Builds one set of desktop ports in which links and folders share a single opener, and the file
 * choosers hold the same message boxes as the set.
 */
#include "gui/shell/ports/ShellPorts.h"

#include "gui/shell/ports/AlertWindowBoxes.h"
#include "gui/shell/ports/DesktopClipboard.h"
#include "gui/shell/ports/DesktopLinkLauncher.h"
#include "gui/shell/ports/DialogFileChoosers.h"
#include "gui/shell/ports/FolderRevealer.h"

ShellPorts ShellPorts::desktop()
{
    auto opener = std::make_shared<DesktopOpener>();

    ShellPorts ports;
    ports.clipboard = std::make_shared<DesktopClipboard>();
    ports.links = std::make_shared<DesktopLinkLauncher> (opener);
    ports.files = std::make_shared<FolderRevealer> (opener);
    ports.messageBoxes = std::make_shared<AlertWindowBoxes>();
    // Comes after the boxes, whose pointer it copies.
    ports.fileChoosers = std::make_shared<DialogFileChoosers> (ports.messageBoxes);
    return ports;
}
