#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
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

juce::int64& waitedOnThisThread() noexcept
{
    thread_local juce::int64 waited = 0;
    return waited;
}

int openLockFile (const juce::String& path)
{
    // A link in the lock file's place is never followed: the lock is the folder's own file. A
    // new one is the user's alone: anyone who can open a file can lock it.
    const auto* name = path.toRawUTF8();
    int descriptor = ::open (name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    // A folder the user cannot write to may still hold a lock file that can be read.
    if (descriptor < 0 && (errno == EACCES || errno == EROFS))
        descriptor = ::open (name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

    struct stat info;

    if (descriptor < 0 || ::fstat (descriptor, &info) != 0)
    {
        if (descriptor >= 0)
            ::close (descriptor);

        return -1;
    }

    // Another user's lock file is never locked: its owner could hold it for ever. (Root's is
    // taken; root can keep anyone out anyway.)
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
    {
        ::close (descriptor);
        return -1;
    }

    // One that an earlier version made open to others is closed to them now.
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::fchmod (descriptor, info.st_mode & 0700);

    return descriptor;
}

// The turnstile: the lock file's folder, where no one but the user can hold it (the user's own
// folder, which no one else may open); -1 where it cannot serve.
int openTurnstile (const juce::File& folder)
{
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info;

    if (descriptor >= 0
        && (::fstat (descriptor, &info) != 0 || info.st_uid != ::geteuid()
            || (info.st_mode & (S_IRGRP | S_IROTH)) != 0))
    {
        ::close (descriptor);
        return -1;
    }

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

    // Waiting goes through a turnstile, the lock file's folder: a waiter holds it until it has
    // the lock, so a holder that lets go and comes back at once (a writer in a loop) waits
    // behind it instead of taking the lock again and again while the waiter sleeps. Where the
    // folder cannot be locked (a file system without the call), or others could open it and
    // hold the turnstile themselves, the lock alone is taken.
    const int turnstile = openTurnstile (lockFile.getParentDirectory());
    bool inTurnstile = turnstile < 0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMilliseconds);

    // The one waiter in the turnstile looks every millisecond, so the lock changes hands
    // without a pause; the others behind it look less often.
    for (int pause = 1;; pause = inTurnstile ? 1 : juce::jmin (pause * 2, 10))
    {
        if (! inTurnstile)
        {
            if (::flock (turnstile, LOCK_EX | LOCK_NB) == 0)
                inTurnstile = true;
            else if (errno != EWOULDBLOCK && errno != EINTR)
                inTurnstile = true; // no turnstile here: the lock alone decides
        }

        if (inTurnstile && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
        {
            locked = true;
            held[path] = 1;
            break;
        }

        if (inTurnstile && errno != EWOULDBLOCK && errno != EINTR)
            break;

        if (juce::Time::getMillisecondCounterHiRes() >= deadline)
        {
            keptByAnother = true;
            break;
        }

        juce::Thread::sleep (pause);
        waitedOnThisThread() += pause;
    }

    // Closing lets go of the turnstile.
    if (turnstile >= 0)
        ::close (turnstile);

    if (! locked)
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

juce::int64 FileLock::millisecondsWaitedOnThisThread() noexcept
{
    return waitedOnThisThread();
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
