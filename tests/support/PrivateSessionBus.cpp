/*
 * Runs a dbus-daemon out of a temporary folder that holds both its configuration and its socket.
 * The constructor makes the folder, writes the configuration, starts the daemon and reads its
 * address; a failure to make the folder or get an address is reported to the running test and
 * leaves no daemon. The destructor ends the daemon before it removes the folder.
 */
#include "tests/support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
std::string configuration (const std::string& socket)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=)"
           + socket + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}
} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    auto pattern = (std::filesystem::temp_directory_path() / "kzv-bus-XXXXXX").string();

    if (::mkdtemp (pattern.data()) == nullptr)
    {
        ADD_FAILURE() << "no folder for the bus";
        return;
    }

    // mkdtemp has replaced the X characters in place, so pattern is now the real path. After a
    // failure folder stays empty and the destructor removes nothing.
    folder = pattern;
    const auto config = folder + "/session.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon reads it.
    std::ofstream (config) << configuration (folder + "/bus");

    // The daemon writes its address to the descriptor once it takes connections.
    const auto configOption = "--config-file=" + config;
    daemon = std::make_unique<kzvtest::ReadyProgram> (
        [&configOption] (int ready) {
            return std::vector<std::string> { "dbus-daemon", "--nofork", "--nopidfile", configOption,
                                              "--print-address=" + std::to_string (ready) };
        },
        kzvtest::ReadyProgram::ReadyOn::givenDescriptor);
    busAddress = daemon->readyLine();

    if (busAddress.empty())
    {
        ADD_FAILURE() << "dbus-daemon did not start";
        daemon.reset();
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    daemon.reset();

    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}
