#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The user's application-data directory. On Linux an absolute XDG_CONFIG_HOME wins over
// the default ~/.config, as the XDG base-directory rules say.
juce::File userApplicationDataFolder();

// The maker's folder inside it, shared by every product and every instance: "Kestrune".
juce::File makerDataFolder();

// Creates the folder, and every missing folder on the way to it, for the user alone (0700): it
// holds the user's settings and presets, and a lock that no one else may reach. A folder that
// exists keeps its permissions. True when the folder exists afterwards.
bool createPrivateFolder (const juce::File& folder);

// The lock file of a data folder (FileLock): every read-modify-write of a file in the folder,
// by any instance of any process, holds it, and so does anything that replaces or removes the
// folder's files. Hidden, never removed, and no part of the user's data.
juce::File lockFileOf (const juce::File& folder);

// How long a writer waits for another to finish before it gives up and reports the failure.
constexpr int dataFolderLockTimeoutMilliseconds = 3000;
} // namespace platform
