#pragma once

#include <juce_core/juce_core.h>

// Replaces a data folder with another folder beside it, in one step where the file system can
// swap two names at once and in two renames otherwise, so that the folder holds either its
// whole old or its whole new content. The caller holds the folder's lock (FileLock on
// platform::lockFileOf (folder)) throughout. No state; any thread.
namespace folderSwap
{
// Puts replacement (a sibling of folder, on the same file system) in the place of folder, a
// real folder, not a link:
// - the replacement, and each folder and file in it that the folder has under the same
//   relative path, first get the permissions the folder's own had, so that replacing never
//   makes the user's data readable to more people than before;
// - the folder's lock file goes along as the same file (a hard link, or the file itself moved
//   where the file system has none), so that every holder and waiter of the lock, and everyone
//   who comes later, locks one file.
// True when the folder holds the replacement's content (the parent folder is synced, so that the
// swap outlives a power cut), and the old content, with a second name of the lock file, lies
// where the replacement was for the caller to remove; false when the folder holds its old
// content, and the replacement is left to the caller.
bool replace (const juce::File& folder, const juce::File& replacement);
} // namespace folderSwap
