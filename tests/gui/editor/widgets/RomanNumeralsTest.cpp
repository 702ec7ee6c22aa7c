/*
 * Checks the conversion of integers to Roman numerals, including zero and a negative number.
 */
#include "gui/editor/widgets/RomanNumerals.h"

#include <gtest/gtest.h>

namespace
{
TEST (RomanNumerals, BandNumbersAndSubtractiveForms)
{
    // 1994 splits into 1000, 900, 90 and 4, giving M, CM, XC and IV.
    const std::pair<int, const char*> cases[] = {
        { 0, "" },    { 1, "I" },    { 2, "II" },         { 3, "III" },          { 4, "IV" },
        { 5, "V" },   { 6, "VI" },   { 9, "IX" },         { 14, "XIV" },         { 40, "XL" },
        { 90, "XC" }, { 400, "CD" }, { 1994, "MCMXCIV" }, { 3999, "MMMCMXCIX" }, { -3, "" }
    };

    for (const auto& [n, text] : cases)
        EXPECT_EQ (toRoman (n), juce::String (text)) << n;
}
} // namespace
