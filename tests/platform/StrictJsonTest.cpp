/*
 * Feeds the strict parser texts it must refuse and texts it must accept. A refusal has to fail
 * with a message and leave the result void; an accepted text has to give the same values as JUCE's
 * own parser. Both tests go through one helper, which uses the default limits unless a test passes
 * its own.
 */
#include "platform/StrictJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
juce::Result parse (const std::string& text, juce::var& result, const platform::JsonLimits& limits = {})
{
    // The size is passed along with the data, so a zero byte inside the text reaches the parser
    // instead of ending the text.
    return platform::parseStrictJson (text.data(), text.size(), limits, result);
}

std::string nested (int depth)
{
    // A depth of 2 gives "[[]]".
    return std::string ((std::size_t) depth, '[') + std::string ((std::size_t) depth, ']');
}
} // namespace

// JUCE's number parser overflowed (undefined behaviour) on the first two; it also reads texts
// that are no JSON. Each is refused with a message saying where, and the result stays void.
TEST (StrictJson, RefusesWhatIsNoJsonOrBeyondItsBounds)
{
    // Besides broken syntax these hold numbers beyond the bounds, halves of surrogate pairs alone
    // or in the wrong order, and bytes that are not whole UTF-8: "\xe2\x82" lacks its third byte.
    // The explicit length 4 keeps the zero byte after "[1]", and 65 levels are one more than the
    // default limit allows.
    const std::vector<std::string> refused = {
        "{\"help\":{\"x\":{\"title\":12345678901234567890}}}",
        "[-12345678901234567890.5]",
        "[1e99999]",
        "[1e2147483648]",
        "{'help':{}}",
        "{\"a\":1,}",
        "[1,]",
        "[01]",
        "[.5]",
        "[1.]",
        "[+1]",
        "[- 1]",
        "[\"\\u12\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\\ud800\"]",
        "[\"\\u0000\"]",
        "[\"\\a\"]",
        "[\"tab\tinside\"]",
        "[\"\xff\"]",
        "[\"\xe2\x82\"]",
        "{\"a\":1} // comment",
        "{\"a\":1}{}",
        "[tru]",
        "[nul]",
        "{\"a\" 1}",
        "{1:2}",
        "",
        "   ",
        "[",
        "{\"a\":",
        "\"unterminated",
        std::string ("[1]\0", 4),
        nested (65),
    };

    for (const auto& text : refused)
    {
        // Starts with a value, so that a void result shows the parser cleared it.
        juce::var result ("untouched");
        const auto outcome = parse (text, result);
        EXPECT_TRUE (outcome.failed()) << text.substr (0, 80);
        EXPECT_TRUE (outcome.getErrorMessage().isNotEmpty()) << text.substr (0, 80);
        EXPECT_TRUE (result.isVoid()) << text.substr (0, 80);
    }

    juce::var result;
    EXPECT_TRUE (parse (nested (64), result).wasOk()) << "at the depth limit";

    platform::JsonLimits small;
    small.maximumBytes = 8;
    EXPECT_TRUE (parse ("[1,2,3]", result, small).wasOk());
    EXPECT_TRUE (parse ("[1,2,3, ]", result, small).failed());

    const auto where = parse ("{\n  \"a\": [1,\n   ]\n}", result);
    EXPECT_TRUE (where.getErrorMessage().contains ("line 3")) << where.getErrorMessage();
}

// Within the bounds the values are JUCE's own reading of the text.
TEST (StrictJson, GivesJucesValuesForStandardTexts)
{
    const std::vector<std::string> texts = {
        "{\"help\":{\"gainSlider\":{\"title\":\"Gain\",\"description\":\"Line one\\nline \\\"two\\\" \\u00e9 \\/\"}}}",
        "[0, -0, 123456789012345678, -123456789012345678, 1.5e300, -2.25E-3, 0.000001, 1e-9999]",
        "{\"t\":true,\"f\":false,\"n\":null,\"a\":[],\"o\":{},\"s\":\"Caf\xc3\xa9 \xf0\x9f\x8e\xb5\"}",
        " \r\n\t[\"white space around\"] \n",
    };

    for (const auto& text : texts)
    {
        juce::var strict, reference;
        ASSERT_TRUE (parse (text, strict).wasOk()) << text;
        ASSERT_TRUE (juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()), reference).wasOk());
        // Compared as written text, because two vars holding objects are equal only if they refer
        // to the same object.
        EXPECT_EQ (juce::JSON::toString (strict), juce::JSON::toString (reference)) << text;
    }
}
