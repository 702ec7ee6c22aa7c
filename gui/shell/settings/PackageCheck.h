#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A written local data package read back before it may replace an earlier one: a package that
// cannot be read back whole is no backup. No state; any thread.
namespace packageCheck
{
// What one entry must hold: its stored name, its size and the CRC-32 of its bytes, worked out
// from the file as it was read, not from the archive.
struct Entry
{
    juce::String name;
    juce::int64 size = 0;
    juce::uint32 crc = 0;
};

// The CRC-32 of zip archives (zlib's).
juce::uint32 crcOf (const void* data, size_t size);

// Checks a stored (uncompressed) zip archive against the entries put into it, in order: the
// end record closes the file and counts the entries; the central directory lies right before
// it and names each entry with its size and CRC; each entry's local header, right after the
// previous entry's data, agrees with it; and the CRC of each entry's stored bytes, worked out
// here, is the one expected. Fails with the first difference.
juce::Result verify (const juce::File& archive, const std::vector<Entry>& expected);
} // namespace packageCheck
