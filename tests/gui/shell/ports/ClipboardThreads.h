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
} // namespace kzvtest
