#include "tests/processor/ProcessorTestSupport.h"
#include "tests/support/WaitUntil.h"

#include "processor/DataIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace
{
// The host's audio thread: blocks of 4096 frames (128 sub-blocks of 32) with a short pause
// between them, as a host leaves between callbacks.
class HostAudioThread
{
public:
    HostAudioThread (TestProcessor& processorToRun, int blocks)
        : processor (processorToRun), thread ([this, blocks] {
              for (int block = 0; block < blocks && ! stopRequested; ++block)
              {
                  processor.runBlock (4096);
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));
              }
          })
    {
    }

    ~HostAudioThread()
    {
        stopRequested = true;
        thread.join();
    }

    std::thread::id getId() const { return thread.get_id(); }

private:
    TestProcessor& processor;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};
} // namespace

TEST (ProcessorDataExchange, AReaderThatFindsTheBlockRunningIsServedAfterTheSubBlockInProgress)
{
    constexpr int subBlocksPerBlock = 4096 / KestruneAudioProcessor::subBlockSize;
    constexpr int heldSubBlock = subBlocksPerBlock + 40;
    bool servedByAudioThread = false;

    // Scheduling may let the reader in between two blocks; then it simply takes the lock, and
    // the scenario is run again.
    for (int attempt = 0; attempt < 5 && ! servedByAudioThread; ++attempt)
    {
        TestProcessor processor;
        processor.setAnswer (DataId::analyserLevels, 0.75);
        processor.setAnswer (DataId::bandGatedLevels, juce::var (juce::Array<juce::var> { 1.0, 2.0 }));

        // The audio thread stays inside one sub-block of its second block until the reader waits.
        processor.subBlockWork = [&processor] (int subBlock) {
            if (subBlock == heldSubBlock)
                waitUntil ([&processor] { return processor.isReaderWaiting(); }, 2000);
        };

        HostAudioThread audio (processor, 3);
        ASSERT_TRUE (waitUntil ([&] { return processor.subBlocksDone.load() >= heldSubBlock; }));

        processor.requestData (DataId::analyserLevels);
        processor.requestData (DataId::bandGatedLevels);
        EXPECT_TRUE (processor.pumpMessages());

        const auto calls = processor.getDataCalls();
        ASSERT_EQ (calls.size(), 2u) << "getData runs once per requested id";
        EXPECT_EQ (calls[0].id, DataId::analyserLevels);
        EXPECT_EQ (calls[1].id, DataId::bandGatedLevels);

        EXPECT_TRUE (processor.isDataChanged (DataId::analyserLevels));
        EXPECT_EQ ((double) processor.getCachedData (DataId::analyserLevels), 0.75);
        EXPECT_EQ (processor.getCachedData (DataId::bandGatedLevels).size(), 2);

        if (calls[0].thread == audio.getId())
        {
            servedByAudioThread = true;
            EXPECT_EQ (calls[1].thread, audio.getId());
            EXPECT_EQ (calls[0].subBlock, heldSubBlock + 1) << "collected right after the held sub-block";
        }
    }

    EXPECT_TRUE (servedByAudioThread);
}

TEST (ProcessorDataExchange, WithoutTheAudioThreadServingTheReaderFallsBackToTheLock)
{
    TestProcessor processor;
    processor.setAnswer (DataId::eqAutoGainDb, -1.5);
    processor.requestData (DataId::eqAutoGainDb);

    std::future<bool> pumped;
    std::thread::id readerThread;

    {
        // A block that never reaches the end of a sub-block.
        const processorTest::CallbackLockHolder audioThread (processor.getCallbackLock());

        pumped = std::async (std::launch::async, [&] {
            readerThread = std::this_thread::get_id();
            return processor.pumpMessages();
        });

        // After its 10 ms the reader waits for the lock itself.
        std::this_thread::sleep_for (std::chrono::milliseconds (60));
        EXPECT_EQ (pumped.wait_for (std::chrono::milliseconds (0)), std::future_status::timeout);
        EXPECT_FALSE (processor.isReaderWaiting());
        EXPECT_TRUE (processor.getDataCalls().empty());
    }

    ASSERT_EQ (pumped.wait_for (std::chrono::seconds (5)), std::future_status::ready);
    EXPECT_TRUE (pumped.get());

    const auto calls = processor.getDataCalls();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].thread, readerThread);
    EXPECT_EQ ((double) processor.getCachedData (DataId::eqAutoGainDb), -1.5);
}
