/*
 * Resolves a program's path, then forks twice: the intermediate process forks the program's
 * process and exits at once, which keeps the caller's wait short and orphans the program. The
 * intermediate's exit status is all that comes back, so the result reflects the second fork and
 * not the execve after it. The argument vector and the descriptor limit are worked out in the
 * parent because the forked side must not allocate.
 */
#include "gui/shell/ports/DetachedProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
bool isExecutable (const std::string& path)
{
    return ::access (path.c_str(), X_OK) == 0;
}

// The program's full path, or empty when it cannot be run.
std::string findProgram (const std::string& program)
{
    if (program.empty())
        return {};

    if (program.find ('/') != std::string::npos)
        return isExecutable (program) ? program : std::string();

    const char* path = std::getenv ("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";

    // With "/a:/b", end is 2 and then 5, after which start is 6, past the size, and the loop
    // stops.
    for (size_t start = 0; start <= folders.size();)
    {
        const auto end = std::min (folders.find (':', start), folders.size());
        const auto folder = folders.substr (start, end - start);

        // Empty and relative entries are skipped, so a PATH lookup does not depend on the working
        // directory.
        if (! folder.empty() && folder.front() == '/')
        {
            const auto candidate = folder + "/" + program;

            if (isExecutable (candidate))
                return candidate;
        }

        start = end + 1;
    }

    return {};
}

int highestDescriptor()
{
    rlimit limit {};

    if (::getrlimit (RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536)
        return 65536;

    return (int) limit.rlim_cur;
}

// Runs in the forked program process. Only async-signal-safe calls: the parent may have had
// other threads holding locks at the fork.
[[noreturn]] void execProgram (const char* path, char* const* argv, int maxDescriptor)
{
    // A signal mask survives execve; without this the program would keep the signals blocked that
    // the calling thread had blocked.
    sigset_t none;
    sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);
    ::setsid();

    const int nullInput = ::open ("/dev/null", O_RDONLY);

    if (nullInput >= 0)
    {
        ::dup2 (nullInput, STDIN_FILENO);

        // When standard input was closed, open may return descriptor 0 itself, which has to stay
        // open.
        if (nullInput != STDIN_FILENO)
            ::close (nullInput);
    }

    for (int fd = STDERR_FILENO + 1; fd < maxDescriptor; ++fd)
        ::close (fd);

    ::execve (path, argv, environ);
    ::_exit (127);
}
} // namespace

bool startDetachedProcess (const std::string& program, const std::vector<std::string>& arguments)
{
    const auto path = findProgram (program);

    if (path.empty())
        return false;

    // Everything the children need is prepared before the fork.
    std::vector<std::string> strings;
    strings.reserve (arguments.size() + 1);
    strings.push_back (program);
    strings.insert (strings.end(), arguments.begin(), arguments.end());

    std::vector<char*> argv;
    argv.reserve (strings.size() + 1);

    for (auto& s : strings)
        argv.push_back (s.data());

    argv.push_back (nullptr);
    const int maxDescriptor = highestDescriptor();

    const pid_t intermediate = ::fork();

    if (intermediate < 0)
        return false;

    if (intermediate == 0)
    {
        const pid_t child = ::fork();

        // Does not return in the child, so the exit below belongs to the intermediate process
        // alone; _exit skips the exit handlers inherited from the host.
        if (child == 0)
            execProgram (path.c_str(), argv.data(), maxDescriptor);

        ::_exit (child > 0 ? 0 : 1);
    }

    int status = 0;
    pid_t waited;

    do
        waited = ::waitpid (intermediate, &status, 0);
    while (waited < 0 && errno == EINTR);

    return waited == intermediate && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
