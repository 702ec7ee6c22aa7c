/*
 * Forks the test process, runs the body in the child with both output streams sent into a pipe,
 * and gathers in the parent what was printed and how the child ended. If the pipe or the fork
 * fails, the outcome keeps its defaults, which do not count as success.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace childprocess
{
std::string Outcome::describe() const
{
    const auto ending =
        exited ? "exited with status " + std::to_string (status) : "was ended by signal " + std::to_string (status);
    return "the child process " + ending + ", printing:\n" + output;
}

Outcome run (const std::function<void()>& body)
{
    Outcome outcome;
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
    {
        ADD_FAILURE() << "no pipe";
        return outcome;
    }

    // Text still buffered here would be copied by the fork and printed a second time by the child.
    std::fflush (stdout);
    std::fflush (stderr);
    const auto child = fork();

    if (child < 0)
    {
        ADD_FAILURE() << "no child process";
        close (pipeEnds[0]);
        close (pipeEnds[1]);
        return outcome;
    }

    if (child == 0)
    {
        close (pipeEnds[0]);
        dup2 (pipeEnds[1], STDOUT_FILENO);
        dup2 (pipeEnds[1], STDERR_FILENO);
        close (pipeEnds[1]);

        body();

        // Whatever the plug-in left running is not taken down: the host's part is done.
        std::fflush (stdout);
        std::fflush (stderr);
        // Skips the exit handlers and static destructors that the child copied from the test
        // process.
        _exit (testing::Test::HasFailure() ? 1 : 0);
    }

    // While the parent held this end open, the read below would never reach the end of the pipe.
    close (pipeEnds[1]);
    char buffer[4096];
    ssize_t count = 0;

    // Reading comes before waitpid because a child that has filled the pipe blocks until someone
    // reads it.
    while ((count = read (pipeEnds[0], buffer, sizeof (buffer))) > 0 || (count < 0 && errno == EINTR))
        if (count > 0)
            outcome.output.append (buffer, (size_t) count);

    close (pipeEnds[0]);
    int status = 0;

    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }

    outcome.exited = WIFEXITED (status);
    outcome.status = outcome.exited ? WEXITSTATUS (status) : WTERMSIG (status);
    return outcome;
}
} // namespace childprocess
