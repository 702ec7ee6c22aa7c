#include "processor/HostEchoFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

// What a host hands back after a restore is refused only when it is the value sent before that
// restore, and only as often as a host hands one value back.
namespace
{
// One event on parameter 0: a value sent, a restore, or a host value and whether it is refused.
struct Event
{
    enum class Kind
    {
        send,
        restore,
        host
    };

    Kind kind;
    float value = 0.0f;
    bool refused = false;
};

Event send (float value)
{
    return { Event::Kind::send, value, false };
}
Event restore()
{
    return { Event::Kind::restore, 0.0f, false };
}
Event taken (float value)
{
    return { Event::Kind::host, value, false };
}
Event refused (float value)
{
    return { Event::Kind::host, value, true };
}

struct Case
{
    const char* name;
    std::vector<Event> events;
};

void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name;
}

class HostEchoFilterCases : public ::testing::TestWithParam<Case>
{};

TEST_P (HostEchoFilterCases, RefusesOnlyTheEchoesOfAReplacedSession)
{
    HostEchoFilter filter (4);
    int step = 0;

    for (const auto& event : GetParam().events)
    {
        switch (event.kind)
        {
            case Event::Kind::send:
                filter.sent (0, event.value, filter.epoch());
                break;
            case Event::Kind::restore:
                filter.restoring();
                break;
            case Event::Kind::host:
                EXPECT_EQ (filter.isStaleEcho (0, event.value), event.refused) << "step " << step;
                break;
        }

        ++step;
    }

    // The other parameters never sent anything: nothing of theirs is refused.
    EXPECT_FALSE (filter.isStaleEcho (1, 0.25f));
}

INSTANTIATE_TEST_SUITE_P (
    HostEchoFilter, HostEchoFilterCases,
    ::testing::Values (Case { "nothing sent", { taken (0.25f), restore(), taken (0.25f) } },
                       Case { "an echo with no restore between",
                              { send (0.25f), taken (0.25f), taken (0.25f), taken (0.25f) } },
                       Case { "an echo after a restore, handed back twice",
                              { send (0.25f), restore(), refused (0.25f), refused (0.25f), taken (0.25f) } },
                       Case { "acknowledged before the restore, handed back after it",
                              { send (0.25f), taken (0.25f), restore(), refused (0.25f) } },
                       Case { "the host's own different value ends the wait",
                              { send (0.25f), restore(), taken (0.5f), taken (0.25f) } },
                       Case { "the host's own value before the restore ends the wait",
                              { send (0.25f), taken (0.5f), restore(), taken (0.25f) } },
                       Case { "a value sent after the restore replaces the older one",
                              { send (0.25f), restore(), send (0.75f), taken (0.25f), taken (0.75f) } },
                       Case { "only the last value sent is awaited",
                              { send (0.25f), send (0.75f), restore(), taken (0.25f), taken (0.75f) } },
                       Case { "two restores in a row", { send (0.25f), restore(), restore(), refused (0.25f) } },
                       Case { "a zero and a negative zero are different host values",
                              { send (0.0f), restore(), taken (-0.0f), taken (0.0f) } }),
    [] (const auto& tested) { return "Case" + std::to_string (tested.index); });

TEST (HostEchoFilter, AValueReadBeforeARestoreCountsAsOfTheReplacedSession)
{
    HostEchoFilter filter (1);

    // The sender read the epoch and the value, then the restore ran before it sent.
    const auto epoch = filter.epoch();
    filter.restoring();
    filter.sent (0, 0.4f, epoch);

    EXPECT_TRUE (filter.isStaleEcho (0, 0.4f));
}

TEST (HostEchoFilter, IndicesOutsideTheParametersAreIgnored)
{
    HostEchoFilter filter (2);
    filter.sent (-1, 0.5f, filter.epoch());
    filter.sent (2, 0.5f, filter.epoch());
    filter.restoring();

    EXPECT_FALSE (filter.isStaleEcho (-1, 0.5f));
    EXPECT_FALSE (filter.isStaleEcho (2, 0.5f));
    EXPECT_FALSE (filter.isStaleEcho (0, 0.5f));
}

TEST (HostEchoFilter, HostThreadsRacingOverOneEchoRefuseItNoMoreThanAllowed)
{
    // Many threads hand back the one stale value at once: the refusals are counted exactly.
    for (int round = 0; round < 50; ++round)
    {
        HostEchoFilter filter (1);
        filter.sent (0, 0.3f, filter.epoch());
        filter.restoring();

        std::atomic<int> refusals { 0 };
        std::vector<std::thread> threads;

        for (int t = 0; t < 4; ++t)
            threads.emplace_back ([&] {
                for (int i = 0; i < 4; ++i)
                    if (filter.isStaleEcho (0, 0.3f))
                        ++refusals;
            });

        for (auto& thread : threads)
            thread.join();

        ASSERT_EQ (refusals.load(), (int) HostEchoFilter::refusalsPerValue);
    }
}
} // namespace
