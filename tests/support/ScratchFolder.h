#pragma once

#include <juce_core/juce_core.h>

namespace kzvtest
{
// A folder for a test's files inside the program's own temporary home (ScopedTestHome), which
// no other test program shares: names picked with getNonexistentChildFile cannot be taken by a
// program running in parallel between the pick and the write, and everything left behind goes
// with the home.
inline juce::File scratchFolder()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("scratch");
    folder.createDirectory();
    return folder;
}
} // namespace kzvtest
