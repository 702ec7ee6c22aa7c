/*
 * Checks that a thread can take a lock it already holds, and that another thread cannot until it
 * is released.
 */
#include "platform/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;

TEST (CriticalSection, IsRecursiveOnOneThread)
{
    CriticalSection lock;
    const ScopedLock outer (lock);
    const ScopedTryLock inner (lock);
    EXPECT_TRUE (inner.isLocked());
}

TEST (CriticalSection, TryLockFailsWhileAnotherThreadHoldsIt)
{
    CriticalSection lock;
    // Starts as true, so the false expected below can come only from a failed tryEnter.
    bool otherGotIt = true;

    {
        const ScopedLock held (lock);
        std::thread other ([&] { otherGotIt = lock.tryEnter(); });
        other.join();
    }

    EXPECT_FALSE (otherGotIt);

    std::thread later ([&] {
        otherGotIt = lock.tryEnter();
        if (otherGotIt)
            lock.exit();
    });
    later.join();

    EXPECT_TRUE (otherGotIt);
}
