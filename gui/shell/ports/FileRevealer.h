#pragma once

#include <juce_core/juce_core.h>

// Shows files and folders in the desktop's file manager. Message thread only; the calls hand the
// request to the desktop and return without waiting for it.
class FileRevealer
{
public:
    virtual ~FileRevealer() = default;

    // Opens the folder itself; false, with nothing opened, when it is no existing folder or there
    // is no desktop to hand it to.
    virtual bool openFolder (const juce::File& folder) = 0;

    // Opens the folder that holds the file or folder, the item selected where the file manager
    // can; false when that folder does not exist or there is no desktop to hand it to.
    virtual bool revealInParent (const juce::File& item) = 0;
};
