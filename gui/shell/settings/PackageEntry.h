#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// One entry of a local data package, read with care: its stored name is checked as bytes before
// any path is made of it, and its content is counted while it is inflated, so that nothing
// beyond what the entry declares reaches the output. No state; any thread.
namespace packageEntry
{
// Limits of one entry name: far beyond any name of the data folder, and short enough that the
// framework's path functions, some of which recurse once per folder level, stay shallow.
constexpr int maximumNameBytes = 1024;
constexpr int maximumNameParts = 64;

// The stored name as a path relative to the package's top with "/" between its parts, in
// relativePath; or a failure for a name that is not strict UTF-8 (platform::isValidUtf8: the
// framework's own check lets overlong forms through, an overlong "/" among them), holds a
// control character, is empty, longer than maximumNameBytes or deeper than maximumNameParts,
// absolute ("/x", "\x", "~x", "C:x") or has a ".." part. A name ending in a separator names a
// folder.
juce::Result checkName (const juce::String& storedName, juce::String& relativePath);

// Inflates the entry into out, counting its bytes as they come: fails when it declares more
// than limit, as soon as it gives more than it declares (that chunk is not written), and when it
// ends short of what it declares. So at most min (declared, limit) bytes reach out.
juce::Result inflate (juce::ZipFile& zip, int index, juce::OutputStream& out, juce::int64 limit);
} // namespace packageEntry
