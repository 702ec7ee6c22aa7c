#pragma once

#include "gui/shell/ports/FileRevealer.h"
#include "gui/shell/ports/LinkLauncher.h"

#include <memory>

// Reveals through a link launcher, which opens folders in the file manager. A desktop's file
// manager cannot be asked to select an item, so revealInParent opens the parent folder.
class FolderRevealer : public FileRevealer
{
public:
    explicit FolderRevealer (std::shared_ptr<LinkLauncher> launcher);

    bool openFolder (const juce::File& folder) override;
    bool revealInParent (const juce::File& item) override;

private:
    std::shared_ptr<LinkLauncher> launcher;
};
