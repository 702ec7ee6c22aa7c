#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
enum class RenameResult
{
    renamed,
    targetExists, // nothing was moved: a file (or link, or folder) has the target's name
    failed        // nothing was moved
};

// Moves a file to a new name in the same file system, atomically and without ever replacing
// what has the target's name, even when another process creates it at the same moment.
RenameResult renameWithoutReplacing (const juce::File& from, const juce::File& to);
} // namespace platform
