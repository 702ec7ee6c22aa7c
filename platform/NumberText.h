#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace platform
{
// Formats like printf's "%.<decimals>f", but always with "." whatever the process locale.
juce::String formatFixed (double value, int decimals);

// Formats like printf's "%.<digits>g" (at most that many significant digits, no trailing zeros,
// the exponent form for very large and very small magnitudes), always with "." whatever the
// process locale.
juce::String formatSignificant (double value, int digits);

struct ParsedNumber
{
    double value = 0.0;
    int length = 0; // characters consumed, leading white space included
};

// Reads the longest decimal number at the start of `text` the way scanf's "%lf" does
// (leading white space, sign, digits, one ".", exponent), independent of the locale.
// Hexadecimal forms are read only up to their leading "0". Returns nothing when no number
// starts the text or when the number is not finite ("inf", "nan", overflow).
std::optional<ParsedNumber> parseLeadingNumber (const char* text);
std::optional<ParsedNumber> parseLeadingNumber (const juce::String& text);
} // namespace platform
