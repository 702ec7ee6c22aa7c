/*
 * Checks that the test's own thread and a plain std::thread do not count as real-time while one
 * started as real-time does; the test is skipped where the system refuses such a thread.
 */
#include "platform/RealtimeThread.h"

#include "tests/support/RealtimeThread.h"

#include <gtest/gtest.h>

#include <thread>

TEST (RealtimeThread, TellsARealTimeThreadFromAnOrdinaryOne)
{
    EXPECT_FALSE (platform::isRealtimeThread());

    bool onOrdinaryThread = true;
    std::thread ([&] { onOrdinaryThread = platform::isRealtimeThread(); }).join();
    EXPECT_FALSE (onOrdinaryThread);

    bool onRealtimeThread = false;

    if (! kzvtest::runOnRealtimeThread ([&] { onRealtimeThread = platform::isRealtimeThread(); }))
        GTEST_SKIP() << "the system refuses a real-time thread here";

    EXPECT_TRUE (onRealtimeThread);
}
