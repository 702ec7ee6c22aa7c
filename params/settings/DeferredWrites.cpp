/*
 * Runs keyed writes on one background thread. Callers change the map of entries under the mutex
 * and signal wake; the thread takes the entry that is due first, calls it with the mutex released
 * and then signals idle. While a write runs its entry has left the map, so running holds its key
 * for those who must wait for it.
 */
#include "params/settings/DeferredWrites.h"

#include <vector>

DeferredWrites& DeferredWrites::shared()
{
    static DeferredWrites writes;
    return writes;
}

juce::String DeferredWrites::uniqueKey (const juce::String& prefix)
{
    static std::atomic<juce::int64> next { 0 };
    return prefix + ":" + juce::String (++next);
}

DeferredWrites::State& DeferredWrites::current() const
{
    if (process.load() != ::getpid())
    {
        // The parent's copy is leaked on purpose: destroying a State whose thread is joinable
        // would terminate the process, and its mutex may have been held at the fork.
        [[maybe_unused]] const auto* parents = state.release();
        state = std::make_unique<State>();
        process = ::getpid();
    }

    return *state;
}

DeferredWrites::~DeferredWrites()
{
    auto& s = current();
    std::vector<Write> left;

    {
        const std::lock_guard<std::mutex> guard (s.mutex);
        s.stopping = true;

        for (auto& [key, entry] : s.entries)
            left.push_back (std::move (entry.write));

        s.entries.clear();
    }

    s.wake.notify_all();

    if (s.thread.joinable())
        s.thread.join();

    // These run on the destroying thread, after the join, so they never overlap a write of the
    // background thread.
    for (auto& write : left)
        write (lockWaitMilliseconds);
}

void DeferredWrites::schedule (const juce::String& key, Write write, int delayMilliseconds)
{
    auto& s = current();

    {
        const std::lock_guard<std::mutex> guard (s.mutex);

        if (s.stopping)
            return;

        s.entries[key] = { std::move (write),
                           Clock::now() + std::chrono::milliseconds (juce::jmax (0, delayMilliseconds)) };

        // Tested under the mutex, so two first calls cannot both start a thread. The lambda holds
        // the State and not this object.
        if (! s.thread.joinable())
            s.thread = std::thread ([&s] { run (s); });
    }

    s.wake.notify_all();
}

void DeferredWrites::cancel (const juce::String& key)
{
    auto& s = current();
    std::unique_lock<std::mutex> guard (s.mutex);
    s.entries.erase (key);
    s.idle.notify_all();
    // A write must not cancel its own key, as it would wait for itself to return. The key must not
    // be empty either, since an empty running means that no write runs.
    s.idle.wait (guard, [&s, &key] { return s.running != key; });
}

bool DeferredWrites::isScheduled (const juce::String& key) const
{
    auto& s = current();
    const std::lock_guard<std::mutex> guard (s.mutex);
    return s.entries.count (key) != 0 || s.running == key;
}

bool DeferredWrites::waitUntilIdle (int timeoutMilliseconds)
{
    auto& s = current();
    std::unique_lock<std::mutex> guard (s.mutex);
    return s.idle.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds),
                            [&s] { return s.entries.empty() && s.running.isEmpty(); });
}

void DeferredWrites::run (State& s)
{
    std::unique_lock<std::mutex> guard (s.mutex);

    while (! s.stopping)
    {
        if (s.entries.empty())
        {
            s.wake.wait (guard);
            continue;
        }

        // The map is ordered by key, not by time, hence the search; among equal due times the
        // first key wins.
        auto next = s.entries.begin();

        for (auto e = s.entries.begin(); e != s.entries.end(); ++e)
            if (e->second.due < next->second.due)
                next = e;

        if (next->second.due > Clock::now())
        {
            // A newly scheduled write ends this wait early, and the loop then searches again, as
            // the new one may be due sooner.
            s.wake.wait_until (guard, next->second.due);
            continue;
        }

        const auto key = next->first;
        auto entry = std::move (next->second);
        s.entries.erase (next);
        s.running = key;

        // Callers can schedule other writes while this one waits for the folder's lock.
        guard.unlock();
        const auto outcome = entry.write (lockWaitMilliseconds);
        guard.lock();

        s.running.clear();

        // A write scheduled again meanwhile holds what is newer.
        if (outcome == Outcome::retry && ! s.stopping && s.entries.count (key) == 0)
        {
            // The pauses run 10, 20, 40 and so on to 1280, then stay at 2000 milliseconds;
            // scheduling the key anew starts again at 10.
            entry.due = Clock::now() + std::chrono::milliseconds (entry.retryMilliseconds);
            entry.retryMilliseconds = juce::jmin (entry.retryMilliseconds * 2, longestRetryMilliseconds);
            s.entries.emplace (key, std::move (entry));
        }

        s.idle.notify_all();
    }
}
