/*
 * Raises, listens to and stops signals from several threads and checks how often, and when, their
 * callbacks run. The test body's thread is the message thread, so callbacks are served while the
 * body steps the loop through pumpUntil or pumpUntilQuiet. Helper threads raise, listen and stop
 * meanwhile and report back through atomics; where callbacks are due, a test pumps first and joins
 * the helpers afterwards. Most tests take the framework from the fixture; the last two start it
 * themselves or need to have none.
 */
#include "platform/MessageThreadSignal.h"

#include "tests/support/MessagePump.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The message thread here is the test's own: it owns the message manager and steps its loop.
namespace
{
using platform::MessageThreadSignal;

// Counts the event loop's notices of a change of its descriptors, and the threads they came on.
class DescriptorWatcher : private juce::LinuxEventLoopInternal::Listener
{
public:
    DescriptorWatcher() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }
    ~DescriptorWatcher() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    int notices() const { return total.load(); }
    int noticesOffTheMessageThread() const { return offTheMessageThread.load(); }

private:
    void fdCallbacksChanged() override
    {
        ++total;

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offTheMessageThread;
    }

    // Atomic because a notice comes on the thread that made the change, which may be one of a
    // test's helpers.
    std::atomic<int> total { 0 }, offTheMessageThread { 0 };
};

class MessageThreadSignalTest : public testing::Test
{
protected:
    // googletest builds a new fixture for each test, so each starts its own framework; signals and
    // watchers local to the test body are gone before it shuts down.
    juce::ScopedJuceInitialiser_GUI framework;
};
} // namespace

TEST_F (MessageThreadSignalTest, ARaiseBeforeListeningRunsOnceListened)
{
    std::atomic<int> runs { 0 };
    MessageThreadSignal signal ([&] { ++runs; });

    signal.raise();
    signal.raise();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (runs.load(), 0) << "not listened to yet";

    signal.listen();
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return runs.load() > 0; }));
    // Gives a wrong second run time to happen; checking straight after the first would miss it.
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (runs.load(), 1) << "two raises before a run make one run";

    signal.raise();
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return runs.load() == 2; }));
}

TEST_F (MessageThreadSignalTest, EveryRaiseFromOtherThreadsIsServedByALaterRun)
{
    // Each raise asks for the work requested before it; the callback does what was requested.
    std::atomic<int> requested { 0 }, done { 0 };
    // One run may answer many raises: it copies the whole count, and each thread adds to the count
    // before it raises, so a run after the last raise sees 4 * 2000 = 8000.
    MessageThreadSignal signal ([&] { done = requested.load(); });
    signal.listen();

    std::vector<std::thread> raisers;

    for (int t = 0; t < 4; ++t)
        raisers.emplace_back ([&] {
            for (int i = 0; i < 2000; ++i)
            {
                ++requested;
                signal.raise();
            }
        });

    std::atomic<bool> finished { false };
    // Joins on a thread of its own, because this one must go on stepping the loop.
    std::thread joiner ([&] {
        for (auto& raiser : raisers)
            raiser.join();

        finished = true;
    });

    // The finished flag is needed too: the two counts can be equal midway, as they are at the
    // start with 0 and 0.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return finished.load() && done.load() == requested.load(); }));
    joiner.join();
    EXPECT_EQ (done.load(), 8000);
}

TEST_F (MessageThreadSignalTest, SignalsListenedToOnOtherThreadsChangeTheEventLoopOnlyOnTheMessageThread)
{
    DescriptorWatcher watcher;
    std::atomic<int> runs { 0 };
    std::atomic<bool> finished { false };

    // Processors are made, prepared and destroyed on a host's threads while the message thread
    // runs on: each makes a signal, listens, raises and lets it go.
    std::vector<std::thread> hosts;

    for (int t = 0; t < 3; ++t)
        hosts.emplace_back ([&] {
            for (int i = 0; i < 200; ++i)
            {
                MessageThreadSignal signal ([&] { ++runs; });
                signal.listen();
                signal.raise();
                signal.listen();

                // Even rounds stop explicitly, odd ones leave it to the destructor: 100 of each
                // per thread.
                if (i % 2 == 0)
                    signal.stopListening();
            }
        });

    std::thread joiner ([&] {
        for (auto& host : hosts)
            host.join();

        finished = true;
    });

    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return finished.load(); }));
    joiner.join();
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (watcher.noticesOffTheMessageThread(), 0);

    // One descriptor serves them all: the loop was changed once at most.
    EXPECT_LE (watcher.notices(), 1);

    // The signals still work.
    std::atomic<bool> ran { false };
    MessageThreadSignal signal ([&] { ran = true; });
    std::thread ([&] {
        signal.listen();
        signal.raise();
    }).join();
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ran.load(); }));
}

TEST_F (MessageThreadSignalTest, StoppingWaitsForARunUnderWayAndNoRunFollows)
{
    std::atomic<bool> inRun { false }, release { false };
    std::atomic<int> runs { 0 };
    auto signal = std::make_unique<MessageThreadSignal> ([&] {
        inRun = true;

        // Keeps the message thread inside the callback, so that the stop is sure to meet a run
        // under way.
        while (! release.load())
            std::this_thread::yield();

        ++runs;
        inRun = false;
    });

    signal->listen();
    signal->raise();

    std::atomic<bool> stopped { false };
    std::thread stopper ([&] {
        while (! inRun.load())
            std::this_thread::yield();

        signal->stopListening();
        stopped = true;
    });

    // The run starts on this thread and holds until released; the stopper waits for it.
    std::thread releaser ([&] {
        while (! inRun.load())
            std::this_thread::yield();

        // Leaves stopListening time to return too early, which would set stopped before the check
        // below.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (stopped.load()) << "stopping returned while the run went on";
        release = true;
    });

    // The callback spins inside this call until the releaser lets it go, so both helpers must be
    // running already and can be joined only afterwards.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return runs.load() == 1; }));
    stopper.join();
    releaser.join();
    EXPECT_TRUE (stopped.load());

    signal->raise();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (runs.load(), 1);
}

TEST (MessageThreadSignal, AFrameworkStartedAgainServesTheSignalsListenedToThen)
{
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE (start);
        const juce::ScopedJuceInitialiser_GUI framework;
        std::atomic<bool> ran { false };
        MessageThreadSignal signal ([&] { ran = true; });

        std::thread ([&] { signal.listen(); }).join();
        signal.raise();
        EXPECT_TRUE (kzvtest::pumpUntil ([&] { return ran.load(); }));
    }
}

TEST (MessageThreadSignal, WithoutAMessageManagerNothingRuns)
{
    ASSERT_EQ (juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    std::atomic<int> runs { 0 };
    MessageThreadSignal signal ([&] { ++runs; });

    signal.listen();
    signal.raise();

    // Without a message manager, listen() leaves the signal not listening, and the raise runs
    // nothing, not even on the calling thread.
    EXPECT_FALSE (signal.isListening());
    EXPECT_EQ (runs.load(), 0);
}
