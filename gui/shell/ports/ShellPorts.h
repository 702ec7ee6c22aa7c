#pragma once

#include "gui/shell/ports/Clipboard.h"
#include "gui/shell/ports/FileChoosers.h"
#include "gui/shell/ports/FileRevealer.h"
#include "gui/shell/ports/LinkLauncher.h"
#include "gui/shell/ports/MessageBoxes.h"

#include <memory>

// Everything through which the editor and its overlays reach the desktop: the clipboard,
// links, the file manager, message boxes and file choosers. An editor gets one set when it is
// made, and the boxes and choosers of its set are its own (modal to it alone); tests hand it
// scripted ones.
struct ShellPorts
{
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<LinkLauncher> links;
    std::shared_ptr<FileRevealer> files;
    std::shared_ptr<MessageBoxes> messageBoxes;
    std::shared_ptr<FileChoosers> fileChoosers;

    // A fresh set of the desktop's own: the process's clipboard, the framework's alert windows
    // and file browser, links and folders opened by the desktop's portal or file manager over
    // the session bus.
    static ShellPorts desktop();
};
