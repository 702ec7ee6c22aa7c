/*
 * Turns doubles into text and back through std::to_chars and std::from_chars, which ignore the
 * locale. The formatters write into a stack buffer and return an empty string on failure. The
 * parser scans by hand to find where the number ends, hands just that span to from_chars and
 * applies the sign itself.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace platform
{
namespace
{
bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

juce::String formatFixed (double value, int decimals)
{
    // Room for the longest fixed form: a sign, 309 integer digits, the point and 17 decimals make
    // 328 characters.
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed,
                                       juce::jlimit (0, 17, decimals));

    if (result.ec != std::errc())
        return {};

    return juce::String (buffer, size_t (result.ptr - buffer));
}

juce::String formatSignificant (double value, int digits)
{
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general,
                                       juce::jlimit (1, 17, digits));

    if (result.ec != std::errc())
        return {};

    return juce::String (buffer, size_t (result.ptr - buffer));
}

std::optional<ParsedNumber> parseLeadingNumber (const char* text)
{
    if (text == nullptr)
        return std::nullopt;

    const char* p = text;

    while (isSpace (*p))
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    // The span starts after the sign because from_chars accepts no leading plus.
    const char* mantissaStart = p;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers and "." alone is not.
    int digits = 0;

    while (isDigit (*p))
    {
        ++p;
        ++digits;
    }

    if (*p == '.')
    {
        ++p;
        while (isDigit (*p))
        {
            ++p;
            ++digits;
        }
    }

    if (digits == 0)
        return std::nullopt;

    bool negativeExponent = false;

    if (*p == 'e' || *p == 'E')
    {
        // The exponent is taken only if a digit follows: "2e+" reads as 2 with length 1.
        const char* exponent = p + 1;

        if (*exponent == '+' || *exponent == '-')
            negativeExponent = (*exponent++ == '-');

        if (isDigit (*exponent))
        {
            p = exponent;
            while (isDigit (*p))
                ++p;
        }
        else
        {
            negativeExponent = false;
        }
    }

    double magnitude = 0.0;
    const auto result = std::from_chars (mantissaStart, p, magnitude, std::chars_format::general);

    // A number too small for a double reads as zero, as scanf's does; one too large is refused.
    if (result.ec == std::errc::result_out_of_range && negativeExponent)
        magnitude = 0.0;
    else if (result.ec != std::errc() || result.ptr != p || ! std::isfinite (magnitude))
        return std::nullopt;

    // The length runs from the untrimmed start: " -1.5x" gives -1.5 and 5.
    return ParsedNumber { negative ? -magnitude : magnitude, int (p - text) };
}

std::optional<ParsedNumber> parseLeadingNumber (const juce::String& text)
{
    return parseLeadingNumber (text.toRawUTF8());
}
} // namespace platform
