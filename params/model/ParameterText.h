#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Number texts shared by the parameter kinds: always "." as decimal point, whatever the
// process locale, and never a non-finite number read from a text.
namespace parameterText
{
// printf's "%.*f".
juce::String formatDecimals (double x, int decimals);

// printf's "%d" of floor (x + 0.5), without the overflow of a cast to int.
juce::String formatWhole (double x);

// The number at the start of the text, as scanf's "%lf" reads it (leading blanks skipped,
// trailing text ignored); nothing when no number starts the text or it is not finite.
std::optional<double> readNumber (const juce::String& text);

// The integer at the start of the text, as scanf's "%d" reads it, saturated to int.
std::optional<int> readInteger (const juce::String& text);

// floor (x + 0.5) as an int, saturated; 0 for NaN.
int roundToInt (double x) noexcept;

// min (high, max (low, x)), as the limits are applied; NaN gives low (or high when below it).
double clampTo (double x, double low, double high) noexcept;
} // namespace parameterText
