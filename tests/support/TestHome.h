#pragma once

#include <filesystem>

// Points HOME and XDG_CONFIG_HOME at a fresh, empty temporary folder for the life of the
// object, so no test can read or write the user's real data folder; deletes the folder after.
// XDG_RUNTIME_DIR is an empty folder inside it and DBUS_SESSION_BUS_ADDRESS is unset, so that no
// test reaches the user's session bus (and through it the desktop, which would open links): a
// test that needs a bus starts its own. Each test program's main holds one. Free of JUCE, so that
// programs testing code without the framework share it.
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
