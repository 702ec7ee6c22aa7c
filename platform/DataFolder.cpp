#include "platform/DataFolder.h"

#include <cstdlib>

namespace platform
{
juce::File userApplicationDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const juce::String path = juce::CharPointer_UTF8 (configHome);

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

juce::File lockFileOf (const juce::File& folder)
{
    return folder.getChildFile (".lock");
}
} // namespace platform
