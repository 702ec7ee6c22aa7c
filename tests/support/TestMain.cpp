#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// Every test process gets a fresh, empty home and configuration folder, so no test can
// read or write the user's real data folder. Free of JUCE, so that programs without the
// framework (the signal-processing tests) share it.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    auto pattern = (std::filesystem::temp_directory_path() / "kzv-test-home-XXXXXX").string();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("kzv tests: cannot make a temporary home folder");
        return EXIT_FAILURE;
    }

    const std::filesystem::path root (pattern);
    const auto config = root / ".config";
    std::filesystem::create_directory (config);

    ::setenv ("HOME", root.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);

    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (root, ignored);
    return result;
}
