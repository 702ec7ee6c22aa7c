#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

// Every test process gets a fresh, empty home and configuration folder, so no test can
// read or write the user's real data folder.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const auto root = juce::File::createTempFile ("kzv-test-home");
    root.createDirectory();
    const auto config = root.getChildFile (".config");
    config.createDirectory();

    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    const int result = RUN_ALL_TESTS();

    root.deleteRecursively();
    return result;
}
