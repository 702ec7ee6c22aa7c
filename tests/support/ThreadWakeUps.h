#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <set>

// How often threads of this process woke, as the kernel counts it (/proc/self/task/*/status):
// every time a thread went to sleep (voluntary switch) or was put aside (involuntary switch), it
// had been woken before. Counted, never timed: a thread that sleeps until there is work adds
// nothing while there is none.
namespace kzvtest
{
// The threads of this process now, by their kernel ids.
std::set<int> threadsOfThisProcess();

// Those of them whose name (as set by the thread, or its program's) is the given one.
std::set<int> threadsNamed (const juce::String& name);

// The context switches so far of the given threads, those still alive.
juce::int64 contextSwitches (const std::set<int>& threads);

// Lets whatever is under way settle before wake-ups are counted: runs run (stretchMilliseconds)
// (a message pump, a host's loop) again and again until the threads woke at most mostWakeUps times
// in one stretch. False when no stretch of tries was that quiet.
bool runUntilQuiet (const std::function<std::set<int>()>& threads, const std::function<void (int)>& run,
                    juce::int64 mostWakeUps = 1, int stretchMilliseconds = 300, int tries = 30);
} // namespace kzvtest
