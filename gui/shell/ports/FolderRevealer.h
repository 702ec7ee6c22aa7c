#pragma once

#include "gui/shell/ports/DesktopOpener.h"
#include "gui/shell/ports/FileRevealer.h"

#include <memory>

// Reveals through the desktop's services on the session bus (DesktopOpener): a folder is opened
// itself, an item is shown selected in the folder that holds it. An item that does not exist
// (a folder the user lost the right to, deleted meanwhile) cannot be selected: its folder opens.
class FolderRevealer : public FileRevealer
{
public:
    explicit FolderRevealer (std::shared_ptr<DesktopOpener> opener);

    bool openFolder (const juce::File& folder) override;
    bool revealInParent (const juce::File& item) override;

private:
    std::shared_ptr<DesktopOpener> opener;
};
