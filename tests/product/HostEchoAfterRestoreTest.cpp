#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// A value told to the host just before a restore (from the message thread, while the host's
// thread restores) may reach the host after it read the restored values; the host then hands it
// back as a change. That value is refused, and the host is told the restored one; a change the
// host makes itself is taken as ever.
using namespace productTest;

namespace
{
const int typeIndex = bandIndex (1, bandType); // band 2
const int qIndex = bandIndex (1, bandQ);

struct Case
{
    const char* name;

    // Makes the processor tell the host band 2's Q.
    std::function<void (KestruneVeskZQAudioProcessor&)> tell;

    // Replaces the session; what the processor holds afterwards is the reference.
    std::function<void (KestruneVeskZQAudioProcessor&, const juce::MemoryBlock&)> restore;
};

void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name;
}

void limitNotice (KestruneVeskZQAudioProcessor& processor)
{
    // A shelf holds the host's Q of 4 back at 1.6, which the message thread tells the host.
    setFromHost (processor, qIndex, "4.0");
    setFromHost (processor, typeIndex, "Low S");
    processor.performDeferredWork();
}

void editorChange (KestruneVeskZQAudioProcessor& processor)
{
    setText (processor, qIndex, "2.5");
}

void stateBlock (KestruneVeskZQAudioProcessor& processor, const juce::MemoryBlock& session)
{
    restoreState (processor, session);
}

void program (KestruneVeskZQAudioProcessor& processor, const juce::MemoryBlock&)
{
    processor.setCurrentProgram (1);
}

class HostEchoAfterRestore : public ::testing::TestWithParam<Case>
{};

TEST_P (HostEchoAfterRestore, IsRefusedAndTheHostLearnsTheRestoredValue)
{
    auto processor = makePrepared (transparentSettings());
    const auto session = saveState (*processor);

    HostNotices host (*processor);
    GetParam().tell (*processor);
    const auto told = host.take();
    ASSERT_FALSE (told.empty());
    ASSERT_EQ (told.back().first, qIndex);
    const float stale = told.back().second;

    GetParam().restore (*processor, session);
    const auto restored = saveState (*processor);
    const auto restoredQ = hostText (*processor, qIndex);
    auto& hostQ = *processor->getParameters()[qIndex];
    ASSERT_NE (hostQ.getValue(), stale);

    // The host hands the value back to its controller and to its processor: both are refused.
    for (int time = 0; time < 2; ++time)
    {
        hostQ.setValue (stale);
        EXPECT_EQ (hostText (*processor, qIndex), restoredQ) << time;
    }

    render (*processor, noise (2, 512, 1), 512);
    EXPECT_EQ (saveState (*processor), restored);

    processor->performDeferredWork();
    const auto toldAfter = host.take();
    ASSERT_EQ (toldAfter.size(), 1u);
    EXPECT_EQ (toldAfter[0].first, qIndex);
    EXPECT_EQ (toldAfter[0].second, hostQ.getValue());
}

TEST_P (HostEchoAfterRestore, TheHostsOwnChangesAreTakenAsEver)
{
    auto processor = makePrepared (transparentSettings());
    const auto session = saveState (*processor);

    HostNotices host (*processor);
    GetParam().tell (*processor);
    const float stale = host.take().back().second;

    GetParam().restore (*processor, session);
    auto& hostQ = *processor->getParameters()[qIndex];

    // A value of the host's own ends the wait for the old one, which is then a change as any.
    setFromHost (*processor, qIndex, "0.9");
    EXPECT_EQ (hostText (*processor, qIndex), "0.90");

    hostQ.setValue (stale);
    EXPECT_EQ (hostQ.getValue(), stale);
}

TEST_P (HostEchoAfterRestore, WithoutARestoreTheValueHandedBackIsTheOneThatHolds)
{
    auto processor = makePrepared (transparentSettings());
    HostNotices host (*processor);
    GetParam().tell (*processor);
    const float told = host.take().back().second;
    const auto q = hostText (*processor, qIndex);

    auto& hostQ = *processor->getParameters()[qIndex];

    for (int time = 0; time < 3; ++time)
        hostQ.setValue (told);

    EXPECT_EQ (hostQ.getValue(), told);
    EXPECT_EQ (hostText (*processor, qIndex), q);
    processor->performDeferredWork();
    EXPECT_TRUE (host.take().empty());
}

INSTANTIATE_TEST_SUITE_P (Product, HostEchoAfterRestore,
                          ::testing::Values (Case { "a limit's notice, then a state block", limitNotice, stateBlock },
                                             Case { "a limit's notice, then a program", limitNotice, program },
                                             Case { "an editor change, then a state block", editorChange, stateBlock },
                                             Case { "an editor change, then a program", editorChange, program }),
                          [] (const auto& tested) { return "Case" + std::to_string (tested.index); });
} // namespace
