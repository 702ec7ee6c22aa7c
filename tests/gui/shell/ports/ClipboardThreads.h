#pragma once

#include <juce_core/juce_core.h>

namespace kzvtest
{
// The threads of this process named "clipboard", the clipboard owner's.
inline int clipboardThreads()
{
    int count = 0;

    for (const auto& task :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (task.getFile().getChildFile ("comm").loadFileAsString().trim() == "clipboard")
            ++count;

    return count;
}

// Whether the count of those threads comes to the number within two seconds: the kernel lists a
// thread for a moment after it has ended and its joiner has gone on.
inline bool clipboardThreadsComeTo (int number)
{
    for (int waited = 0; clipboardThreads() != number; waited += 5)
    {
        if (waited >= 2000)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}
} // namespace kzvtest
