#pragma once

#include <filesystem>

// Points HOME and XDG_CONFIG_HOME at a fresh, empty temporary folder for the life of the
// object, so no test can read or write the user's real data folder; deletes the folder after.
// Each test program's main holds one. Free of JUCE, so that programs testing code without the
// framework share it.
class ScopedTestHome
{
public:
    ScopedTestHome();
    ~ScopedTestHome();

    ScopedTestHome (const ScopedTestHome&) = delete;
    ScopedTestHome& operator= (const ScopedTestHome&) = delete;

    const std::filesystem::path& getFolder() const { return root; }

private:
    std::filesystem::path root;
};
