/*
 * Reads the kernel's folder for each thread under /proc/self/task to list threads, pick them by
 * name and add up their context switches. runUntilQuiet takes that sum before and after a stretch
 * and judges the difference.
 */
#include "tests/support/ThreadWakeUps.h"

namespace kzvtest
{
std::set<int> threadsOfThisProcess()
{
    std::set<int> threads;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        threads.insert (task.getFileName().getIntValue());

    return threads;
}

std::set<int> threadsNamed (const juce::String& name)
{
    std::set<int> named;

    // The kernel ends the name with a line break, hence the trim, and keeps at most 15 characters,
    // so a longer name given here matches nothing.
    for (const int thread : threadsOfThisProcess())
        if (juce::File ("/proc/self/task/" + juce::String (thread) + "/comm").loadFileAsString().trim() == name)
            named.insert (thread);

    return named;
}

juce::int64 contextSwitches (const std::set<int>& threads)
{
    juce::int64 switches = 0;

    for (const int thread : threads)
    {
        // The file of a thread that has ended reads as empty text and adds nothing.
        const auto status = juce::File ("/proc/self/task/" + juce::String (thread) + "/status").loadFileAsString();

        for (const auto& line : juce::StringArray::fromLines (status))
            if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                switches += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }

    return switches;
}

bool runUntilQuiet (const std::function<std::set<int>()>& threads, const std::function<void (int)>& run,
                    juce::int64 mostWakeUps, int stretchMilliseconds, int tries)
{
    for (int i = 0; i < tries; ++i)
    {
        // Taken anew for each stretch, so threads that came or went since the last try are
        // accounted for.
        const auto watched = threads();
        const auto before = contextSwitches (watched);
        run (stretchMilliseconds);

        if (contextSwitches (watched) - before <= mostWakeUps)
            return true;
    }

    return false;
}
} // namespace kzvtest
