/*
 * Checks that the data folder follows XDG_CONFIG_HOME when it holds an absolute path and falls
 * back to the user's application data folder when it is relative.
 */
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace
{
struct ScopedConfigHome
{
    explicit ScopedConfigHome (const char* value)
    {
        // The old value is copied into a string, as the pointer from getenv may not survive the
        // setenv that follows.
        if (const char* old = std::getenv ("XDG_CONFIG_HOME"))
            saved = old;

        if (value != nullptr)
            ::setenv ("XDG_CONFIG_HOME", value, 1);
        else
            ::unsetenv ("XDG_CONFIG_HOME");
    }

    ~ScopedConfigHome() { ::setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1); }

    juce::String saved;
};
} // namespace

TEST (DataFolder, FollowsAnAbsoluteConfigHome)
{
    const ScopedConfigHome home ("/tmp/kzv-config-home");
    EXPECT_EQ (makerDataFolder().getFullPathName(), "/tmp/kzv-config-home/Kestrune");
}

TEST (DataFolder, IgnoresARelativeConfigHome)
{
    const ScopedConfigHome home ("relative/config");
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (userApplicationDataFolder(), expected);
    EXPECT_EQ (makerDataFolder(), expected.getChildFile ("Kestrune"));
}

TEST (DataFolder, TestsNeverSeeTheRealHome)
{
    // Holds only in a run whose HOME contains kzv-test-home and whose configuration folder lies
    // below it, so the environment must be set up before the tests start.
    const juce::String home = std::getenv ("HOME");
    EXPECT_TRUE (makerDataFolder().isAChildOf (juce::File (home)));
    EXPECT_TRUE (home.contains ("kzv-test-home"));
}
