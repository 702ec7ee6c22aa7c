/*
 * Checks platform::isValidUtf8 in two ways: against every code point from 0 to 0x10ffff, written
 * out by an encoder of the test's own, and against chosen byte sequences on both sides of each
 * boundary. The full run also cuts each encoding short. The chosen sequences add what the encoder
 * cannot produce, such as overlong forms and stray bytes.
 */
#include "platform/Utf8Check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Passes the length, so a zero byte is checked like the others.
bool valid (const std::string& bytes)
{
    return platform::isValidUtf8 (bytes.data(), bytes.size());
}

// The encoding as RFC 3629 defines it, for the code points it allows.
std::string encode (char32_t c)
{
    // Surrogates are encoded as well, U+D800 as ed a0 80, so that the test can ask for their
    // refusal.
    std::string s;

    if (c < 0x80)
    {
        s += (char) c;
    }
    else if (c < 0x800)
    {
        // U+00E9 gives c3 a9: the upper bits 3 go into the lead byte, the lower six, 0x29, into
        // the next.
        s += (char) (0xc0 | (c >> 6));
        s += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        s += (char) (0xe0 | (c >> 12));
        s += (char) (0x80 | ((c >> 6) & 0x3f));
        s += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        s += (char) (0xf0 | (c >> 18));
        s += (char) (0x80 | ((c >> 12) & 0x3f));
        s += (char) (0x80 | ((c >> 6) & 0x3f));
        s += (char) (0x80 | (c & 0x3f));
    }

    return s;
}
} // namespace

TEST (Utf8Check, AcceptsEveryScalarValueAndRefusesSurrogatesCutsAndOverlongForms)
{
    for (char32_t c = 0; c <= 0x10ffff; ++c)
    {
        const bool surrogate = c >= 0xd800 && c <= 0xdfff;
        const auto bytes = encode (c);
        ASSERT_EQ (valid (bytes), ! surrogate) << std::hex << (unsigned) c;

        // Every encoding cut short, alone and followed by an ASCII letter.
        for (std::size_t length = 1; length < bytes.size(); ++length)
        {
            // The added letter shows that a following byte is tested for being a continuation, not
            // merely for being there. One-byte characters have no shorter form and skip this loop.
            ASSERT_FALSE (valid (bytes.substr (0, length))) << std::hex << (unsigned) c;
            ASSERT_FALSE (valid (bytes.substr (0, length) + "a")) << std::hex << (unsigned) c;
        }
    }

    for (const char* bad : { "\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xe0\x9f\xbf", "\xf0\x80\x80\x80",
                             "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xf8\x88\x80\x80\x80", "\xfe",
                             "\xff", "a\xc3", "\xc3\xa9\x80", "\xe2\x82\xac\xac" })
        EXPECT_FALSE (valid (bad)) << bad;

    EXPECT_TRUE (valid (""));
    EXPECT_TRUE (platform::isValidUtf8 (nullptr, 0));
    // A null pointer is fine only with nothing to read; with a length it is refused without being
    // read.
    EXPECT_FALSE (platform::isValidUtf8 (nullptr, 1));
    EXPECT_TRUE (valid (std::string ("a\0b", 3))) << "a zero byte is a character";
}

TEST (Utf8Check, AgreesWithTheStandardsCases)
{
    const std::pair<std::string, bool> cases[] = {
        { "", true },
        { "plain", true },
        { "\xc2\x80", true }, // U+0080, the smallest two-byte form
        { "\xdf\xbf", true },
        { "\xe0\xa0\x80", true },      // U+0800
        { "\xed\x9f\xbf", true },      // U+D7FF, below the surrogates
        { "\xee\x80\x80", true },      // U+E000, above them
        { "\xf0\x90\x80\x80", true },  // U+10000
        { "\xf4\x8f\xbf\xbf", true },  // U+10FFFF, the largest
        { "\xc1\xbf", false },         // overlong
        { "\xe0\x9f\xbf", false },     // overlong
        { "\xf0\x8f\xbf\xbf", false }, // overlong
        { "\xed\xa0\x80", false },     // U+D800
        { "\xed\xbf\xbf", false },     // U+DFFF
        { "\xf4\x90\x80\x80", false }, // above U+10FFFF
        { "\xf8\x88\x80\x80\x80", false },
        { "\xfe", false },
        { "\x80", false },
        { "\xc2", false },
        { "\xe0\xa0", false },
        { "\xc2\x41", false },
        { std::string ("a\0b", 3), true },
    };

    // The name valid here is the expected answer and hides the helper function, hence the direct
    // call.
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ (platform::isValidUtf8 (bytes.data(), bytes.size()), valid) << testing::PrintToString (bytes);
}
