/*
 * Starts the opener as a detached process for a link that passes isLaunchableLink, and answers
 * false for others.
 */
#include "gui/shell/ports/XdgLinkLauncher.h"

#include "gui/shell/ports/DetachedProcess.h"

XdgLinkLauncher::XdgLinkLauncher (juce::String openerToUse) : opener (std::move (openerToUse)) {}

bool XdgLinkLauncher::openLink (const juce::String& link)
{
    if (! isLaunchableLink (link))
        return false;

    return startDetachedProcess (opener.toStdString(), { link.toStdString() });
}
