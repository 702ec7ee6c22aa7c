#include "gui/shell/settings/FolderSwap.h"

#include "platform/DataFolder.h"
#include "platform/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folderSwap
{
namespace
{
const char* pathOf (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

// Gives each item under copy the permissions of the item of the same relative path and kind
// under original, never through a link.
void copyPermissions (const juce::File& original, const juce::File& copy)
{
    struct stat from, to;

    if (::lstat (pathOf (original), &from) != 0 || ::lstat (pathOf (copy), &to) != 0)
        return;

    const bool bothFolders = S_ISDIR (from.st_mode) && S_ISDIR (to.st_mode);

    if (! bothFolders && ! (S_ISREG (from.st_mode) && S_ISREG (to.st_mode)))
        return;

    ::chmod (pathOf (copy), from.st_mode & 07777);

    if (bothFolders)
        for (const auto& child :
             copy.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            copyPermissions (original.getChildFile (child.getFileName()), child);
}

// Swaps the two names at once; false, with errno, where the file system cannot.
bool exchange (const juce::File& a, const juce::File& b)
{
    return ::renameat2 (AT_FDCWD, pathOf (a), AT_FDCWD, pathOf (b), RENAME_EXCHANGE) == 0;
}

// The two renames for file systems without the exchange: in between the folder is missing
// for a moment, never half-filled.
bool renameInTwoSteps (const juce::File& folder, const juce::File& replacement)
{
    const auto replaced = folder.getSiblingFile (folder.getFileName() + ".replaced");

    if (replaced.exists() || replaced.isSymbolicLink())
        replaced.deleteRecursively (false);

    if (::rename (pathOf (folder), pathOf (replaced)) != 0)
        return false;

    if (::rename (pathOf (replacement), pathOf (folder)) != 0)
    {
        ::rename (pathOf (replaced), pathOf (folder));
        return false;
    }

    // The old content goes where the caller removes the replacement.
    ::rename (pathOf (replaced), pathOf (replacement));
    return true;
}
} // namespace

bool replace (const juce::File& folder, const juce::File& replacement)
{
    copyPermissions (folder, replacement);

    const auto lock = platform::lockFileOf (folder);
    const auto lockInReplacement = platform::lockFileOf (replacement);
    struct stat info;
    bool movedLock = false;

    if (::lstat (pathOf (lock), &info) == 0 && S_ISREG (info.st_mode))
    {
        if (::link (pathOf (lock), pathOf (lockInReplacement)) != 0)
        {
            if (::rename (pathOf (lock), pathOf (lockInReplacement)) != 0)
                return false;

            movedLock = true;
        }
    }

    bool swapped = exchange (replacement, folder);

    if (! swapped && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
        swapped = renameInTwoSteps (folder, replacement);

    if (! swapped)
    {
        if (movedLock)
            ::rename (pathOf (lockInReplacement), pathOf (lock));

        return false;
    }

    platform::syncFolder (folder.getParentDirectory());
    return true;
}
} // namespace folderSwap
