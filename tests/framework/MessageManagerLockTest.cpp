#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// A bound on waits for the message thread that only a hang reaches.
constexpr auto hangBound = 60s;

// The message thread a plug-in runs on Linux: a thread of its own that owns the message manager
// and runs its dispatch loop, beside the host's threads, which take the message-manager lock.
class MessageThread
{
public:
    MessageThread()
    {
        auto ready = started.get_future();

        thread = std::thread ([this] {
            auto* messageManager = juce::MessageManager::getInstance();
            messageManager->setCurrentThreadAsMessageThread();
            started.set_value();
            messageManager->runDispatchLoop();
        });

        ready.wait();
    }

    ~MessageThread()
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        thread.join();
        juce::MessageManager::deleteInstance();
    }

    // Runs the function on the message thread after every message posted before it; false when
    // it did not run within the bound.
    static bool runAfterEarlierMessages (std::function<void()> function)
    {
        auto done = std::make_shared<std::promise<void>>();
        auto ran = done->get_future();

        juce::MessageManager::callAsync ([function = std::move (function), done] {
            function();
            done->set_value();
        });

        return ran.wait_for (hangBound) == std::future_status::ready;
    }

private:
    std::promise<void> started;
    std::thread thread;
};

// How many times the stress test's threads take the lock in all: enough for a few seconds in the
// suite (each hand-over costs the message thread a wake-up); KZV_MESSAGE_LOCK_ACQUISITIONS sets
// another count, for a longer run under ThreadSanitizer.
int acquisitionCount()
{
    if (const char* text = std::getenv ("KZV_MESSAGE_LOCK_ACQUISITIONS"))
        return std::max (1, std::atoi (text));

    return 20000;
}

// A thread of the framework's, which the lock checks for a request to exit; none comes here.
class CheckedThread : public juce::Thread
{
public:
    explicit CheckedThread (std::function<void (juce::Thread*)> body)
        : juce::Thread ("lock taker"), work (std::move (body))
    {
    }

    ~CheckedThread() override { stopThread (-1); }

    void run() override { work (this); }

private:
    std::function<void (juce::Thread*)> work;
};

// Touched only by whoever has the message thread to itself: the lock holders and the messages
// they post. A lock that let two of them in at once loses counts (and is a data race).
struct Tally
{
    int held = 0;
    std::atomic<int> notGained { 0 }, posted { 0 };
};

// Takes the lock the given number of times, each lock going out of scope at once, as a host's
// call that took it returns; counts under the lock, and every 64th time posts a message that
// counts there too.
void takeTheLockRepeatedly (int times, juce::Thread* threadToCheck, Tally& tally)
{
    for (int i = 0; i < times; ++i)
    {
        {
            const juce::MessageManagerLock lock (threadToCheck);

            if (lock.lockWasGained())
                ++tally.held;
            else
                ++tally.notGained;
        }

        if (i % 64 == 0)
        {
            ++tally.posted;
            juce::MessageManager::callAsync ([&tally] { ++tally.held; });
        }
    }
}

// A lone thread takes the lock again as soon as it has let it go, while the message thread may
// still be busy with the message that handed it over; several threads at once queue their
// messages behind each other's.
TEST (MessageManagerLock, ThreadsTakeItAgainAndAgainAgainstARunningLoop)
{
    struct Case
    {
        int plainThreads;   // as a host's threads
        int checkedThreads; // the framework's threads
    };

    const Case cases[] = { { 1, 0 }, { 0, 1 }, { 2, 2 } };
    const int perCase = acquisitionCount() / (int) std::size (cases);

    MessageThread messageThread;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.plainThreads << " plain threads, " << c.checkedThreads << " checked");
        const int perThread = std::max (1, perCase / (c.plainThreads + c.checkedThreads));
        Tally tally;

        {
            std::vector<std::thread> plainThreads;
            std::vector<std::unique_ptr<CheckedThread>> checkedThreads;

            for (int i = 0; i < c.plainThreads; ++i)
                plainThreads.emplace_back ([&] { takeTheLockRepeatedly (perThread, nullptr, tally); });

            for (int i = 0; i < c.checkedThreads; ++i)
            {
                checkedThreads.push_back (std::make_unique<CheckedThread> (
                    [&] (juce::Thread* self) { takeTheLockRepeatedly (perThread, self, tally); }));
                checkedThreads.back()->startThread();
            }

            for (auto& thread : plainThreads)
                thread.join();

            for (auto& thread : checkedThreads)
                thread->waitForThreadToExit (-1);
        }

        int counted = -1;
        ASSERT_TRUE (MessageThread::runAfterEarlierMessages ([&] { counted = tally.held; }));

        EXPECT_EQ (tally.notGained.load(), 0);
        EXPECT_EQ (counted, (c.plainThreads + c.checkedThreads) * perThread + tally.posted.load());
    }
}

TEST (MessageManagerLock, AThreadToldToExitWhileWaitingGivesUpAndItsLateMessageHarmsNothing)
{
    MessageThread messageThread;

    struct Waiter : juce::Thread
    {
        Waiter() : juce::Thread ("lock waiter") {}

        void run() override
        {
            attempting = true;
            const juce::MessageManagerLock lock (this);
            gained = lock.lockWasGained();
        }

        std::atomic<bool> attempting { false }, gained { true };
    };

    for (int round = 0; round < 50; ++round)
    {
        // The message thread is busy, so the waiters' messages queue behind this one. Nothing
        // below returns early until it is released.
        std::promise<void> busy, release;
        auto isBusy = busy.get_future();
        auto released = release.get_future().share();

        juce::MessageManager::callAsync ([&busy, released] {
            busy.set_value();
            released.wait();
        });

        isBusy.wait();

        std::vector<std::unique_ptr<Waiter>> waiters;

        for (int i = 0; i < 4; ++i)
        {
            waiters.push_back (std::make_unique<Waiter>());
            waiters.back()->startThread();
        }

        for (auto& waiter : waiters)
            while (! waiter->attempting)
                std::this_thread::yield();

        for (auto& waiter : waiters)
            waiter->signalThreadShouldExit();

        for (auto& waiter : waiters)
        {
            waiter->waitForThreadToExit (-1);
            EXPECT_FALSE (waiter->gained.load()) << "round " << round;
        }

        // Their messages now run, after the locks that posted them have gone.
        waiters.clear();
        release.set_value();

        bool ran = false;
        ASSERT_TRUE (MessageThread::runAfterEarlierMessages ([&] { ran = true; }));
        EXPECT_TRUE (ran);
    }

    // The loop still hands the lock out.
    const juce::MessageManagerLock lock;
    EXPECT_TRUE (lock.lockWasGained());
}
} // namespace
