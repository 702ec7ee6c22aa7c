#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Two users on one machine, for tests of what one user can do to another's files: a process
// running as root acts as any user id in a child process (as runuser and setpriv do), without
// creating an account. Tests that need it skip where the process is not root.
namespace kzvtest
{
// User ids that no account on a test machine uses.
constexpr uid_t victimUser = 61001;
constexpr uid_t otherUser = 61002;

inline bool canActAsOtherUsers()
{
    return ::geteuid() == 0;
}

// Runs body in a child process as the user (its own group, no supplementary groups) and gives
// its exit status, or -1 when the child could not become the user or ended otherwise.
inline int runAsUser (uid_t user, const std::function<int()>& body)
{
    const pid_t child = ::fork();

    if (child < 0)
        return -1;

    if (child == 0)
    {
        if (::setgroups (0, nullptr) != 0 || ::setresgid (user, user, user) != 0 || ::setresuid (user, user, user) != 0)
            ::_exit (255);

        ::_exit (body());
    }

    int status = 0;

    if (::waitpid (child, &status, 0) != child || ! WIFEXITED (status) || WEXITSTATUS (status) == 255)
        return -1;

    return WEXITSTATUS (status);
}

// A folder below the system's temporary folder that every user may pass through (but not list
// or write to), for the files and folders of several users; removed with its content when the
// object goes.
class SharedScratch
{
public:
    SharedScratch()
    {
        char pattern[] = "/tmp/kzv-users-XXXXXX";

        if (::mkdtemp (pattern) != nullptr && ::chmod (pattern, 0711) == 0)
            folder = juce::File (pattern);
    }

    ~SharedScratch()
    {
        if (folder != juce::File())
            folder.deleteRecursively (false);
    }

    const juce::File& getFolder() const noexcept { return folder; }

    // A folder in it owned by the user, with the given permissions.
    juce::File makeFolder (const juce::String& name, uid_t owner, mode_t permissions) const
    {
        const auto made = folder.getChildFile (name);

        if (! made.createDirectory() || ::chown (made.getFullPathName().toRawUTF8(), owner, owner) != 0
            || ::chmod (made.getFullPathName().toRawUTF8(), permissions) != 0)
            return {};

        return made;
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (SharedScratch)
};
} // namespace kzvtest
