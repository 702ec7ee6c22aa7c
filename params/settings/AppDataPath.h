#pragma once

#include <juce_core/juce_core.h>

// The full path of a file in the maker's folder "Kestrune" inside the user's application-data
// folder, which every per-user file of the system goes through; the folder itself for an
// empty name. A name that is not a plain file name (one holding a path separator, or "." or
// "..") gives an empty path, which no file operation accepts, so no caller can reach outside
// the folder.
juce::String makeAppDataPath (const juce::String& name);
