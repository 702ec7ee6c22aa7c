#include "tests/processor/DataInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <future>

// These tests run real threads against a fake audio thread. Scheduling on a loaded machine
// can starve any thread for a while, so waits are bounded generously, and where a test needs
// one particular interleaving it repeats the scenario until that interleaving happened.

namespace
{
using Clock = std::chrono::steady_clock;

double millisecondsSince (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli> (end - start).count();
}

void spinFor (std::chrono::microseconds duration)
{
    const auto end = Clock::now() + duration;

    while (Clock::now() < end)
    {
    }
}
} // namespace

TEST (DataInterfaceHandshake, ReaderThatFindsTheLockBusyIsServedAfterTheSubBlockInProgress)
{
    // The audio thread pauses inside sub-block 40 of its second block until the reader waits,
    // so the reader's request is known to arrive during that sub-block.
    constexpr int heldSubBlock = FakeAudioThread::subBlocksPerBlock + 40;
    bool servedByAudioThread = false;

    for (int attempt = 0; attempt < 5 && ! servedByAudioThread; ++attempt)
    {
        platform::CriticalSection callbackLock;
        RecordingExchange exchange (callbackLock);
        exchange.setAnswer (8, 0.75);
        exchange.setAnswer (12, juce::var (juce::Array<juce::var> { 1.0, 2.0 }));

        FakeAudioThread audio (exchange, callbackLock, 3, 1, [&] (int subBlock) {
            if (subBlock == heldSubBlock)
                waitUntil ([&] { return exchange.isReaderWaiting(); });
        });
        exchange.stampSource = &audio.subBlocksDone;

        // Request only once the audio thread sits inside the held sub-block.
        ASSERT_TRUE (waitUntil ([&] { return audio.subBlocksDone.load() >= heldSubBlock; }));

        exchange.requestData (8);
        exchange.requestData (12);
        EXPECT_TRUE (exchange.pumpMessages());

        const auto calls = exchange.getDataCalls();
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_EQ (calls[0].id, 8);
        EXPECT_EQ (calls[1].id, 12);
        EXPECT_EQ (exchange.getCachedData (8), juce::var (0.75));
        EXPECT_EQ (exchange.getCachedData (12).size(), 2);
        EXPECT_TRUE (exchange.isDataChanged (8));
        EXPECT_TRUE (exchange.isDataChanged (12));

        servedByAudioThread = calls[0].thread == audio.getThreadId();

        if (servedByAudioThread)
        {
            EXPECT_EQ (calls[1].thread, audio.getThreadId());

            // Collected right after the sub-block during which the reader started waiting,
            // in the middle of the block rather than at its end.
            EXPECT_EQ (calls[0].stamp, heldSubBlock + 1);
            EXPECT_EQ (calls[1].stamp, heldSubBlock + 1);
        }

        EXPECT_TRUE (audio.waitUntilFinished (10000));
        EXPECT_EQ (audio.blocksDone.load(), 3);
    }

    EXPECT_TRUE (servedByAudioThread);
}

TEST (DataInterfaceHandshake, ReadersOnTwoThreadsAlwaysReturnWithTheirOwnFreshValues)
{
    platform::CriticalSection callbackLock;
    RecordingExchange exchange (callbackLock);

    // Every answer is the number of the call for that id, so a reader that returned before
    // its values were collected sees the previous number. Answers take a moment to compute,
    // as curves do, which leaves other readers time to look at a collection in progress.
    exchange.answer = [] (int, int callNumber) {
        spinFor (std::chrono::microseconds (50));
        return juce::var (callNumber);
    };

    FakeAudioThread audio (exchange, callbackLock, -1, 1, [] (int) { spinFor (std::chrono::microseconds (20)); });

    std::atomic<int> collectedByAudioThread { 0 };
    exchange.onGetData = [&] (int) {
        if (std::this_thread::get_id() == audio.getThreadId())
            ++collectedByAudioThread;
    };

    ASSERT_TRUE (waitUntil ([&] { return audio.subBlocksDone.load() > 0; }));

    // Readers cycle like frame ticks, some finding the lock free and some finding a block in
    // progress, until the audio thread has served a fair number of them.
    std::atomic<int> staleReads { 0 };

    const auto reader = [&] (std::vector<int> ids, int& cycles) {
        while (cycles < 3000 && (cycles < 150 || collectedByAudioThread.load() < 20))
        {
            ++cycles;

            for (const int id : ids)
                exchange.requestData (id);

            if (! exchange.pumpMessages())
                ++staleReads;

            for (const int id : ids)
                if (exchange.getCachedData (id) != juce::var (cycles))
                    ++staleReads;

            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    };

    int editorCycles = 0;
    int workerCycles = 0;
    std::thread editor (reader, std::vector<int> { 8, 12 }, std::ref (editorCycles));
    std::thread worker (reader, std::vector<int> { 10, 11, 14 }, std::ref (workerCycles));
    editor.join();
    worker.join();
    audio.stop();
    ASSERT_TRUE (audio.waitUntilFinished (10000));

    EXPECT_EQ (staleReads.load(), 0);
    EXPECT_GT (collectedByAudioThread.load(), 0);

    for (const int id : { 8, 12 })
        EXPECT_EQ (exchange.countDataCalls (id), editorCycles) << id;

    for (const int id : { 10, 11, 14 })
        EXPECT_EQ (exchange.countDataCalls (id), workerCycles) << id;
}

TEST (DataInterfaceHandshake, ReaderWhoseIdsAnotherReaderIsCollectingWaitsForTheirValues)
{
    platform::CriticalSection callbackLock;
    RecordingExchange exchange (callbackLock);
    exchange.setAnswer (5, 55);

    std::promise<void> openGate;
    std::shared_future<void> gate = openGate.get_future().share();
    std::atomic<bool> collecting { false };

    exchange.onGetData = [&] (int) {
        collecting = true;
        gate.wait_for (std::chrono::seconds (10));
    };

    // This reader asks for id 5; another reader's pump finds the lock free and starts
    // collecting it, then takes a while to compute the value.
    exchange.requestData (5);
    std::thread otherReader ([&] { exchange.pumpMessages(); });
    ASSERT_TRUE (waitUntil ([&] { return collecting.load(); }));

    auto pumped = std::async (std::launch::async, [&] { return exchange.pumpMessages(); });
    const bool returnedBeforeTheValueWasStored =
        pumped.wait_for (std::chrono::milliseconds (100)) == std::future_status::ready;
    openGate.set_value();
    otherReader.join();

    EXPECT_FALSE (returnedBeforeTheValueWasStored);
    EXPECT_TRUE (pumped.get());
    EXPECT_EQ (exchange.getCachedData (5), juce::var (55));
    EXPECT_TRUE (exchange.isDataChanged (5));
    EXPECT_EQ (exchange.countDataCalls (5), 1);
}

TEST (DataInterfaceHandshake, WithoutAnAudioThreadServingTheReaderFallsBackAfter10ms)
{
    bool observed = false;

    for (int attempt = 0; attempt < 3 && ! observed; ++attempt)
    {
        platform::CriticalSection callbackLock;
        RecordingExchange exchange (callbackLock);
        exchange.setAnswer (8, 1);
        exchange.setAnswer (12, 2);

        // A block that never reaches a sub-block boundary: it holds the lock until the reader
        // has given up waiting for it.
        std::atomic<bool> holding { false };
        std::atomic<bool> released { false };
        bool sawReaderWaiting = false;
        Clock::time_point readerGaveUp;

        std::thread stuckAudio ([&] {
            const platform::ScopedLock processing (callbackLock);
            holding = true;
            sawReaderWaiting = waitUntil ([&] { return exchange.isReaderWaiting(); }, 3000);

            if (sawReaderWaiting && waitUntil ([&] { return ! exchange.isReaderWaiting(); }, 3000))
                readerGaveUp = Clock::now();

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            released = true;
        });

        std::vector<bool> releasedAtCollection;
        exchange.onGetData = [&] (int) { releasedAtCollection.push_back (released.load()); };

        ASSERT_TRUE (waitUntil ([&] { return holding.load(); }));

        exchange.requestData (8);
        exchange.requestData (12);
        const auto pumpStart = Clock::now();
        EXPECT_TRUE (exchange.pumpMessages());
        stuckAudio.join();

        // The reader collects by itself once the lock is free.
        const auto calls = exchange.getDataCalls();
        ASSERT_EQ (calls.size(), 2u);
        EXPECT_EQ (calls[0].thread, std::this_thread::get_id());
        EXPECT_EQ (calls[1].thread, std::this_thread::get_id());
        EXPECT_EQ (releasedAtCollection, (std::vector<bool> { true, true }));
        EXPECT_EQ (exchange.getCachedData (8), juce::var (1));
        EXPECT_EQ (exchange.getCachedData (12), juce::var (2));
        EXPECT_FALSE (exchange.isReaderWaiting());

        observed = sawReaderWaiting;

        if (observed)
        {
            // It gave up after its 10 ms, long before the 1000 ms of the second wait.
            const auto waited = millisecondsSince (pumpStart, readerGaveUp);
            EXPECT_GE (waited, 10.0);
            EXPECT_LT (waited, 900.0);
        }
    }

    EXPECT_TRUE (observed);
}

TEST (DataInterfaceHandshake, AudioThreadDoesNotWaitWhileTheCacheIsBusy)
{
    platform::CriticalSection callbackLock;
    RecordingExchange exchange (callbackLock);
    exchange.setAnswer (1, 11);
    exchange.setAnswer (3, 33);

    // A collection on another thread that blocks in getData keeps the cache busy; it stands
    // in for any reader that holds the cache at the moment the audio thread wants it.
    std::promise<void> openGate;
    std::shared_future<void> gate = openGate.get_future().share();
    std::atomic<bool> cacheBusy { false };
    std::thread busyCollector;

    exchange.onGetData = [&] (int id) {
        if (id == 3)
        {
            cacheBusy = true;
            gate.wait_for (std::chrono::seconds (10));
        }
    };

    exchange.requestData (3);
    busyCollector = std::thread ([&] { exchange.collectDirtyData(); });
    ASSERT_TRUE (waitUntil ([&] { return cacheBusy.load(); }));

    constexpr int heldSubBlock = FakeAudioThread::subBlocksPerBlock + 10;
    FakeAudioThread audio (exchange, callbackLock, 2, 1, [&] (int subBlock) {
        if (subBlock == heldSubBlock)
            waitUntil ([&] { return exchange.isReaderWaiting(); });
    });

    ASSERT_TRUE (waitUntil ([&] { return audio.subBlocksDone.load() > FakeAudioThread::subBlocksPerBlock; }));

    auto pumped = std::async (std::launch::async, [&] {
        exchange.requestData (1);
        return exchange.pumpMessages();
    });

    const bool audioFinishedWhileCacheBusy = audio.waitUntilFinished (10000);
    openGate.set_value();
    busyCollector.join();

    EXPECT_TRUE (audioFinishedWhileCacheBusy);
    EXPECT_TRUE (pumped.get());
    EXPECT_EQ (exchange.countDataCalls (1), 1);
    EXPECT_EQ (exchange.getCachedData (1), juce::var (11));

    for (const auto& call : exchange.getDataCalls())
        EXPECT_NE (call.thread, audio.getThreadId()) << call.id;
}

TEST (DataInterfaceHandshake, RefreshDataAndSendCommandWaitForTheBlockToEnd)
{
    platform::CriticalSection callbackLock;
    RecordingExchange exchange (callbackLock);
    exchange.setAnswer (5, 55);

    std::atomic<bool> insideBlock { false };
    std::atomic<bool> readerStarted { false };
    std::vector<bool> insideBlockAtCall;

    exchange.onGetData = [&] (int) { insideBlockAtCall.push_back (insideBlock.load()); };
    exchange.onPerformCommand = [&] (int) { insideBlockAtCall.push_back (insideBlock.load()); };

    const auto runBlock = [&] {
        const platform::ScopedLock processing (callbackLock);
        insideBlock = true;
        waitUntil ([&] { return readerStarted.load(); });
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        insideBlock = false;
    };

    std::thread audio (runBlock);
    ASSERT_TRUE (waitUntil ([&] { return insideBlock.load(); }));
    readerStarted = true;
    EXPECT_TRUE (exchange.refreshData (5));
    audio.join();

    readerStarted = false;
    audio = std::thread (runBlock);
    ASSERT_TRUE (waitUntil ([&] { return insideBlock.load(); }));
    readerStarted = true;
    exchange.sendCommand (2, juce::var());
    audio.join();

    EXPECT_EQ (insideBlockAtCall, (std::vector<bool> { false, false }));
    EXPECT_EQ (exchange.getCachedData (5), juce::var (55));
    EXPECT_EQ (exchange.getCommandCalls().size(), 1u);
}

TEST (DataInterfaceHandshake, ReadersCopyValuesSafelyWhileTheyAreReplaced)
{
    platform::CriticalSection callbackLock;
    RecordingExchange exchange (callbackLock);

    // Every fetch builds a new array and a new string, so each replacement frees the old ones.
    constexpr int arraySize = 64;
    exchange.answer = [] (int id, int callNumber) {
        if (id == 9)
            return juce::var ("value " + juce::String (callNumber));

        juce::Array<juce::var> elements;

        for (int i = 0; i < arraySize; ++i)
            elements.add ((double) callNumber);

        return juce::var (std::move (elements));
    };

    std::atomic<bool> writing { true };
    std::atomic<int> inconsistent { 0 };

    std::thread writer ([&] {
        for (int i = 0; i < 5000; ++i)
        {
            exchange.refreshData (7);
            exchange.requestData (9);
            exchange.pumpMessages();
        }

        writing = false;
    });

    const auto reader = [&] {
        double buffer[arraySize];

        while (writing)
        {
            const auto array = exchange.getCachedData (7);

            if (! array.isVoid())
            {
                if (array.size() != arraySize)
                    ++inconsistent;
                else
                    for (int i = 1; i < arraySize; ++i)
                        if (array[i] != array[0])
                            ++inconsistent;
            }

            if (exchange.copyDataArray (7, buffer, arraySize))
                for (int i = 1; i < arraySize; ++i)
                    if (buffer[i] != buffer[0])
                        ++inconsistent;

            const auto text = exchange.getCachedData (9);

            if (! text.isVoid() && ! text.toString().startsWith ("value "))
                ++inconsistent;
        }
    };

    std::thread readers[] = { std::thread (reader), std::thread (reader), std::thread (reader) };
    writer.join();

    for (auto& thread : readers)
        thread.join();

    EXPECT_EQ (inconsistent.load(), 0);
    EXPECT_EQ (exchange.countDataCalls (7), 5000);
    EXPECT_EQ (exchange.countDataCalls (9), 5000);
}
