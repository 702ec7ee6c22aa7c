#include "tests/support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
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

    folder = pattern;
    const auto config = folder + "/session.conf";
    std::ofstream (config) << configuration (folder + "/bus");

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return;
    }

    const auto configOption = "--config-file=" + config;
    const auto addressOption = "--print-address=" + std::to_string (pipeEnds[1]);
    const auto child = fork();

    if (child == 0)
    {
        // The daemon writes its address to the pipe once it takes connections.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        close (pipeEnds[0]);
        const auto quiet = open ("/dev/null", O_RDWR);
        dup2 (quiet, STDIN_FILENO);
        dup2 (quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);
        execlp ("dbus-daemon", "dbus-daemon", "--nofork", "--nopidfile", configOption.c_str(), addressOption.c_str(),
                static_cast<char*> (nullptr));
        _exit (127);
    }

    close (pipeEnds[1]);

    if (child < 0)
    {
        close (pipeEnds[0]);
        ADD_FAILURE() << "no process for dbus-daemon";
        return;
    }

    process = child;
    std::string text;
    char c = 0;

    while (true)
    {
        const auto count = read (pipeEnds[0], &c, 1);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0 || c == '\n')
            break;

        text += c;
    }

    close (pipeEnds[0]);
    busAddress = text;

    if (busAddress.empty())
    {
        ADD_FAILURE() << "dbus-daemon did not start";
        stop();
    }
}

PrivateSessionBus::~PrivateSessionBus()
{
    stop();

    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}

void PrivateSessionBus::stop()
{
    if (process <= 0)
        return;

    kill (process, SIGTERM);

    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    process = -1;
}
