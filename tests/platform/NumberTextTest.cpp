/*
 * Checks that numbers are written and read with a decimal point whatever the C locale says, and
 * that apart from this they match the C library. Expected texts and values are written out in
 * tables, and most are compared with snprintf or strtod as well. Those references follow
 * LC_NUMERIC themselves, so the test that switches the locale must put it back for the ones after
 * it.
 */
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>

using namespace platform;

TEST (NumberText, FormatsWithAPointUnderADecimalCommaLocale)
{
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    // Copied before the switch, since a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // The French locale is tried only if the German one is not installed; if both fail, the locale
    // stays as it was.
    const bool switched =
        std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") != nullptr;

    if (switched)
    {
        char viaPrintf[32];
        std::snprintf (viaPrintf, sizeof (viaPrintf), "%.2f", 3.14159);
        EXPECT_STREQ (viaPrintf, "3,14"); // the locale really is in force
    }

    EXPECT_EQ (formatFixed (3.14159, 2), "3.14");
    EXPECT_EQ (parseLeadingNumber ("2.5")->value, 2.5);
    EXPECT_EQ (parseLeadingNumber ("2,5")->value, 2.0);

    // Restored before the skip below, which returns from the test at once.
    std::setlocale (LC_NUMERIC, saved.c_str());

    if (! switched)
        GTEST_SKIP() << "no decimal-comma locale installed; the point form was still checked";
}

TEST (NumberText, FormatsLikePrintf)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    // 1234.5 and 0.125 are exact in binary and lie halfway, so they round to the even digit: 1234
    // and 0.12. A negative value that rounds to zero keeps its sign.
    const Case cases[] = {
        { 0.0, 2, "0.00" },     { -1.5, 1, "-1.5" },    { 2.675, 2, "2.67" }, // 2.675 is 2.67499... in binary
        { 1234.5, 0, "1234" },  { 0.125, 2, "0.12" },   { 1e6, 1, "1000000.0" },
        { -0.004, 2, "-0.00" }, { 19.999, 2, "20.00" },
    };

    for (const auto& c : cases)
    {
        char expected[64];
        std::snprintf (expected, sizeof (expected), "%.*f", c.decimals, c.value);
        EXPECT_EQ (formatFixed (c.value, c.decimals), c.text) << c.value;
        EXPECT_EQ (formatFixed (c.value, c.decimals), expected) << c.value;
    }
}

TEST (NumberText, ParsesTheLeadingNumberLikeStrtod)
{
    // strtod in the "C" locale is the independent reference; hexadecimal forms are the one
    // place we read less than it does.
    struct Case
    {
        const char* text;
        double value;
        int length;
    };
    // The length counts leading white space: "  -12dB" gives 5, two spaces, the sign and two
    // digits. An exponent without digits is left unread, so "1e+" gives 1. "1e-400" is too small
    // for a double and is read as 0, not refused.
    const Case cases[] = {
        { "2.5", 2.5, 3 },    { "  -12dB", -12.0, 5 }, { "+3", 3.0, 2 }, { "1e3Hz", 1000.0, 3 }, { "1e", 1.0, 1 },
        { "1e+", 1.0, 1 },    { ".5", 0.5, 2 },        { "5.", 5.0, 2 }, { "1,5", 1.0, 1 },      { "2.5 kHz", 2.5, 3 },
        { "1e-400", 0.0, 6 }, { "007", 7.0, 3 },       { "-0", 0.0, 2 }, { "0x1A", 0.0, 1 },
    };

    for (const auto& c : cases)
    {
        const auto parsed = parseLeadingNumber (c.text);
        ASSERT_TRUE (parsed.has_value()) << c.text;
        EXPECT_DOUBLE_EQ (parsed->value, c.value) << c.text;
        EXPECT_EQ (parsed->length, c.length) << c.text;

        // For "0x1A" strtod would read 26 from four characters, where the parser here stops after
        // the 0.
        if (juce::String (c.text).containsIgnoreCase ("x"))
            continue;

        char* end = nullptr;
        const double reference = std::strtod (c.text, &end);
        EXPECT_DOUBLE_EQ (parsed->value, reference) << c.text;
        EXPECT_EQ (parsed->length, int (end - c.text)) << c.text;
    }
}

TEST (NumberText, RefusesNonNumbersAndNonFiniteValues)
{
    // strtod would take the infinities, the NaNs and "1e999", which overflows; here they give no
    // value, just as a text without digits does.
    for (const char* text :
         { "", "   ", "abc", "-", ".", "+.", "inf", "-inf", "nan", "NaN", "infinity", "1e999", "e5" })
        EXPECT_FALSE (parseLeadingNumber (text).has_value()) << text;

    EXPECT_FALSE (parseLeadingNumber (static_cast<const char*> (nullptr)).has_value());
}

TEST (NumberText, AcceptsJuceStrings)
{
    EXPECT_EQ (parseLeadingNumber (juce::String (" 440 Hz"))->value, 440.0);
}

TEST (NumberText, FormatsSignificantDigitsLikePrintfG)
{
    // The values reach both forms of %g: at 6 digits 123456789 becomes 1.23457e+08 and 999999.5
    // rounds up to 1e+06, while 0.1 + 0.2 at 10 digits loses its trailing zeros and gives 0.3.
    for (const double value : { 9.290681, 45254.839396, -16.317, -200.0, 0.0, -0.0, 1.0e-5, 0.1 + 0.2, 123456789.0,
                                999999.5, 1.0, 100.0, -3.5e-12 })
        for (const int digits : { 1, 6, 10 })
        {
            char viaPrintf[64];
            std::snprintf (viaPrintf, sizeof (viaPrintf), "%.*g", digits, value);
            EXPECT_EQ (formatSignificant (value, digits), juce::String (viaPrintf)) << value << " " << digits;
        }

    EXPECT_EQ (formatSignificant (9.290681, 6), "9.29068");
    EXPECT_EQ (formatSignificant (45254.839396, 6), "45254.8");
    EXPECT_EQ (formatSignificant (-200.0, 6), "-200");
}
