/*
 * Checks that differences of the 32-bit millisecond counter hold across its wrap, and that a sleep
 * moves it on.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST (Clock, DifferencesAreCorrectAcrossTheWrap)
{
    EXPECT_EQ (millisecondsBetween (100u, 350u), 250u);
    // 0x10 steps to reach zero and 0x10 more make 0x20.
    EXPECT_EQ (millisecondsBetween (0xfffffff0u, 0x10u), 0x20u);
    EXPECT_EQ (millisecondsBetween (0xffffffffu, 0u), 1u);
}

TEST (Clock, SleepAdvancesTheCounter)
{
    const auto before = millisecondCounter();
    sleepMilliseconds (20);
    const auto elapsed = millisecondsBetween (before, millisecondCounter());

    EXPECT_GE (elapsed, 19u);
    EXPECT_LT (elapsed, 5000u);
}
