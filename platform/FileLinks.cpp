#include "platform/FileLinks.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{
bool mayFollowLink (const juce::File& link)
{
    struct stat info, folder;

    if (::lstat (link.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
        return false;

    if (info.st_uid == ::geteuid() || info.st_uid == 0)
        return true;

    // A folder that cannot be looked at is taken for a shared one.
    if (::stat (link.getParentDirectory().getFullPathName().toRawUTF8(), &folder) != 0)
        return false;

    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == 0;
}

juce::File resolveLinks (const juce::File& file)
{
    auto current = file;

    // As many hops as the system itself follows before it calls a chain a loop.
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info;

        if (current.getFullPathName().isEmpty() || ::lstat (current.getFullPathName().toRawUTF8(), &info) != 0
            || ! S_ISLNK (info.st_mode) || ! mayFollowLink (current))
            return current;

        std::vector<char> buffer ((size_t) juce::jmax<off_t> (info.st_size, 255) + 1);
        const auto length = ::readlink (current.getFullPathName().toRawUTF8(), buffer.data(), buffer.size());

        if (length <= 0 || (size_t) length >= buffer.size())
            return current;

        const auto link = juce::String::fromUTF8 (buffer.data(), (int) length);
        current = current.getParentDirectory().getChildFile (link);
    }

    return file;
}
} // namespace platform
