/*
 * Sorts a link into a folder request or a URI request; true means only that the opener queued it,
 * since no outcome callback is passed.
 */
#include "gui/shell/ports/DesktopLinkLauncher.h"

DesktopLinkLauncher::DesktopLinkLauncher (std::shared_ptr<DesktopOpener> openerToUse) : opener (std::move (openerToUse))
{
}

bool DesktopLinkLauncher::openLink (const juce::String& link)
{
    if (opener == nullptr || ! isLaunchableLink (link))
        return false;

    // isLaunchableLink takes absolute paths only as existing folders.
    if (juce::File::isAbsolutePath (link))
        return opener->openFolder (juce::File (link));

    return opener->openUri (link);
}
