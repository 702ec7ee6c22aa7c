#include "smartops/writers/SolverResultWriters.h"
#include "smartops/solver/CutFilterFit.h"
#include "smartops/writers/ResultWriters.h"
#include "tests/smartops/SmartopsTestSupport.h"

#include <array>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace smartopsTest;

namespace
{
// An input with a bump at 300 Hz and roll-offs below 40 Hz and above 14 kHz, against a tilt.
double learnedLevel (double f)
{
    double level = -20.0 + 6.0 * std::exp (-std::pow (std::log2 (f / 300.0) / 0.5, 2.0));

    if (f < 40.0)
        level -= 18.0 * std::log2 (40.0 / f);

    if (f > 14000.0)
        level -= 24.0 * std::log2 (f / 14000.0);

    return level;
}

double referenceLevel (double f)
{
    return -18.0 - 2.0 * std::log2 (f / 1000.0);
}

OperationSettings everyTarget (double amount)
{
    OperationSettings settings;
    settings.amount = amount;
    settings.targets.fill (true);
    return settings;
}
} // namespace

// The controller reaches the writers only through the interface: each call there gives the text
// of this folder's writer for the same operation.
TEST (SolverResultWriters, EveryOperationThroughTheInterfaceIsThatOperationsWriter)
{
    const SolverResultWriters solver;
    const ResultWriters& writers = solver;
    const auto records = recordsFrom (learnedLevel, referenceLevel);
    const StopCheck neverStop = [] { return false; };

    Curve gated;

    for (const auto& record : records)
        gated.push_back ({ record.frequency, record.learnedGated });

    for (const double amount : { -0.5, 1.0 })
    {
        const auto settings = everyTarget (amount);

        for (const bool pinkNoise : { false, true })
        {
            EXPECT_EQ (writers.writeStaticMatch (records, settings, pinkNoise, neverStop),
                       writeStaticMatch (records, settings, pinkNoise));
            EXPECT_EQ (writers.writeDynamicMatch (records, settings, pinkNoise, neverStop),
                       writeDynamicMatch (records, settings, pinkNoise));
        }

        for (const bool flag : { false, true })
        {
            EXPECT_EQ (writers.writeDeresonate (records, flag, settings, neverStop),
                       writeDeresonate (records, flag, settings));
            EXPECT_EQ (writers.writeGenerate (records, settings, flag, neverStop),
                       writeGenerate (records, settings, flag));
            EXPECT_EQ (writers.writeAutoCutFilters (gated, settings, flag),
                       writeAutoCutFilters (gated, settings, flag));
        }

        EXPECT_TRUE (parseFragment (writers.writeStaticMatch (records, settings, false, neverStop)) != nullptr);
    }

    const auto range = writers.usableRangeOfCurve (gated);
    const auto fit = fitCutFilters (gated, false);
    EXPECT_EQ (range.first, fit.highPassFrequency);
    EXPECT_EQ (range.second, fit.lowPassFrequency);

    // The roll-offs at 40 Hz and 14 kHz bound the range from outside.
    EXPECT_LT (range.first, 40.0);
    EXPECT_GT (range.second, 14000.0);
}

// The stop check the controller hands over reaches every search: a run told to stop writes
// nothing, and one never told asks between passes.
TEST (SolverResultWriters, TheControllersStopCheckReachesTheFits)
{
    const SolverResultWriters solver;
    const ResultWriters& writers = solver;
    const auto records = recordsFrom (learnedLevel, referenceLevel);
    const auto settings = everyTarget (0.5);

    int asked = 0;
    const StopCheck stopAtOnce = [&asked] {
        ++asked;
        return true;
    };

    EXPECT_TRUE (writers.writeStaticMatch (records, settings, false, stopAtOnce).isEmpty());
    EXPECT_TRUE (writers.writeDynamicMatch (records, settings, false, stopAtOnce).isEmpty());
    EXPECT_TRUE (writers.writeGenerate (records, settings, true, stopAtOnce).isEmpty());
    EXPECT_EQ (asked, 3);

    int passes = 0;
    const StopCheck counting = [&passes] {
        ++passes;
        return false;
    };
    EXPECT_FALSE (writers.writeStaticMatch (records, settings, false, counting).isEmpty());
    EXPECT_GT (passes, 4); // at least one pass in each of the four stages of a partial amount
}

// Several learn controllers share one set of writers and may call it at once: the writers keep
// no state between calls, so runs side by side write what a run alone writes.
TEST (SolverResultWriters, RunsOnSeveralThreadsAtOnceWriteWhatOneRunWrites)
{
    const auto writers = std::make_shared<const SolverResultWriters>();
    const auto records = recordsFrom (learnedLevel, referenceLevel);
    const auto settings = everyTarget (0.5);
    const auto alone = writers->writeDynamicMatch (records, settings, true, {});
    ASSERT_FALSE (alone.isEmpty());

    std::array<juce::String, 3> results;
    std::vector<std::thread> threads;

    for (auto& result : results)
        threads.emplace_back ([&writers, &records, &settings, &result] {
            result = writers->writeDynamicMatch (records, settings, true, {});
        });

    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result, alone);
}
