/*
 * Decides whether a file has changed by comparing stamps first, and hashes the content only while
 * the remembered stamp is too fresh to tell.
 */
#include "params/settings/FileVersion.h"

#include <chrono>
#include <functional>
#include <string_view>

namespace
{
size_t hashContent (const void* content, size_t size)
{
    return std::hash<std::string_view>() (std::string_view (static_cast<const char*> (content), size));
}
} // namespace

FileVersion::FileVersion (const platform::FileStamp& fileStamp, const void* content, size_t size,
                          juce::int64 seenAtNanoseconds)
    : stamp (fileStamp), contentHash (hashContent (content, size)), seenAt (seenAtNanoseconds)
{
}

juce::int64 FileVersion::wallClockNanoseconds()
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<nanoseconds> (system_clock::now().time_since_epoch()).count();
}

bool FileVersion::differsFromDisk (const juce::File& file)
{
    // Taken before the stamp, so that a delay between the two cannot make a fresh stamp look
    // settled.
    const auto now = wallClockNanoseconds();
    const auto current = platform::readFileStamp (file);

    if (current != stamp)
        return true;

    // With a change time of 10 s, a stamp seen at 11 s still needs the hash, one seen at 12.5 s
    // does not.
    if (! current.exists || seenAt - stamp.changeTimeNanoseconds > settleNanoseconds)
        return false;

    juce::MemoryBlock content;

    if (! file.loadFileAsData (content) || hashContent (content.getData(), content.getSize()) != contentHash)
        return true;

    seenAt = now;
    return false;
}
