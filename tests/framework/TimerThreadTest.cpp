#include <juce_events/juce_events.h>

#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The framework's timer thread sleeps until its first timer is due. A timer started, restarted or
// given another period during that sleep must still count its whole period from then: the first
// callback after a start comes no earlier than the period (it may come later on a busy machine,
// which no case here minds).
namespace
{
// Times are read from the exact millisecond counter, as the timer thread reads them; a callback
// may seem this much early from the counter's steps alone.
constexpr int slackMs = 2;

// A bound on the wait for the last callbacks that only a hang reaches.
constexpr int hangBoundMs = 60000;

// A timer that stops at its first callback and records how long after its latest start that
// came, with the period it was started with. Message thread only.
class ProbeTimer : public juce::Timer
{
public:
    struct Firing
    {
        int periodMs, afterMs;
    };

    ~ProbeTimer() override { stopTimer(); }

    void start (int periodMs)
    {
        period = periodMs;
        startedAt = juce::Time::getMillisecondCounter();
        firedSinceStart = false;
        startTimer (periodMs);
    }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        stopTimer();
        firings.push_back ({ period, (int) (now - startedAt) });
        firedSinceStart = true;
    }

    bool hasFiredSinceStart() const noexcept { return firedSinceStart; }
    const std::vector<Firing>& getFirings() const noexcept { return firings; }

private:
    int period = 0;
    juce::uint32 startedAt = 0;
    bool firedSinceStart = false;
    std::vector<Firing> firings;
};

TEST (TimerThread, TimersStartedWhileItSleepsFireNoEarlierThanTheirPeriod)
{
    // At atMs into the case, timer number `timer` is started with periodMs: started again when
    // it runs already (a debounce restarted, or a period changed).
    struct Step
    {
        int atMs, timer, periodMs;
    };

    struct Case
    {
        const char* what;
        int timers;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "a timer started while another sleeps, due before it", 2, { { 0, 0, 600 }, { 400, 1, 200 } } },
        { "a timer started while another sleeps, due after it", 2, { { 0, 0, 600 }, { 200, 1, 500 } } },
        { "a debounce restarted before it fires", 1, { { 0, 0, 400 }, { 300, 0, 400 } } },
        { "a debounce restarted again and again beside a slow timer",
          2,
          { { 0, 0, 900 }, { 0, 1, 300 }, { 200, 1, 300 }, { 400, 1, 300 }, { 600, 1, 300 } } },
        { "several timers started at once while a longer one sleeps",
          5,
          { { 0, 0, 800 }, { 400, 1, 150 }, { 400, 2, 300 }, { 400, 3, 450 }, { 600, 4, 100 } } },
        { "a running timer's period shortened", 1, { { 0, 0, 800 }, { 500, 0, 200 } } },
        { "a running timer's period lengthened", 1, { { 0, 0, 300 }, { 200, 0, 500 } } },
    };

    const juce::ScopedJuceInitialiser_GUI framework;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::unique_ptr<ProbeTimer>> timers;

        for (int i = 0; i < c.timers; ++i)
            timers.push_back (std::make_unique<ProbeTimer>());

        // The callbacks come while the pump waits for the next step.
        const auto caseStart = juce::Time::getMillisecondCounter();

        for (const auto& step : c.steps)
        {
            const int sinceStart = (int) (juce::Time::getMillisecondCounter() - caseStart);
            kzvtest::pumpFor (step.atMs - sinceStart);
            timers[(size_t) step.timer]->start (step.periodMs);
        }

        ASSERT_TRUE (kzvtest::pumpUntil (
            [&] {
                for (const auto& timer : timers)
                    if (! timer->hasFiredSinceStart())
                        return false;

                return true;
            },
            hangBoundMs));

        for (int i = 0; i < c.timers; ++i)
            for (const auto& firing : timers[(size_t) i]->getFirings())
                EXPECT_GE (firing.afterMs, firing.periodMs - slackMs)
                    << "timer " << i << " of " << firing.periodMs << " ms fired " << firing.afterMs
                    << " ms after its start";
    }
}
} // namespace
