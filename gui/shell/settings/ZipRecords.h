#pragma once

#include <juce_core/juce_core.h>

// The zip format's records as the package readers look for them: each begins with its
// signature (little-endian) and has a fixed part of the given size in bytes.
namespace zipRecords
{
constexpr juce::uint32 localHeaderSignature = 0x04034b50;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::uint32 endOfDirectorySignature = 0x06054b50;
constexpr int localHeaderSize = 30;
constexpr int directoryEntrySize = 46;
constexpr int endOfDirectorySize = 22;
} // namespace zipRecords
