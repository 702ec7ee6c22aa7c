#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// What a file looked like when it was last seen: its write time to the nanosecond, its size,
// the time its inode last changed and which inode it is. Two writers within one second still
// leave different stamps, which whole-second modification times would not; a write time set
// back (a copy that keeps times, an archive unpacked) still changes the change time, which
// only the system's clock sets; and a file replaced by a rename is another inode, which the
// file it replaced still held when it was made, so two versions in a row never share it.
struct FileStamp
{
    bool exists = false;
    int64_t writeTimeNanoseconds = 0;
    int64_t changeTimeNanoseconds = 0;
    int64_t size = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator== (const FileStamp& other) const noexcept
    {
        return exists == other.exists && writeTimeNanoseconds == other.writeTimeNanoseconds
               && changeTimeNanoseconds == other.changeTimeNanoseconds && size == other.size && device == other.device
               && inode == other.inode;
    }

    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

// The stamp of the file at the end of the path's links; an empty one when there is none.
FileStamp readFileStamp (const juce::File& file);
} // namespace platform
