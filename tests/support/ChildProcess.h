#pragma once

#include <functional>
#include <string>

// Runs part of a test in a child process, such as a host of its own: a plug-in that ends its
// host's process (Xlib's default handlers exit on an X error or a lost server) ends only the
// child, and the test reads how it ended and what it printed; what the child changes for its
// whole process (its environment, a seccomp filter) stays in it. The child is a fork of the test
// process, made while the test process runs no other thread (before any plug-in is loaded in it):
// the body may use the test's expectations, whose failures the child prints and reports through
// its exit status.
namespace childprocess
{
struct Outcome
{
    bool exited = false; // ended by exit() rather than by a signal
    int status = -1;     // the exit status, or the signal's number
    std::string output;  // everything the child wrote to stdout and stderr

    // Ended by returning from the body, with no failed expectation.
    bool succeeded() const { return exited && status == 0; }
    std::string describe() const;
};

Outcome run (const std::function<void()>& body);
} // namespace childprocess
