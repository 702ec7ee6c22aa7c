#pragma once

#include "gui/shell/ports/LinkLauncher.h"

// Opens links through the desktop's "xdg-open", started with the link as its one argument
// (never through a shell, so quotes and "$(...)" in a link stay text) and reaped at once
// (startDetachedProcess).
class XdgLinkLauncher : public LinkLauncher
{
public:
    // The opener: an absolute path, or a name looked up in PATH when a link opens.
    explicit XdgLinkLauncher (juce::String opener = "xdg-open");

    bool openLink (const juce::String& link) override;

private:
    const juce::String opener;
};
