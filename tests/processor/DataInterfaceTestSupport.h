/*
 * Gives tests of DataInterface a recorded processing side, a simulated audio thread and an
 * in-memory transport. The audio thread holds the callback lock for a whole block and calls
 * serveWaitingReader inside it, so a test can match the thread and stamp of a recorded getData
 * call with that thread's progress. For the remote route, queues and channels carry messages to
 * RemoteServer, which polls its channel and sends back what handleMessage leaves. Both thread
 * owners start in the constructor and join in the destructor, so the objects they refer to must
 * outlive them.
 */
#pragma once

#include "platform/CriticalSection.h"
#include "processor/DataInterface.h"
#include "tests/support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A processing side that answers getData from a table (or from `answer`) and records every
// call with the thread it ran on.
class RecordingExchange : public DataInterface
{
public:
    struct Call
    {
        int id = 0;
        juce::var value;
        std::thread::id thread;
        // The value of stampSource when getData ran, or -1 without a source; commands are stored
        // with -1.
        int stamp = -1;
    };

    explicit RecordingExchange (const platform::CriticalSection& lock, const std::vector<Entry>& entries = {})
        : DataInterface (lock, entries)
    {
    }

    // The table is consulted only while `answer` is empty. The mutex lets a test change an entry
    // while another thread reads.
    void setAnswer (int id, const juce::var& value)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        answers[id] = value;
    }

    juce::var getData (int id) override
    {
        // The hook runs before the mutex is taken, so it may block or call the counting methods;
        // the current call is not in the counts yet.
        if (onGetData)
            onGetData (id);

        const std::lock_guard<std::mutex> guard (mutex);
        // A new map entry starts at 0, so numbering starts at 1 for each id: ids 5, 5, 7 get 1, 2,
        // 1.
        const int callNumber = ++callCounts[id];
        dataCalls.push_back ({ id, {}, std::this_thread::get_id(), stampSource != nullptr ? stampSource->load() : -1 });

        // The mutex is still held and is not recursive, so `answer` must not call this object's
        // recording methods.
        if (answer)
            return answer (id, callNumber);

        const auto found = answers.find (id);
        return found != answers.end() ? found->second : juce::var();
    }

    void performCommand (int id, const juce::var& value) override
    {
        if (onPerformCommand)
            onPerformCommand (id);

        const std::lock_guard<std::mutex> guard (mutex);
        commandCalls.push_back ({ id, value, std::this_thread::get_id(), -1 });
    }

    // Returns a copy, so the caller can walk it while other threads go on recording.
    std::vector<Call> getDataCalls() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return dataCalls;
    }

    std::vector<Call> getCommandCalls() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return commandCalls;
    }

    int countDataCalls (int id) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto found = callCounts.find (id);
        return found != callCounts.end() ? found->second : 0;
    }

    // Set before any thread runs getData.
    std::function<juce::var (int id, int callNumber)> answer;
    std::function<void (int id)> onGetData;
    std::function<void (int id)> onPerformCommand;
    // Not owned. Pointing it at FakeAudioThread::subBlocksDone stamps a getData call with the
    // sub-blocks finished by then.
    const std::atomic<int>* stampSource = nullptr;

private:
    mutable std::mutex mutex;
    std::map<int, juce::var> answers;
    std::map<int, int> callCounts;
    std::vector<Call> dataCalls;
    std::vector<Call> commandCalls;
};

// Stands in for the host's audio thread: processes blocks of 4096 frames in sub-blocks of
// 32 frames under the callback lock, serves a waiting reader after every sub-block, and
// leaves the lock free for a while between blocks as a host does between callbacks.
class FakeAudioThread
{
public:
    static constexpr int framesPerBlock = 4096;
    static constexpr int framesPerSubBlock = 32;
    static constexpr int subBlocksPerBlock = framesPerBlock / framesPerSubBlock;

    // blocks < 0 runs until stop(). subBlockWork gets the running number of each sub-block.
    FakeAudioThread (DataInterface& exchangeToServe, const platform::CriticalSection& lock, int blocks,
                     int idleMillisecondsBetweenBlocks, std::function<void (int subBlock)> subBlockWork = {})
        : exchange (exchangeToServe),
          callbackLock (lock),
          work (std::move (subBlockWork)),
          thread ([this, blocks, idleMillisecondsBetweenBlocks] { run (blocks, idleMillisecondsBetweenBlocks); })
    {
    }

    ~FakeAudioThread()
    {
        // Without this request a thread started with blocks < 0 would keep looping and join would
        // hang.
        stop();
        thread.join();
    }

    // Seen only between blocks: a block under way still runs all its 4096 / 32 = 128 sub-blocks
    // and the idle sleep after them.
    void stop() { stopRequested = true; }

    bool waitUntilFinished (int timeoutMs)
    {
        return waitUntil ([this] { return finished.load(); }, timeoutMs);
    }

    std::thread::id getThreadId() const { return thread.get_id(); }

    std::atomic<int> subBlocksDone { 0 };
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> finished { false };

private:
    void run (int blocks, int idleMilliseconds)
    {
        for (int block = 0; (blocks < 0 || block < blocks) && ! stopRequested; ++block)
        {
            {
                // The inner scope frees the lock before the sleep, so other threads get their turn
                // at it between blocks.
                const platform::ScopedLock processing (callbackLock);

                for (int subBlock = 0; subBlock < subBlocksPerBlock; ++subBlock)
                {
                    // Gets the count before the increment, running on across blocks: the first
                    // sub-block is 0, the first of the second block 128.
                    if (work)
                        work (subBlocksDone.load());

                    ++subBlocksDone;
                    exchange.serveWaitingReader();
                }
            }

            ++blocksDone;
            std::this_thread::sleep_for (std::chrono::milliseconds (idleMilliseconds));
        }

        finished = true;
    }

    DataInterface& exchange;
    const platform::CriticalSection& callbackLock;
    std::function<void (int)> work;
    std::atomic<bool> stopRequested { false };
    // Declared last because members are built in this order, and run uses the counters, work and
    // stopRequested as soon as the thread starts.
    std::thread thread;
};

// Messages in one direction of an in-memory transport.
class MessageQueue
{
public:
    void push (int code, const juce::var& payload)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        messages.emplace_back (code, payload);
    }

    // Leaves code and payload untouched when the queue is empty.
    bool pop (int& code, juce::var& payload)
    {
        const std::lock_guard<std::mutex> guard (mutex);

        if (messages.empty())
            return false;

        code = messages.front().first;
        payload = messages.front().second;
        messages.pop_front();
        return true;
    }

    // Copies and clears under one lock, so a message pushed meanwhile is kept for the next call.
    std::vector<std::pair<int, juce::var>> takeAll()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        std::vector<std::pair<int, juce::var>> all (messages.begin(), messages.end());
        messages.clear();
        return all;
    }

private:
    std::mutex mutex;
    std::deque<std::pair<int, juce::var>> messages;
};

// One endpoint of an in-memory transport; it can be told to refuse a number of sends.
class InMemoryChannel : public RemoteChannel
{
public:
    InMemoryChannel (MessageQueue& outgoingQueue, MessageQueue& incomingQueue)
        : outgoing (outgoingQueue), incoming (incomingQueue)
    {
    }

    bool send (int code, const juce::var& payload) override
    {
        // Refused sends count too: with refusalsLeft at 2, the third send is the first to reach
        // the queue, and sendAttempts is then 3.
        ++sendAttempts;

        // Tested first, so refusing everything uses up none of refusalsLeft.
        if (refuseAll)
            return false;

        if (refusalsLeft > 0)
        {
            --refusalsLeft;
            return false;
        }

        outgoing.push (code, payload);
        return true;
    }

    bool receive (int& code, juce::var& payload) override { return incoming.pop (code, payload); }

    std::atomic<int> sendAttempts { 0 };
    std::atomic<int> refusalsLeft { 0 };
    std::atomic<bool> refuseAll { false };

private:
    MessageQueue& outgoing;
    MessageQueue& incoming;
};

// The processing side of a remote channel, answering every message on its own thread.
class RemoteServer
{
public:
    RemoteServer (DataInterface& processingSide, RemoteChannel& channelToServe)
        : exchange (processingSide), channel (channelToServe), thread ([this] { run(); })
    {
    }

    ~RemoteServer()
    {
        stopRequested = true;
        thread.join();
    }

private:
    void run()
    {
        while (! stopRequested)
        {
            int code = 0;
            juce::var payload;

            if (! channel.receive (code, payload))
            {
                // Polling with a short sleep keeps an idle server from spinning and still lets it
                // notice stopRequested soon.
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                continue;
            }

            // handleMessage runs first, so the test for 0 sees the code as that call left it; a 0
            // sends no reply.
            if (exchange.handleMessage (code, payload) && code != 0)
                channel.send (code, payload);
        }
    }

    DataInterface& exchange;
    RemoteChannel& channel;
    std::atomic<bool> stopRequested { false };
    std::thread thread;
};
