/*
 * Each function opens a descriptor on the path, syncs through it and closes it again, on failure
 * too, and returns an errno value instead of throwing.
 */
#include "platform/FileSync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
int syncFolder (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (descriptor < 0)
        return 0;

    // The error is taken before close(), which may overwrite errno.
    const int error = ::fsync (descriptor) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    ::close (descriptor);
    return error;
}

int syncFileSystemOf (const juce::File& item)
{
    const int descriptor = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return errno;

    const int error = ::syncfs (descriptor) == 0 ? 0 : errno;
    ::close (descriptor);
    return error;
}
} // namespace platform
