/*
 * Checks findNumericTextDifference, which compares two texts with numbers allowed a relative
 * tolerance and the text between them required to match exactly. Inputs are short literals and the
 * committed ratio curve table, either nudged by a few units in the last place, which must agree,
 * or with one digit of a row changed, which must be reported. The cases cover the verdict as well
 * as the line and message of the first difference.
 */
#include "RatioCurveTableText.h"

#include "tools/NumericTextComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr double tolerance = 1e-12;

bool agree (const std::string& expected, const std::string& actual, double relativeTolerance = tolerance)
{
    return ! findNumericTextDifference (expected, actual, relativeTolerance).has_value();
}

// The table with every number of every row moved by the given number of units in the last
// place, printed back with 17 digits. Exact zeros stay: no maths library changes them.
std::string withEveryNumberMoved (const std::string& text, int ulps)
{
    std::string result;
    size_t start = 0;

    while (start < text.size())
    {
        // When no line break is left, find returns npos and the minimum picks the last character,
        // so the final line runs to the end of the text. For "ab\ncd" the ends are 3 and 5.
        const auto end = std::min (text.find ('\n', start), text.size() - 1) + 1;
        const auto line = text.substr (start, end - start);
        start = end;

        if (line.rfind ("    { ", 0) != 0)
        {
            result += line;
            continue;
        }

        result += "    {";
        // The cursor sits on the blank before a number, here the one after the brace, and parsing
        // starts one character later.
        const char* cursor = line.c_str() + 5;

        for (bool first = true;; first = false)
        {
            char* next = nullptr;
            double value = std::strtod (cursor + 1, &next);

            // Behind the last number the cursor lands on the closing brace; strtod finds no number
            // after it, and the row is done.
            if (next == cursor + 1)
                break;

            // Moves away from zero, so the magnitude grows. Even 64 steps change a double by at
            // most about 1.4e-14 of its value, far inside the tolerance of 1e-12.
            for (int i = 0; i < ulps && value != 0.0; ++i)
                value = std::nextafter (value, value > 0 ? HUGE_VAL : -HUGE_VAL);

            char number[40];
            // Seventeen significant digits are enough to read back exactly the same double.
            std::snprintf (number, sizeof (number), "%.17g", value);
            result += (first ? " " : ", ") + std::string (number);
            cursor = next + 1;
        }

        result += " },\n";
    }

    return result;
}
} // namespace

TEST (NumericTextComparison, IdenticalTextsAgree)
{
    const auto table = ratioCurveTableText::load();
    // A table that failed to load would be empty, and two empty texts agree, so the size is
    // checked first.
    ASSERT_GT (table.size(), 10000u);
    EXPECT_TRUE (agree (table, table));
    EXPECT_TRUE (agree ("", ""));
}

// The row another processor's maths library wrote for ratio 0.6.
TEST (NumericTextComparison, LastDigitsOfAnotherProcessorAgree)
{
    // The second numbers differ by about 3e-16 of their value and the third by about 1.2e-16.
    EXPECT_TRUE (agree ("{ 0.6, -0.05097086464798868, 0.8077445557884283 },",
                        "{ 0.6, -0.050970864647988695, 0.8077445557884282 },"));
}

TEST (NumericTextComparison, EveryCoefficientMovedByAFewUnitsInTheLastPlaceAgrees)
{
    const auto table = ratioCurveTableText::load();

    for (const int ulps : { 1, 4, 64 })
    {
        const auto moved = withEveryNumberMoved (table, ulps);
        // Shows that the helper really changed something, so the agreement below is not that of
        // two identical texts.
        ASSERT_NE (moved, table) << ulps;
        EXPECT_TRUE (agree (table, moved)) << ulps;
        EXPECT_TRUE (agree (moved, table)) << ulps;
    }
}

TEST (NumericTextComparison, ARowChangedInItsFifthDigitFailsAtItsLine)
{
    const auto table = ratioCurveTableText::load();

    for (int row = 0; row < 105; ++row)
    {
        std::string changed;
        const auto stale = ratioCurveTableText::withStaleRow (table, row, changed);
        ASSERT_FALSE (stale.empty()) << row;

        // The stale copy goes in as the expected text, so the message must quote the changed
        // number. One step in the fifth significant digit is at least about 1e-5 of the value,
        // well above the tolerance.
        const auto difference = findNumericTextDifference (stale, table, tolerance);
        ASSERT_TRUE (difference.has_value()) << "row " << row;
        EXPECT_EQ (difference->line, ratioCurveTableText::lineOfRow (table, row)) << "row " << row;
        EXPECT_NE (difference->message.find ("expected " + changed + ","), std::string::npos) << difference->message;

        EXPECT_TRUE (findNumericTextDifference (table, stale, tolerance).has_value()) << "row " << row;
    }
}

TEST (NumericTextComparison, NumbersAgreeToTheRelativeToleranceOfTheLargerMagnitude)
{
    // At 1e-05 a relative difference of 5e-13 passes and 5e-12 does not. Zero agrees only with
    // zero, since the allowance shrinks with the numbers: against 1e-300 it is far smaller than
    // 1e-300 itself.
    const struct
    {
        const char* expected;
        const char* actual;
        bool agrees;
    } cases[] = {
        { "1", "1.0", true },
        { "1e-05", "1.0000000000005e-05", true },
        { "1e-05", "1.000000000005e-05", false },
        { "-3.762323469929941e-05", "-3.7623234699299e-05", true },
        { "-3.762323469929941e-05", "-3.7623234699e-05", false },
        { "0", "0.0", true },
        { "0", "-0", true },
        { "0", "1e-300", false },
        { "-1", "1", false },
        { "+2.5", "2.5", true },
        { ".5", "0.5", true },
        { "1e3", "1000", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (agree (c.expected, c.actual), c.agrees) << c.expected << " against " << c.actual;

    // The larger number sets the allowance: 0.01 * 1.01 = 0.0101 covers a difference of 0.01,
    // while 0.01 * 1.02 = 0.0102 does not cover 0.02.
    EXPECT_TRUE (agree ("1.0", "1.01", 0.01));
    EXPECT_FALSE (agree ("1.0", "1.02", 0.01));
}

TEST (NumericTextComparison, TextBetweenTheNumbersMustBeIdentical)
{
    const struct
    {
        const char* expected;
        const char* actual;
    } cases[] = {
        { "// ratio, c0, c1", "// ratio, c0, c2" }, // digits inside names are text
        { "x_end 5", "x_end2 5" },
        { "{ 1, 2 },", "{ 1,  2 }," }, // whitespace counts
        { "{ 1, 2 },", "{ 1 2 }," },
        { "{ 1, 2 },\n", "{ 1, 2 },\r\n" },
        { "a - 1", "a -1" },
        { "{ 1, 2 }", "{ 1, 2, 3 }" },
        { "{ 1, 2, 3 }", "{ 1, 2 }" },
        { "{ 1, 2 }", "{ 1, 2 }\n" },
        { "1 2", "1" },
    };

    // A tolerance of 1e6 lets any two of these numbers agree, so only the text or the count of
    // numbers can cause the failure.
    for (const auto& c : cases)
        EXPECT_FALSE (agree (c.expected, c.actual, 1e6)) << c.expected << " against " << c.actual;
}

TEST (NumericTextComparison, ReportsTheLineOfTheFirstDifference)
{
    const std::string expected = "// header 1\n{ 1.5, 2.5 },\n{ 3.5,\n  4.5 },\n";

    const auto number =
        findNumericTextDifference (expected, "// header 1\n{ 1.5, 2.5 },\n{ 3.5,\n  4.6 },\n", tolerance);
    ASSERT_TRUE (number.has_value());
    EXPECT_EQ (number->line, 4);
    EXPECT_NE (number->message.find ("expected 4.5, found 4.6"), std::string::npos) << number->message;

    // The differing text runs on over a line break, but the message quotes it only up to the end
    // of the line.
    const auto text = findNumericTextDifference (expected, "// header 1\n{ 1.5, 2.5 },\n{ 3.5;\n  4.5 },\n", tolerance);
    ASSERT_TRUE (text.has_value());
    EXPECT_EQ (text->line, 3);
    EXPECT_NE (text->message.find ("expected \",\", found \";\""), std::string::npos) << text->message;

    const auto shorter = findNumericTextDifference (expected, "// header 1\n{ 1.5, 2.5 },\n", tolerance);
    ASSERT_TRUE (shorter.has_value());
    EXPECT_EQ (shorter->line, 3);
    EXPECT_NE (shorter->message.find ("expected \"{ \", found \"\""), std::string::npos) << shorter->message;
}
