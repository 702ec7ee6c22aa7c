/*
 * Checks the play head that the processor hands out in place of the host's own. Position queries
 * pass through it to whichever host play head was set last, and transport calls end up as named
 * functions of a fake host, which records them. A test builds a processor, gives it a host context
 * where the transport matters, sets the play head and then works through the object that
 * getPlayHead returns. The recorded calls are state shared between tests, so the fixture resets
 * the fake host before each one.
 */
#include "tests/processor/FakeReaperHost.h"
#include "tests/processor/ProcessorTestSupport.h"

#include "processor/KestruneAudioPlayHead.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
using PlayHead = KestruneAudioProcessor::KestruneAudioPlayHead;

// A host play head at a fixed tempo and time.
class HostPlayHead : public juce::AudioPlayHead
{
public:
    HostPlayHead (double bpmToReport, juce::int64 samples) : bpm (bpmToReport), timeInSamples (samples) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        // Fields not set here stay empty, so a value the tests read back must have come from these
        // three setters.
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeInSamples (timeInSamples);
        info.setIsPlaying (true);
        return info;
    }

private:
    const double bpm;
    const juce::int64 timeInSamples;
};

// Works once setPlayHead has been called, with a host play head or with null; until then
// getPlayHead returns null and there is nothing to cast.
PlayHead& wrapperOf (KestruneAudioProcessor& processor)
{
    auto* wrapper = dynamic_cast<PlayHead*> (processor.getPlayHead());
    EXPECT_NE (wrapper, nullptr);
    return *wrapper;
}

// Every transport operation once, in a fixed order.
void driveTheTransport (juce::AudioPlayHead& playHead)
{
    playHead.transportPlay (true);
    playHead.transportPlay (false);
    playHead.transportRecord (true);
    playHead.transportRecord (false);
    playHead.transportRewind();

    // The framework's play head has no call for the edit position, so this step needs the concrete
    // type. The 12.5 returns in the recorded text as "SetEditCurPos 12.5 1 1".
    if (auto* ours = dynamic_cast<PlayHead*> (&playHead))
        ours->setEditPosition (12.5);
}

class KestruneAudioPlayHeadTest : public ::testing::Test
{
protected:
    void SetUp() override { fakeReaper::reset(); }
};
} // namespace

TEST_F (KestruneAudioPlayHeadTest, WithoutAHostPlayHeadThereIsNoPosition)
{
    TestProcessor processor;
    EXPECT_EQ (processor.getPlayHead(), nullptr); // until the host sets one

    // Even null produces a wrapper, because transport control does not depend on a host play head;
    // the position alone is empty then.
    processor.setPlayHead (nullptr);
    auto* playHead = processor.getPlayHead();
    ASSERT_NE (playHead, nullptr);
    EXPECT_FALSE (playHead->getPosition().hasValue());

    // JUCE's older position query is deprecated but still callable, so it has to agree with
    // getPosition. The macros silence the warning for this use alone.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    juce::AudioPlayHead::CurrentPositionInfo info;
    EXPECT_FALSE (playHead->getCurrentPosition (info));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (KestruneAudioPlayHeadTest, ForwardsToTheHostPlayHeadLastSet)
{
    TestProcessor processor;
    HostPlayHead first (97.0, 4800);
    HostPlayHead second (140.0, 96000);

    processor.setPlayHead (&first);
    auto* wrapper = processor.getPlayHead();
    ASSERT_NE (wrapper, &first);
    EXPECT_EQ (wrapperOf (processor).getHostPlayHead(), &first);

    auto position = wrapper->getPosition();
    ASSERT_TRUE (position.hasValue());
    EXPECT_EQ (position->getBpm(), juce::makeOptional (97.0));
    EXPECT_EQ (position->getTimeInSamples(), juce::makeOptional<juce::int64> (4800));

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    juce::AudioPlayHead::CurrentPositionInfo info;
    ASSERT_TRUE (wrapper->getCurrentPosition (info));
    EXPECT_EQ (info.bpm, 97.0);
    EXPECT_EQ (info.timeInSamples, 4800);
    EXPECT_TRUE (info.isPlaying);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // A host may set its play head on the audio thread before every block: the wrapper is
    // retargeted, never rebuilt.
    {
        const ScopedAllocationCount count;
        processor.setPlayHead (&second);
        EXPECT_EQ (count.allocations(), 0);
        EXPECT_EQ (count.deallocations(), 0);
    }

    // The address is unchanged, so a pointer fetched before the switch stays valid and now reports
    // 140 instead of 97.
    EXPECT_EQ (processor.getPlayHead(), wrapper);
    EXPECT_EQ (wrapper->getPosition()->getBpm(), juce::makeOptional (140.0));

    processor.setPlayHead (nullptr);
    EXPECT_EQ (processor.getPlayHead(), wrapper);
    EXPECT_FALSE (wrapper->getPosition().hasValue());
}

TEST_F (KestruneAudioPlayHeadTest, TransportCallsReachTheHost)
{
    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    processor.setPlayHead (nullptr);

    auto& playHead = wrapperOf (processor);
    EXPECT_TRUE (playHead.canControlTransport());

    driveTheTransport (playHead);

    // Stopping playback and stopping a recording go to different host functions, OnStopButton and
    // CSurf_OnStop. The comparison is exact, so an extra, repeated or reordered call fails as
    // well.
    const std::vector<std::string> expected {
        "OnPlayButton", "OnStopButton", "CSurf_OnRecord", "CSurf_OnStop", "CSurf_GoStart", "SetEditCurPos 12.5 1 1",
    };
    EXPECT_EQ (fakeReaper::state().calls, expected);
}

TEST_F (KestruneAudioPlayHeadTest, AMissingFunctionDisablesOnlyWhatNeedsIt)
{
    // Names marked as missing matter while the function table is being filled, at the first
    // connection in the process. If an earlier test has connected already, marking them comes too
    // late, hence the skip.
    if (! fakeReaper::isTableUnfilled())
        GTEST_SKIP() << "needs the process's first connection";

    // Without the stop button, play is off too; recording and the rest still work.
    fakeReaper::state().missing = { "OnStopButton", "SetEditCurPos" };

    fakeReaper::HostContext context (true);
    TestProcessor processor;
    processor.setVST3HostContext (&context);
    processor.setPlayHead (nullptr);

    auto& playHead = wrapperOf (processor);
    EXPECT_TRUE (playHead.canControlTransport());

    driveTheTransport (playHead);

    // Of the six operations driven, three leave no trace: play on, play off and the edit position.
    const std::vector<std::string> expected { "CSurf_OnRecord", "CSurf_OnStop", "CSurf_GoStart" };
    EXPECT_EQ (fakeReaper::state().calls, expected);
}

TEST_F (KestruneAudioPlayHeadTest, WithoutTheHostApiTheTransportIsOff)
{
    fakeReaper::HostContext context (false);
    TestProcessor processor;
    processor.setVST3HostContext (&context);

    // A host play head is set here so that the refusal below cannot be put down to its absence.
    HostPlayHead host (120.0, 0);
    processor.setPlayHead (&host);

    auto& playHead = wrapperOf (processor);
    EXPECT_FALSE (playHead.canControlTransport());

    driveTheTransport (playHead);
    EXPECT_TRUE (fakeReaper::state().calls.empty());
    // Zero lookups show that the functions are not even searched for when the context lacks the
    // API.
    EXPECT_EQ (fakeReaper::lookupCount(), 0);
}
