#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// Syncs a folder's entries (new names, renames) to the disk, so that they survive a power cut;
// the error, or 0. File systems that cannot sync a folder say so, and that is no failure.
int syncFolder (const juce::File& folder);

// Syncs everything written to the file system that holds item, data and names alike, in one
// call: the end of a write of many files that were each left unsynced (an archive unpacked,
// a folder copied). The error, or 0.
int syncFileSystemOf (const juce::File& item);
} // namespace platform
