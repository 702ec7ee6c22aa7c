#include "params/settings/DeferredWrites.h"

#include "tests/params/settings/FileTestSupport.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
using Outcome = DeferredWrites::Outcome;

// What the writes under test did, in order.
struct Record
{
    std::mutex mutex;
    std::vector<int> runs;
    std::vector<int> waits;

    void add (int value, int wait)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        runs.push_back (value);
        waits.push_back (wait);
    }

    std::vector<int> taken()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return runs;
    }
};

DeferredWrites::Write recording (Record& record, int value, Outcome outcome = Outcome::done)
{
    return [&record, value, outcome] (int wait) {
        record.add (value, wait);
        return outcome;
    };
}
} // namespace

// A value the user drags through: each step replaces the write that waits for its quiet time,
// and only the last one runs.
TEST (DeferredWrites, AWriteScheduledAgainBeforeItRunsRunsOnceWithTheNewest)
{
    DeferredWrites writes;
    Record record;

    for (int step = 1; step <= 100; ++step)
        writes.schedule ("bar", recording (record, step), 60000);

    writes.schedule ("bar", recording (record, 101), 0);
    ASSERT_TRUE (writes.waitUntilIdle (10000));
    EXPECT_EQ (record.taken(), std::vector<int> { 101 });
    EXPECT_EQ (record.waits.front(), DeferredWrites::lockWaitMilliseconds) << "the thread lets it wait";
}

// Writes of different keys are each made; one that finds the folder kept tries again until done.
TEST (DeferredWrites, AWriteThatMustWaitIsTriedAgainUntilItIsDone)
{
    DeferredWrites writes;
    Record record;
    auto tries = std::make_shared<std::atomic<int>> (0);

    writes.schedule ("kept", [tries, &record] (int wait) {
        record.add (++*tries, wait);
        return tries->load() < 4 ? Outcome::retry : Outcome::done;
    });
    writes.schedule ("free", recording (record, 100));

    ASSERT_TRUE (writes.waitUntilIdle (10000));
    EXPECT_EQ (tries->load(), 4);
    EXPECT_EQ (record.taken().size(), 5u);
    EXPECT_FALSE (writes.isScheduled ("kept"));
}

// A cancelled write never runs; cancelling waits for one that is running.
TEST (DeferredWrites, ACancelledWriteNeverRunsAndCancelWaitsForARunningOne)
{
    DeferredWrites writes;
    Record record;
    writes.schedule ("later", recording (record, 1), 60000);
    EXPECT_TRUE (writes.isScheduled ("later"));
    writes.cancel ("later");
    EXPECT_FALSE (writes.isScheduled ("later"));

    std::atomic<bool> started { false }, finished { false };
    writes.schedule ("slow", [&] (int) {
        started = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        finished = true;
        return Outcome::done;
    });

    ASSERT_TRUE (waitUntil ([&] { return started.load(); }));
    writes.cancel ("slow");
    EXPECT_TRUE (finished.load());
    EXPECT_TRUE (record.taken().empty());
}

// The process ends (the plug-in is unloaded): each write still waiting gets one last try.
TEST (DeferredWrites, WritesStillWaitingAtTheEndGetOneLastTry)
{
    Record record;

    {
        DeferredWrites writes;
        writes.schedule ("quiet", recording (record, 7), 60000);
    }

    EXPECT_EQ (record.taken(), std::vector<int> { 7 });
}

// A forked process (a test's stand-in for another host) inherits the writes' state but not their
// thread: it starts afresh, and its writes are made.
TEST (DeferredWrites, AForkedProcessMakesItsOwnWrites)
{
    auto& writes = DeferredWrites::shared();
    Record record;
    writes.schedule ("parent", recording (record, 1));
    ASSERT_TRUE (writes.waitUntilIdle (10000));

    // The parent's thread waits in the state that the child inherits.
    fileTest::ChildProcess child ([] {
        auto& inherited = DeferredWrites::shared();
        std::atomic<int> made { 0 };
        inherited.schedule ("child", [&made] (int) {
            ++made;
            return Outcome::done;
        });
        return inherited.waitUntilIdle (10000) && made == 1 ? 0 : 1;
    });

    child.release();
    EXPECT_EQ (child.wait(), 0);

    writes.schedule ("parent", recording (record, 2));
    ASSERT_TRUE (writes.waitUntilIdle (10000));
    EXPECT_EQ (record.taken(), (std::vector<int> { 1, 2 }));
}
