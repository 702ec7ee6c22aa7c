#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// What a file looked like when it was last seen: its write time to the nanosecond and its
// size. Two writers within one second still leave different stamps, which whole-second
// modification times would not.
struct FileStamp
{
    bool exists = false;
    int64_t writeTimeNanoseconds = 0;
    int64_t size = 0;

    bool operator== (const FileStamp& other) const noexcept
    {
        return exists == other.exists && writeTimeNanoseconds == other.writeTimeNanoseconds && size == other.size;
    }

    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

FileStamp readFileStamp (const juce::File& file);
} // namespace platform
