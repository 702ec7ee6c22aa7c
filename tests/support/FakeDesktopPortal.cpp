#include "tests/support/FakeDesktopPortal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

FakeDesktopPortal::FakeDesktopPortal (const std::string& busAddress, const std::vector<Service>& services,
                                      Answer answer)
{
    auto pattern = (std::filesystem::temp_directory_path() / "kzv-portal-log-XXXXXX").string();
    const int logFile = ::mkstemp (pattern.data());

    if (logFile < 0)
    {
        ADD_FAILURE() << "no log file for the portal";
        return;
    }

    ::close (logFile);
    log = pattern;

    std::vector<std::string> arguments { KZV_FAKE_DESKTOP_PORTAL_PROGRAM, busAddress, log,
                                         answer == Answer::asTheDesktop  ? "desktop"
                                         : answer == Answer::withAnError ? "error"
                                                                         : "never" };

    for (const auto service : services)
        arguments.push_back (service == Service::portal ? "portal" : "file-manager");

    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return;
    }

    const auto child = fork();

    if (child == 0)
    {
        // The program writes "ready" to its standard output once it owns its names.
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        close (pipeEnds[0]);
        dup2 (pipeEnds[1], STDOUT_FILENO);
        close (pipeEnds[1]);
        execv (argv[0], argv.data());
        _exit (127);
    }

    close (pipeEnds[1]);

    if (child < 0)
    {
        close (pipeEnds[0]);
        ADD_FAILURE() << "no process for the portal";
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

    if (text != "ready")
    {
        ADD_FAILURE() << "the fake portal did not start";
        stop();
    }
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    stop();

    if (! log.empty())
        ::unlink (log.c_str());
}

void FakeDesktopPortal::stop()
{
    if (process <= 0)
        return;

    kill (process, SIGTERM);

    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    process = -1;
}

std::vector<std::string> FakeDesktopPortal::calls() const
{
    // Only whole lines: the program may be writing the next one.
    std::ifstream file (log, std::ios::binary);
    const std::string text { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    std::vector<std::string> lines;

    for (size_t start = 0, end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back (text.substr (start, end - start));

    return lines;
}

std::vector<std::string> FakeDesktopPortal::waitForCalls (std::size_t count) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    auto lines = calls();

    while (lines.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        lines = calls();
    }

    return lines;
}
