#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// What the tests of the user's files need beyond one process's view: other processes that
// write the same files.
namespace fileTest
{
// A process of its own that runs job (a fork of this one: the same data folder, a state of its
// own from here on) and ends with its result as exit status, once released. Nothing of the
// test framework runs in it.
class ChildProcess
{
public:
    explicit ChildProcess (std::function<int()> job)
    {
        int fds[2] = { -1, -1 };

        if (::pipe (fds) != 0)
            return;

        pid = ::fork();

        if (pid == 0)
        {
            ::close (fds[1]);
            char go = 0;
            [[maybe_unused]] const auto received = ::read (fds[0], &go, 1);
            ::_exit (job());
        }

        ::close (fds[0]);
        releaseEnd = fds[1];
    }

    ~ChildProcess()
    {
        if (pid > 0 && ! ended)
        {
            ::kill (pid, SIGKILL);
            wait();
        }

        if (releaseEnd >= 0)
            ::close (releaseEnd);
    }

    bool started() const noexcept { return pid > 0; }

    // Lets the job run (until then it waits, so that several children start together). A byte
    // says so, not the pipe's end: children forked later hold copies of this end.
    void release()
    {
        if (releaseEnd >= 0)
        {
            const char go = 'g';
            [[maybe_unused]] const auto sent = ::write (releaseEnd, &go, 1);
            ::close (releaseEnd);
            releaseEnd = -1;
        }
    }

    void kill() { ::kill (pid, SIGKILL); }

    // The job's result; 128 + the signal's number when a signal ended it.
    int wait()
    {
        if (ended)
            return status;

        int raw = 0;

        while (::waitpid (pid, &raw, 0) < 0 && errno == EINTR)
        {
        }

        ended = true;
        status = WIFEXITED (raw) ? WEXITSTATUS (raw) : 128 + WTERMSIG (raw);
        return status;
    }

private:
    pid_t pid = -1;
    int releaseEnd = -1;
    bool ended = false;
    int status = -1;

    JUCE_DECLARE_NON_COPYABLE (ChildProcess)
};

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace fileTest
