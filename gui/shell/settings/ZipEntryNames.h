#pragma once

#include <juce_core/juce_core.h>

// The entry names of a zip archive checked before JUCE's ZipFile reads them: its reader turns
// each name into a juce::String without checking the bytes, and a name that is not UTF-8 makes
// it, and every path operation on the name afterwards, read past its end.
namespace zipEntryNames
{
// True when every name that JUCE's ZipFile would read from the archive (found the way it finds
// them: the last end-of-directory record within the archive's final MiB, then as many
// directory entries as it declares) is well-formed UTF-8 without a zero byte. An archive in
// which JUCE finds no directory has no names and passes; false when the file cannot be read.
bool areValidUtf8 (const juce::File& archive);
} // namespace zipEntryNames
