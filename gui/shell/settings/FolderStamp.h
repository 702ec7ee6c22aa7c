#pragma once

#include "platform/FileStamp.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// What a data folder's user data looked like at one moment: each file's path relative to the
// folder with its stamp (platform::FileStamp: times to the nanosecond, size, inode). Work that
// reads the folder without its lock (an export, the backup before an import) takes one before
// it reads and one under the lock afterwards: when they match, no writer changed the folder
// meanwhile, and what was read holds as if it had been read under the lock. No state; any
// thread.
struct FolderStamp
{
    std::vector<std::pair<juce::String, platform::FileStamp>> files;

    bool operator== (const FolderStamp& other) const { return files == other.files; }
    bool operator!= (const FolderStamp& other) const { return ! operator== (other); }

    // The folder's user data as localData::listFiles finds it.
    static FolderStamp of (const juce::File& folder);
};
