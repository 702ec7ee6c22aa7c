#include "platform/FileRename.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace platform
{
RenameResult renameWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto source = from.getFullPathName();
    const auto target = to.getFullPathName();

    if (source.isEmpty() || target.isEmpty())
        return RenameResult::failed;

    if (::renameat2 (AT_FDCWD, source.toRawUTF8(), AT_FDCWD, target.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return RenameResult::renamed;

    if (errno == EEXIST)
        return RenameResult::targetExists;

    // File systems without the flag: a hard link, which fails when the target exists, then
    // the old name goes.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return RenameResult::failed;

    if (::link (source.toRawUTF8(), target.toRawUTF8()) != 0)
        return errno == EEXIST ? RenameResult::targetExists : RenameResult::failed;

    if (::unlink (source.toRawUTF8()) != 0)
    {
        ::unlink (target.toRawUTF8());
        return RenameResult::failed;
    }

    return RenameResult::renamed;
}
} // namespace platform
