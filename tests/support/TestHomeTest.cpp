#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The test's home keeps every test from the user's folders and from the user's session bus,
// through which the desktop would open links; the variables as the user's session has them are
// given back after the check.
TEST (ScopedTestHome, LeavesNoWayToTheUsersFoldersOrSessionBus)
{
    const char* const names[] = { "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS" };
    std::string saved[4];

    for (int i = 0; i < 4; ++i)
        saved[i] = std::getenv (names[i]) != nullptr ? std::getenv (names[i]) : "";

    ::setenv ("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    ::setenv ("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);

    {
        const ScopedTestHome home;
        const auto folder = home.getFolder();

        EXPECT_EQ (std::getenv ("HOME"), folder.string());
        EXPECT_EQ (std::getenv ("XDG_CONFIG_HOME"), (folder / ".config").string());
        ASSERT_NE (std::getenv ("XDG_RUNTIME_DIR"), nullptr);
        EXPECT_EQ (std::getenv ("XDG_RUNTIME_DIR"), (folder / "runtime").string());
        EXPECT_TRUE (std::filesystem::is_empty (folder / "runtime"));
        EXPECT_EQ (std::getenv ("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    }

    for (int i = 0; i < 4; ++i)
        if (saved[i].empty())
            ::unsetenv (names[i]);
        else
            ::setenv (names[i], saved[i].c_str(), 1);
}
