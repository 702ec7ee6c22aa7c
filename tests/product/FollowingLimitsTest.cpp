#include "tests/product/ProductTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/RealtimeThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

// The limits that follow other values (a band's Q follows the band's type, the attacks follow the
// quality) move as soon as those values do, by whatever path: what the host reads right after a
// change, a restore or a program is what it keeps reading. A value a limit moves reaches the host
// from the message thread, as any change; a restore tells it nothing.
using namespace productTest;

namespace
{
const int typeIndex = bandIndex (1, bandType); // band 2
const int qIndex = bandIndex (1, bandQ);
const int attackIndex = bandIndex (0, bandDynAttack);

// The host position a value has on the parameter's scale.
float positionOf (KestruneVeskZQAudioProcessor& processor, int index, double value)
{
    return parameterOf (processor, index).convertToNormalised (value);
}

std::vector<std::pair<int, float>> noticesAfterTheMessageThread (KestruneVeskZQAudioProcessor& processor,
                                                                 HostNotices& host)
{
    processor.performDeferredWork();
    return host.take();
}
} // namespace

TEST (FollowingLimits, TheHostsBandTypeMovesTheQLimitsAtOnceAndTheHostHearsOfTheQ)
{
    auto processor = makePrepared (transparentSettings());
    setText (*processor, qIndex, "4.0");
    HostNotices host (*processor);

    struct Step
    {
        const char* type;
        const char* q;
        double heard;
    };
    const Step steps[] = {
        { "Low S", "1.60", 1.6 },  // a shelf holds 4.0 at its upper limit
        { "High S", "1.60", 0.0 }, // the same limits: nothing new to hear
        { "Bell", "4.00", 4.0 },   // the stored 4.0 returns
    };

    for (const auto& step : steps)
    {
        setFromHost (*processor, typeIndex, step.type);
        EXPECT_EQ (hostText (*processor, qIndex), step.q) << step.type << ", before any block";
        EXPECT_TRUE (host.take().empty()) << step.type << ": the host is told from the message thread only";

        const auto told = noticesAfterTheMessageThread (*processor, host);

        if (step.heard == 0.0)
        {
            EXPECT_TRUE (told.empty()) << step.type;
        }
        else
        {
            ASSERT_EQ (told.size(), 1u) << step.type;
            EXPECT_EQ (told[0].first, qIndex);
            EXPECT_EQ (told[0].second, positionOf (*processor, qIndex, step.heard)) << step.type;
        }

        render (*processor, noise (2, 512, 1), 512);
        EXPECT_EQ (hostText (*processor, qIndex), step.q) << step.type << ", after a block";
        EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty()) << step.type;
    }
}

TEST (FollowingLimits, TheHostsQualityMovesTheAttackLimitsAtOnceAndTheHostHearsOfTheAttacks)
{
    auto processor = makePrepared (transparentSettings());
    setFromHost (*processor, quality, "Insane");
    setFromHost (*processor, attackIndex, "0.05");
    ASSERT_EQ (hostText (*processor, attackIndex), "0.05");
    HostNotices host (*processor);

    setFromHost (*processor, quality, "Precise-");
    EXPECT_EQ (hostText (*processor, attackIndex), "0.10") << "before the engine switched";

    const auto told = noticesAfterTheMessageThread (*processor, host);
    ASSERT_EQ (told.size(), 1u) << "only the attack held back";
    EXPECT_EQ (told[0].first, attackIndex);
    EXPECT_EQ (told[0].second, positionOf (*processor, attackIndex, 0.1));

    // The engine takes the quality on the message thread after the block that saw it.
    render (*processor, noise (2, 512, 1), 512);
    processor->performDeferredWork();
    render (*processor, noise (2, 512, 1), 512);
    EXPECT_EQ (hostText (*processor, attackIndex), "0.10");
    EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty());

    setFromHost (*processor, quality, "Insane-");
    EXPECT_EQ (hostText (*processor, attackIndex), "0.05") << "the stored attack returns";
}

TEST (FollowingLimits, AHostValueItsLimitsHoldBackIsToldBackAsTheValueThatHolds)
{
    auto processor = makePrepared (transparentSettings());
    setFromHost (*processor, typeIndex, "Low S");
    processor->performDeferredWork();
    HostNotices host (*processor);

    setFromHost (*processor, qIndex, "0.13");
    EXPECT_EQ (hostText (*processor, qIndex), "0.30");

    const auto told = noticesAfterTheMessageThread (*processor, host);
    ASSERT_EQ (told.size(), 1u);
    EXPECT_EQ (told[0].first, qIndex);
    EXPECT_EQ (told[0].second, positionOf (*processor, qIndex, 0.3));

    // A value within the limits is the host's own: nothing goes back.
    setFromHost (*processor, qIndex, "0.50");
    EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty());
}

TEST (FollowingLimits, ARestoreReadsWithinItsLimitsAtOnceAndTellsTheHostNothing)
{
    // Band 2 a shelf over a stored Q of 0.13; band 1's attack 0.05 ms in "Precise-".
    KestruneVeskZQAudioProcessor source;
    setText (source, quality, "Insane");
    setText (source, attackIndex, "0.05");
    setText (source, qIndex, "0.13");
    setText (source, typeIndex, "Low S");
    setText (source, quality, "Precise-");
    const auto session = saveState (source);

    for (const bool prepared : { false, true })
    {
        // An instance whose band 2 is a bell and whose quality lets the attack through.
        KestruneVeskZQAudioProcessor processor;
        setText (processor, quality, "Insane");
        setText (processor, attackIndex, "0.05");

        if (prepared)
            prepare (processor, 48000.0, 512);

        // A change the host would hear of, made before the restore: the restore overtakes it.
        setFromHost (processor, qIndex, "0.13");
        setFromHost (processor, typeIndex, "High S");
        HostNotices host (processor);

        restoreState (processor, session);
        EXPECT_EQ (hostText (processor, qIndex), "0.30") << (prepared ? "prepared" : "not prepared");
        EXPECT_EQ (hostText (processor, attackIndex), "0.10") << (prepared ? "prepared" : "not prepared");

        for (int round = 0; round < 2; ++round)
        {
            if (prepared)
                render (processor, noise (2, 512, 1), 512);

            processor.performDeferredWork();
            EXPECT_EQ (hostText (processor, qIndex), "0.30") << (prepared ? "prepared" : "not prepared");
            EXPECT_EQ (hostText (processor, attackIndex), "0.10") << (prepared ? "prepared" : "not prepared");
        }

        EXPECT_TRUE (host.take().empty()) << (prepared ? "prepared" : "not prepared");

        // What the limits hold back is kept.
        EXPECT_EQ (saveState (processor), session) << (prepared ? "prepared" : "not prepared");
    }
}

TEST (FollowingLimits, AProgramsLimitsHoldAtOnceAndTellTheHostNothingOfTheirOwn)
{
    // Band 2 a bell with a Q of 4: "Minimum" makes it a shelf with a Q of its own, which its
    // limits hold within themselves.
    auto processor = makePrepared (transparentSettings());
    setText (*processor, qIndex, "4.0");
    const auto minimum = makePrepared (transparentSettings());
    minimum->setCurrentProgram (1);

    HostNotices host (*processor);
    processor->setCurrentProgram (1);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (hostText (*processor, index), hostText (*minimum, index)) << index << ", at once";

    render (*processor, noise (2, 512, 1), 512);
    EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty());
}

TEST (FollowingLimits, AValueThatCameBackToWhatTheHostKnowsIsNoChangeToTellIt)
{
    auto processor = makePrepared (transparentSettings());
    setFromHost (*processor, qIndex, "4.0");
    processor->performDeferredWork();
    HostNotices host (*processor);

    // The shelf holds the Q back and the bell lets it go again before the message thread looks.
    setFromHost (*processor, typeIndex, "Low S");
    setFromHost (*processor, typeIndex, "Bell");
    EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty());

    // Told once, the held-back value is known: a later look tells nothing again.
    setFromHost (*processor, typeIndex, "Low S");
    EXPECT_EQ (noticesAfterTheMessageThread (*processor, host).size(), 1u);
    setFromHost (*processor, typeIndex, "High S");
    EXPECT_TRUE (noticesAfterTheMessageThread (*processor, host).empty());
}

TEST (FollowingLimits, TheHostsValuesTakeTheirLimitsWithoutAllocating)
{
    // The host may set values on its audio thread, which runs in real time: the limits that
    // follow them, and the notices asked for, must cost no allocation, and a new quality waits
    // for the message thread.
    auto processor = makePrepared (transparentSettings());
    auto& parameters = processor->getParameters();
    const float values[] = { 0.0f, 0.9f, 0.4f, 1.0f, 0.1f };
    long allocations = 0, deallocations = 0;

    const bool ran = kzvtest::runOnRealtimeThread ([&] {
        for (int round = 0; round < 20; ++round)
        {
            const ScopedAllocationCount count;

            for (const int index : { typeIndex, qIndex, (int) quality, attackIndex, bandIndex (5, bandType) })
                parameters[index]->setValue (values[(size_t) (round + index) % std::size (values)]);

            allocations += count.allocations();
            deallocations += count.deallocations();
        }
    });

    if (! ran)
        GTEST_SKIP() << "the system refuses a real-time thread here";

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (deallocations, 0);
}
