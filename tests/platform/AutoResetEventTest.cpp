/*
 * Checks an event that keeps a signal until a wait takes it or a reset drops it.
 */
#include "platform/AutoResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::AutoResetEvent;

TEST (AutoResetEvent, TimesOutWhenNotSignalled)
{
    AutoResetEvent event;
    EXPECT_FALSE (event.wait (5));
}

TEST (AutoResetEvent, KeepsASignalGivenBeforeTheWaitAndThenResets)
{
    AutoResetEvent event;
    event.signal();
    EXPECT_TRUE (event.wait (0));
    EXPECT_FALSE (event.wait (0));
}

TEST (AutoResetEvent, ResetDropsAPendingSignal)
{
    AutoResetEvent event;
    event.signal();
    event.reset();
    EXPECT_FALSE (event.wait (0));
}

TEST (AutoResetEvent, WakesAWaiterOnAnotherThread)
{
    AutoResetEvent event;
    std::atomic<bool> woke { false };

    // The signal may come before or after this thread starts waiting; both orders pass, because an
    // early signal is kept.
    std::thread waiter ([&] { woke = event.wait (5000); });
    event.signal();
    waiter.join();

    EXPECT_TRUE (woke);
}
