/*
 * Builds the data folder's path from the user's configuration directory, creates folders from the
 * outermost missing one inwards, and names a folder's lock file.
 */
#include "platform/DataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace platform
{
juce::File userApplicationDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const juce::String path = juce::CharPointer_UTF8 (configHome);

        // A relative or empty value is ignored, leaving JUCE's default below.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);
    }
#endif

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File makerDataFolder()
{
    return userApplicationDataFolder().getChildFile ("Kestrune");
}

bool createPrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    const auto parent = folder.getParentDirectory();

    // The root is its own parent, which ends the recursion. With only /a present, /a/b is made
    // before /a/b/c, since mkdir creates one level.
    if (folder.getFullPathName().isEmpty() || parent == folder || ! createPrivateFolder (parent))
        return false;

    // Another process may make it at the same moment.
    return (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || errno == EEXIST) && folder.isDirectory();
}

juce::File lockFileOf (const juce::File& folder)
{
    return folder.getChildFile (".lock");
}
} // namespace platform
