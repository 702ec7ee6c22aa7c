#pragma once

#include "platform/FileStamp.h"

#include <juce_core/juce_core.h>

#include <cstddef>

// What this process last saw of a file that other instances and processes also write: its
// stamp (write and change times to the nanosecond, size and inode) and a hash of its content.
//
// File systems stamp changes with a coarse clock, so two writes within one tick (a few
// milliseconds) can leave the same times and size. While a stamp is that recent, the content
// tells such writes apart; once the stamp has been seen well after its change time, any later
// write leaves a later change time and the stamp alone decides. The change time, unlike the
// write time, is the system's own: no copy or unpacked archive can set it back.
class FileVersion
{
public:
    // A file never seen: any file that exists differs from it.
    FileVersion() = default;

    // The version of a file whose stamp was taken before its content was read (or after it
    // was written); seenAtNanoseconds is the wall-clock time just before the stamp was taken.
    FileVersion (const platform::FileStamp& stamp, const void* content, size_t size, juce::int64 seenAtNanoseconds);

    // Whether the file on disk may differ from this version. Reads the file's content only
    // while the stamp is too recent to tell; when the content matches, the version remembers
    // that the stamp has settled. A file that cannot be read counts as changed.
    bool differsFromDisk (const juce::File& file);

    // Wall-clock time in nanoseconds since 1970, the clock file write times are taken from.
    static juce::int64 wallClockNanoseconds();

    // How long after its change time a stamp may still be shared by a later write.
    static constexpr juce::int64 settleNanoseconds = 2'000'000'000;

private:
    platform::FileStamp stamp;
    size_t contentHash = 0;
    juce::int64 seenAt = 0;
};
