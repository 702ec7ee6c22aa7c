#pragma once

#include <juce_core/juce_core.h>

// The name a host gives a program, as a plug-in wrapper hands it to the processor.
namespace HostProgramName
{
// The VST2 wrapper makes one character of each byte the host sends: it reads the host's text
// as ASCII, so a host's UTF-8 arrives as one Latin-1 character per byte. Hosts send UTF-8 (and
// hand it back to the wrapper's program-name calls, which answer in UTF-8); a few send their
// system's code page. So bytes that form UTF-8 are read as UTF-8, and any others stay one
// character each (the preset-name rule drops the control characters among them).
juce::String fromVst2Wrapper (const juce::String& text);
} // namespace HostProgramName
