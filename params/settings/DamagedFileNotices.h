#pragma once

#include "platform/CriticalSection.h"

#include <juce_core/juce_core.h>

#include <optional>

// What the user is told when one of our files could not be read and was set aside: one text
// per file set aside, taken once by whichever editor of the process shows it first. Any
// thread posts; the editors take on the message thread.
class DamagedFileNotices
{
public:
    DamagedFileNotices() = default;

    // The one of this process.
    static DamagedFileNotices& shared();

    void post (const juce::File& damaged, const juce::File& keptAs);

    // The oldest notice not yet taken.
    std::optional<juce::String> take();

private:
    static constexpr int maximumPending = 16;

    platform::CriticalSection lock;
    juce::StringArray pending;

    JUCE_DECLARE_NON_COPYABLE (DamagedFileNotices)
};
