/*
 * Creates a uniquely named folder, builds the configuration and runtime folders in it and then
 * points the process's environment at them. The destructor deletes the folder but leaves the
 * variables as they are, so a caller that needs the old values saves them first.
 */
#include "tests/support/TestHome.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace
{
// A new folder of its own below the system's temporary folder.
std::filesystem::path makeTemporaryFolder()
{
    // mkdtemp writes the final name over the six X characters, so the string must be modifiable.
    auto pattern = (std::filesystem::temp_directory_path() / "kzv-test-home-XXXXXX").string();

    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary home folder below "
                                  + std::filesystem::temp_directory_path().string());

    return pattern;
}
} // namespace

ScopedTestHome::ScopedTestHome() : root (makeTemporaryFolder())
{
    const auto config = root / ".config";
    std::filesystem::create_directory (config);
    const auto runtime = root / "runtime";
    std::filesystem::create_directory (runtime);
    std::filesystem::permissions (runtime, std::filesystem::perms::owner_all);

    ::setenv ("HOME", root.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv ("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv ("DBUS_SESSION_BUS_ADDRESS");
}

ScopedTestHome::~ScopedTestHome()
{
    // With an error code, a failed deletion does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all (root, ignored);
}
