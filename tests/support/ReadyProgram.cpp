/*
 * Forks and executes a command that holds the writing end of a pipe, then blocks the caller until
 * a newline or the end of the pipe arrives. The process id kept afterwards is what stopping
 * signals and reaps; the destructor stops too.
 */
#include "tests/support/ReadyProgram.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kzvtest
{
ReadyProgram::ReadyProgram (const std::function<std::vector<std::string> (int)>& arguments, ReadyOn readyOn)
{
    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return;

    // Everything the child needs is made before the fork: a child of a process with threads may
    // only make async-signal-safe calls before it runs the program.
    auto texts = arguments (pipeEnds[1]);
    std::vector<char*> argv;

    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);
    const auto quiet = open ("/dev/null", O_RDWR | O_CLOEXEC);
    const auto child = fork();

    if (child == 0)
    {
        prctl (PR_SET_PDEATHSIG, SIGKILL);
        close (pipeEnds[0]);
        dup2 (quiet, STDIN_FILENO);
        dup2 (readyOn == ReadyOn::standardOutput ? pipeEnds[1] : quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);

        if (readyOn == ReadyOn::standardOutput)
            close (pipeEnds[1]);

        // This returns only on failure; _exit then skips the exit handlers and buffered output
        // copied from the parent.
        execvp (argv[0], argv.data());
        _exit (127);
    }

    // The parent drops its own copy, or the read below would never see the end of the pipe when
    // the child dies silently.
    close (pipeEnds[1]);

    if (quiet >= 0)
        close (quiet);

    if (child < 0)
    {
        close (pipeEnds[0]);
        return;
    }

    process = child;
    char c = 0;

    for (;;)
    {
        const auto count = read (pipeEnds[0], &c, 1);

        if (count < 0 && errno == EINTR)
            continue;

        if (count <= 0 || c == '\n')
            break;

        line += c;
    }

    close (pipeEnds[0]);
}

ReadyProgram::~ReadyProgram()
{
    stop();
}

void ReadyProgram::stop()
{
    if (process <= 0)
        return;

    kill (process, SIGTERM);

    while (waitpid (process, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    // A second stop, such as the destructor's, then returns at once.
    process = -1;
}
} // namespace kzvtest
