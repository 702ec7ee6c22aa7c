#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace platform
{
struct JsonLimits
{
    std::size_t maximumBytes = 1024 * 1024;
    int maximumDepth = 64; // arrays and objects inside each other
};

// Parses a JSON text (RFC 8259) from outside. The bytes are first checked in full: UTF-8,
// within the limits, and of the standard's grammar only, with integer parts of at most 18
// digits and exponents of at most 4, and no \u escape of a surrogate or of U+0000. Only a
// text that passes goes to JUCE's parser (which reads the standard's grammar correctly within
// those bounds, but overflows on longer numbers and nests without limit). On failure the
// result is void and the message says what and where (line and column).
juce::Result parseStrictJson (const void* data, std::size_t size, const JsonLimits& limits, juce::var& result);
} // namespace platform
