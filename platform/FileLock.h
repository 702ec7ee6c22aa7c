#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// An exclusive lock on a lock file, held while the object lives: one holder at a time among
// all processes, and among all copies of this code loaded into one process (the lock belongs
// to the open file, not to the process, so two plug-in formats in one host exclude each other
// too). The lock file is created when missing, for the user alone (0600: whoever can open a
// file can lock it), and never removed: a removed lock file would let a newcomer lock a new
// file while an older holder still holds the old one. A lock file that another user (not
// root) owns is never locked, so no one else can keep the user's writers out.
//
// Re-entrant on one thread: a nested lock of the same file by the thread that holds it
// succeeds at once. A holder that dies releases the lock with its process.
//
// Waiters take turns: a waiter first holds a turnstile (a lock on the lock file's folder)
// until it has the lock, so a holder that lets go and asks again at once queues behind it
// and no writer in a loop can keep another out until its time runs out. Only a folder of the
// user's that no one else may open serves as the turnstile (the data folder is made so);
// elsewhere the lock alone decides.
class FileLock
{
public:
    // Waits up to timeoutMilliseconds for the lock; isLocked() tells whether it was taken.
    FileLock (const juce::File& lockFile, int timeoutMilliseconds);
    ~FileLock();

    bool isLocked() const noexcept { return locked; }

    // Whether the lock was missed because another holder kept it until the wait ended, rather
    // than because the lock file could not be made, opened or locked at all.
    bool isKeptByAnother() const noexcept { return keptByAnother; }

    // How long the calling thread has paused, in all, waiting for file locks: 0 for a thread
    // that only ever tried them. The measure of a rule like "a host's call never waits for
    // another writer".
    static juce::int64 millisecondsWaitedOnThisThread() noexcept;

private:
    juce::String path;
    int descriptor = -1;
    bool locked = false;
    bool nested = false;
    bool keptByAnother = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
} // namespace platform
