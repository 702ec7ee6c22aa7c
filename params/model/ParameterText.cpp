/*
 * Converts between numbers and texts for the parameter kinds. Decimal numbers go through the
 * platform's number helpers, while integers are read here digit by digit. Whatever does not fit an
 * int is saturated before the cast, since casting an out-of-range double to int is undefined.
 */
#include "params/model/ParameterText.h"

#include "platform/NumberText.h"

#include <cmath>
#include <limits>

namespace parameterText
{
juce::String formatDecimals (double x, int decimals)
{
    return platform::formatFixed (x, decimals);
}

juce::String formatWhole (double x)
{
    return platform::formatFixed (std::floor (x + 0.5), 0);
}

std::optional<double> readNumber (const juce::String& text)
{
    if (const auto parsed = platform::parseLeadingNumber (text))
        return parsed->value;

    return std::nullopt;
}

std::optional<int> readInteger (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (p.isWhitespace())
        ++p;

    const bool negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    if (! p.isDigit())
        return std::nullopt;

    // One above the largest int, so that the magnitude of the smallest int still fits; capping
    // after each digit keeps a long run of digits from overflowing magnitude.
    constexpr auto limit = (long long) std::numeric_limits<int>::max() + 1;
    long long magnitude = 0;

    while (p.isDigit())
    {
        magnitude = std::min (limit, magnitude * 10 + (*p - '0'));
        ++p;
    }

    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((long long) std::numeric_limits<int>::min(), (long long) std::numeric_limits<int>::max(),
                               value);
}

int roundToInt (double x) noexcept
{
    const double rounded = std::floor (x + 0.5);

    // Only NaN differs from itself; clampTo would turn it into the smallest int.
    if (! (rounded == rounded))
        return 0;

    return (int) clampTo (rounded, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max());
}

double clampTo (double x, double low, double high) noexcept
{
    // std::max returns its first argument when the second is NaN.
    return std::min (high, std::max (low, x));
}
} // namespace parameterText
