/*
 * Tests the opener and the disk before each request; past those tests, the opener's own answer is
 * the result.
 */
#include "gui/shell/ports/FolderRevealer.h"

FolderRevealer::FolderRevealer (std::shared_ptr<DesktopOpener> openerToUse) : opener (std::move (openerToUse)) {}

bool FolderRevealer::openFolder (const juce::File& folder)
{
    return opener != nullptr && folder.isDirectory() && opener->openFolder (folder);
}

bool FolderRevealer::revealInParent (const juce::File& item)
{
    // Both branches below use the opener, so null ends here.
    if (opener == nullptr || ! item.getParentDirectory().isDirectory())
        return false;

    return item.exists() ? opener->showItem (item) : opener->openFolder (item.getParentDirectory());
}
