/*
 * Builds the numeral greedily, taking the largest value that still fits.
 */
#include "gui/editor/widgets/RomanNumerals.h"

juce::String toRoman (int n)
{
    struct Numeral
    {
        int value;
        const char* symbol;
    };

    static constexpr Numeral numerals[] = { { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" }, { 100, "C" },
                                            { 90, "XC" },  { 50, "L" },   { 40, "XL" }, { 10, "X" },   { 9, "IX" },
                                            { 5, "V" },    { 4, "IV" },   { 1, "I" } };

    juce::String text;

    for (const auto& numeral : numerals)
    {
        while (n >= numeral.value)
        {
            text << numeral.symbol;
            n -= numeral.value;
        }
    }

    return text;
}
