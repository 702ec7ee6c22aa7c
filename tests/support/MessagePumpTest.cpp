/*
 * Checks that stepping the message loop by hand delivers posted messages and timer callbacks,
 * stops at its timeout, and dispatches nothing when the condition already holds. The tests post
 * with callAsync, which only queues, so a callback runs once the test pumps and not before.
 */
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace
{
TEST (MessagePump, RunsUntilAPostedMessageHasBeenHandled)
{
    bool handled = false;
    juce::MessageManager::callAsync ([&] { handled = true; });

    EXPECT_FALSE (handled);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return handled; }, 10000));
}

TEST (MessagePump, HandlesMessagesPostedFromAnotherThread)
{
    std::atomic<int> handled { 0 };
    std::thread poster ([&] {
        for (int i = 0; i < 20; ++i)
            juce::MessageManager::callAsync ([&] { ++handled; });
    });
    // All 20 messages are queued before pumping begins.
    poster.join();

    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return handled.load() == 20; }, 10000));
}

TEST (MessagePump, GivesUpWhenTheConditionNeverHolds)
{
    const auto start = juce::Time::getMillisecondCounter();

    EXPECT_FALSE (kzvtest::pumpUntil ([] { return false; }, 50));
    // The counter is unsigned, so the difference stays right even if it wraps round.
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 50u);
}

TEST (MessagePump, AConditionThatHoldsHandlesNothing)
{
    bool handled = false;
    juce::MessageManager::callAsync ([&] { handled = true; });

    EXPECT_TRUE (kzvtest::pumpUntil ([] { return true; }, 0));
    EXPECT_FALSE (handled);

    // The message still waiting refers to a local variable, so it has to be handled before the
    // test returns.
    kzvtest::pumpUntilQuiet();
    EXPECT_TRUE (handled);
}

TEST (MessagePump, QuietMeansEveryMessageSoFarHasBeenHandled)
{
    int handled = 0;

    // Each message posts the next, so they arrive one step of the loop apart.
    std::function<void()> post = [&] {
        // The first run makes the count 1 and posts again; the fifth makes it 5 and ends the
        // chain.
        if (++handled < 5)
            juce::MessageManager::callAsync (post);
    };
    juce::MessageManager::callAsync (post);

    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (handled, 5);
}

TEST (MessagePump, TimersFireWhileItRuns)
{
    struct Ticker : juce::Timer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } ticker;

    ticker.startTimer (5);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ticker.ticks >= 3; }, 10000));
    ticker.stopTimer();
}
} // namespace
