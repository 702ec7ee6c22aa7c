#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

// Writes of the user's files that wait: for a quiet moment after values the user drags through,
// or for the data folder's lock while another writer keeps it. One thread of the process
// ("deferred writes") carries each out when it falls due and tries again, a little later each
// time, until it is done, so that no host call and no editor waits for another writer.
//
// A write is known by a key (one per writer and file): scheduling a key again replaces the
// write that has not run yet, so that a value dragged through a hundred steps is written once.
// The thread starts with the first write and stops when the object goes: each write still
// scheduled then gets one last try, and one that cannot be done is given up. Any thread.
class DeferredWrites
{
public:
    enum class Outcome
    {
        done, // written, or nothing to write any more
        retry // the folder was kept by another writer, or the write failed: try again later
    };

    // lockWaitMilliseconds: how long the write may wait for the data folder's lock. The thread of
    // the writes lets it wait, as it holds no other lock; a write must then take the folder's lock
    // before any lock of the process, so that no host or editor thread waits behind it.
    using Write = std::function<Outcome (int lockWaitMilliseconds)>;

    DeferredWrites() = default;
    ~DeferredWrites();

    // The one the process's writers share.
    static DeferredWrites& shared();

    // A key of its own for each writer object.
    static juce::String uniqueKey (const juce::String& prefix);

    // Runs write under key on the thread once delayMilliseconds have passed (at once for 0),
    // in place of a write of that key that has not run yet.
    void schedule (const juce::String& key, Write write, int delayMilliseconds = 0);

    // Removes the write of that key; waits while it runs.
    void cancel (const juce::String& key);

    bool isScheduled (const juce::String& key) const;

    // Waits until no write is scheduled or running, at most timeoutMilliseconds; true when none
    // is left. For a process about to end (and for tests that stand in for one).
    bool waitUntilIdle (int timeoutMilliseconds);

    // How long the thread lets a write wait for the folder's lock, and the pauses between tries:
    // the first retry comes soon (the lock is usually held for a few milliseconds), later ones
    // less often.
    static constexpr int lockWaitMilliseconds = 250;
    static constexpr int firstRetryMilliseconds = 10;
    static constexpr int longestRetryMilliseconds = 2000;

private:
    using Clock = std::chrono::steady_clock;

    struct Entry
    {
        Write write;
        Clock::time_point due;
        int retryMilliseconds = firstRetryMilliseconds;
    };

    // Everything the thread shares with the callers.
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake, idle;
        std::map<juce::String, Entry> entries;
        juce::String running;
        bool stopping = false;
        std::thread thread;
    };

    // The state of this process. A forked child holds a copy of its parent's, whose locks and
    // waits belong to threads that the child does not have: it starts afresh, and the copy is
    // never touched again.
    State& current() const;

    static void run (State& state);

    mutable std::unique_ptr<State> state = std::make_unique<State>();
    mutable std::atomic<pid_t> process { ::getpid() };

    JUCE_DECLARE_NON_COPYABLE (DeferredWrites)
};
