/*
 * Starts the portal program on the given bus with an empty log file, and reads the calls back from
 * that file. The constructor returns after the program has reported ready or has failed to; the
 * log's path is the one thing the reading methods share with the program. On a failed start a test
 * failure is added and isRunning() is false.
 */
#include "tests/support/FakeDesktopPortal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

FakeDesktopPortal::FakeDesktopPortal (const std::string& busAddress, const std::vector<Service>& services,
                                      Answer answer)
{
    auto pattern = (std::filesystem::temp_directory_path() / "kzv-portal-log-XXXXXX").string();
    // mkstemp replaces the X's in place, so the pattern holds the file's real name afterwards.
    const int logFile = ::mkstemp (pattern.data());

    if (logFile < 0)
    {
        ADD_FAILURE() << "no log file for the portal";
        return;
    }

    ::close (logFile);
    // Set only once the file exists; an empty path tells the destructor that there is nothing to
    // delete.
    log = pattern;

    std::vector<std::string> arguments { KZV_FAKE_DESKTOP_PORTAL_PROGRAM, busAddress, log,
                                         answer == Answer::asTheDesktop  ? "desktop"
                                         : answer == Answer::withAnError ? "error"
                                                                         : "never" };

    for (const auto service : services)
        arguments.push_back (service == Service::portal ? "portal" : "file-manager");

    // The program writes "ready" to its standard output once it owns its names.
    program = std::make_unique<kzvtest::ReadyProgram> ([&arguments] (int) { return arguments; },
                                                       kzvtest::ReadyProgram::ReadyOn::standardOutput);

    if (program->readyLine() != "ready")
    {
        ADD_FAILURE() << "the fake portal did not start";
        program.reset();
    }
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    // The program goes first, as it writes to the log until it ends.
    program.reset();

    if (! log.empty())
        ::unlink (log.c_str());
}

std::vector<std::string> FakeDesktopPortal::calls() const
{
    // Only whole lines: the program may be writing the next one.
    std::ifstream file (log, std::ios::binary);
    const std::string text { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    std::vector<std::string> lines;

    // Text after the last newline is left out: "a\nb\nc" gives "a" and "b", and "c" appears in a
    // later call once its newline is there.
    for (size_t start = 0, end; (end = text.find ('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back (text.substr (start, end - start));

    return lines;
}

std::vector<std::string> FakeDesktopPortal::waitForCalls (std::size_t count) const
{
    // A steady clock keeps the limit at ten seconds even if the system's time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    auto lines = calls();

    while (lines.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        lines = calls();
    }

    return lines;
}
