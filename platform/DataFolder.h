#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
// The user's application-data directory. On Linux an absolute XDG_CONFIG_HOME wins over
// the default ~/.config, as the XDG base-directory rules say.
juce::File userApplicationDataFolder();

// The maker's folder inside it, shared by every product and every instance: "Kestrune".
juce::File makerDataFolder();
} // namespace platform
