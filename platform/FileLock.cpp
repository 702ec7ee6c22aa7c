#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{
namespace
{
// The lock files this thread holds, with their nesting depth.
std::map<juce::String, int>& heldByThisThread()
{
    thread_local std::map<juce::String, int> held;
    return held;
}

int openLockFile (const juce::String& path)
{
    // A link in the lock file's place is never followed: the lock is the folder's own file.
    const auto* name = path.toRawUTF8();
    int descriptor = ::open (name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);

    // A folder the user cannot write to may still hold a lock file that can be read.
    if (descriptor < 0 && (errno == EACCES || errno == EROFS))
        descriptor = ::open (name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

    return descriptor;
}
} // namespace

FileLock::FileLock (const juce::File& lockFile, int timeoutMilliseconds) : path (lockFile.getFullPathName())
{
    if (path.isEmpty())
        return;

    auto& held = heldByThisThread();

    if (const auto found = held.find (path); found != held.end())
    {
        ++found->second;
        locked = nested = true;
        return;
    }

    descriptor = openLockFile (path);

    if (descriptor < 0)
        return;

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMilliseconds);

    for (int pause = 1;; pause = juce::jmin (pause * 2, 20))
    {
        if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            held[path] = 1;
            return;
        }

        if ((errno != EWOULDBLOCK && errno != EINTR) || juce::Time::getMillisecondCounterHiRes() >= deadline)
            break;

        juce::Thread::sleep (pause);
    }

    ::close (descriptor);
    descriptor = -1;
}

FileLock::~FileLock()
{
    if (! locked)
        return;

    auto& held = heldByThisThread();

    if (const auto found = held.find (path); found != held.end() && --found->second == 0)
        held.erase (found);

    if (! nested)
    {
        ::flock (descriptor, LOCK_UN);
        ::close (descriptor);
    }
}
} // namespace platform
