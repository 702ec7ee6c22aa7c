#include "gui/shell/ports/FolderRevealer.h"

FolderRevealer::FolderRevealer (std::shared_ptr<LinkLauncher> launcherToUse) : launcher (std::move (launcherToUse)) {}

bool FolderRevealer::openFolder (const juce::File& folder)
{
    return launcher != nullptr && folder.isDirectory() && launcher->openLink (folder.getFullPathName());
}

bool FolderRevealer::revealInParent (const juce::File& item)
{
    return openFolder (item.getParentDirectory());
}
