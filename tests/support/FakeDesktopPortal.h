#pragma once

#include "tests/support/ReadyProgram.h"

#include <memory>
#include <string>
#include <vector>

// The desktop's services that open links and folders, on a test's private session bus: a
// program of the tests' own (fake_desktop_portal) owns the portal's name
// (org.freedesktop.portal.Desktop, interface org.freedesktop.portal.OpenURI), the file
// manager's (org.freedesktop.FileManager1) or both, answers their methods as the desktop does
// (the portal with a request's object path, the file manager with an empty return), with an
// error, or never, and writes each method call it gets on a line of a log of its own:
//
//   <service> <object> <interface>.<method>(<arguments>)
//
// Strings are written in double quotes, arrays in brackets, dictionaries in braces, and a file
// descriptor as fd("<the path it refers to>", <read-only, write-only or read-write>). The log is
// a file, so that any process of the test can read it. The program ends with this object.
class FakeDesktopPortal
{
public:
    enum class Service
    {
        portal,
        fileManager
    };

    enum class Answer
    {
        asTheDesktop,
        withAnError,
        never
    };

    FakeDesktopPortal (const std::string& busAddress, const std::vector<Service>& services,
                       Answer answer = Answer::asTheDesktop);
    ~FakeDesktopPortal();

    FakeDesktopPortal (const FakeDesktopPortal&) = delete;
    FakeDesktopPortal& operator= (const FakeDesktopPortal&) = delete;

    // Whether the program owns its names on the bus.
    bool isRunning() const { return program != nullptr && program->isRunning(); }

    // The calls so far, oldest first.
    std::vector<std::string> calls() const;

    // The calls once there are at least so many, or all there are after ten seconds.
    std::vector<std::string> waitForCalls (std::size_t count) const;

private:
    std::string log;
    std::unique_ptr<kzvtest::ReadyProgram> program;
};
