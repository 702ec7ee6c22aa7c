#pragma once

#include <juce_core/juce_core.h>

// Opens a link with the desktop's handler: a web page in the default browser, a new e-mail in
// the default mail program, a folder in the file manager. Message thread only.
class LinkLauncher
{
public:
    virtual ~LinkLauncher() = default;

    // Hands the link to the desktop and returns without waiting for it: false, with nothing
    // opened, for a link isLaunchableLink refuses or when there is no desktop to hand it to.
    virtual bool openLink (const juce::String& link) = 0;
};

// The links a launcher takes: an http or https address with a host, a "mailto:" link, or the
// absolute path of an existing folder. Addresses may hold no white space and no text may hold
// control characters, so a link is always one plain argument for the handler.
bool isLaunchableLink (const juce::String& link);
