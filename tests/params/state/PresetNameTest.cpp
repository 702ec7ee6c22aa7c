/*
 * Checks the rule that turns any text into a preset name the settings file can hold.
 * PresetName::clean makes the name, and PresetName::isValid tells whether a text already is one. A
 * table fixes the result for chosen inputs, a second test covers the edges of the character
 * ranges, and two random tests look for texts that break the rule. Names are compared as bytes,
 * and the random inputs also go through the XML writer and the strict reader, since a name the
 * reader refuses would make the whole file unreadable.
 */
#include "params/state/PresetName.h"
#include "params/settings/XmlFiles.h"
#include "platform/Utf8Check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A juce::String made from a plain char pointer expects ASCII, so literals with bytes above 0x7f
// have to be marked as UTF-8.
juce::String utf8 (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}

// A string that keeps its bytes as they are, well-formed UTF-8 or not, as juce::String does
// when it is built from a UTF-8 buffer of known size.
juce::String rawBytes (const std::string& bytes)
{
    return bytes.empty() ? juce::String() : juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
}

// Code units as a host's UTF-16 text holds them, unpaired surrogates included.
juce::String utf16 (std::vector<std::uint16_t> units)
{
    // The conversion runs up to the first zero unit, so the terminator is needed. A zero among the
    // given units ends the text early. The vector is taken by value so that it can be extended
    // here.
    units.push_back (0);
    return juce::String (
        juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (units.data())));
}

juce::String codePoints (std::vector<juce::juce_wchar> characters)
{
    // Ends the text for the UTF-32 pointer, which is given no length.
    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

// Compares the stored UTF-8 and not decoded characters, so a difference in encoding counts too.
// This matters for inputs that are not well-formed.
bool sameBytes (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
}

// Makes control characters and broken bytes visible in failure messages: a DEL between letters is
// shown as \x7f.
std::string show (const juce::String& text)
{
    std::string shown;

    for (const auto* c = text.toRawUTF8(); *c != 0; ++c)
    {
        // char may be signed. Without the cast 0xe2 would be negative, fail the range check for
        // the wrong reason and be printed with leading f digits.
        const auto byte = (unsigned char) *c;

        if (byte >= 0x20 && byte < 0x7f)
            shown += (char) byte;
        else
            shown += juce::String::formatted ("\\x%02x", byte).toStdString();
    }

    return shown;
}

// The name as the settings file holds it: written as the system writes every XML file and read
// back as the system reads its own files, strictly. Nothing when the reader refuses it.
std::optional<juce::String> throughSettingsFile (const juce::String& name)
{
    juce::XmlElement root ("Kestrune");
    auto* preset = root.createNewChildElement ("presets")->createNewChildElement ("preset");
    preset->setAttribute ("_No_", 1000);
    preset->setAttribute ("_Name_", name);

    juce::MemoryOutputStream text;
    root.writeTo (text, xmlTextFormat());
    const auto read = platform::readStrictXml (text.getData(), text.getDataSize(), ownedFileLimits());

    // A refused document is kept apart from an empty name, which would come back as an empty
    // string.
    if (read.root == nullptr)
        return std::nullopt;

    return read.root->getChildByName ("presets")->getChildByName ("preset")->getStringAttribute ("_Name_");
}

// One row of the table: a label for failure messages, the input, and the name expected from it.
struct Case
{
    const char* what;
    juce::String given;
    juce::String made;
};
} // namespace

TEST (PresetName, TheRuleMakesEachNameAsTheTableSays)
{
    // Five characters times 2048 make 10240 bytes. Cut to 32 characters, six whole "Lead " give 30
    // and "Le" fills the rest. An emoji takes four bytes, so 32 of them are 128 bytes and still
    // within the limit, which counts characters.
    const juce::String tenKilobytes = juce::String::repeatedString ("Lead ", 2048);
    const auto thirtyTwoEmoji = juce::String::repeatedString (utf8 ("\xf0\x9f\x8e\xb8"), 32);

    // Characters that are not allowed go first, then white space at both ends, then whatever
    // exceeds 32 characters. White space at the cut goes as well: "Long long long long long name 1
    // and more" has a space as its 32nd character, so 31 remain. Some literals are split because a
    // \x escape swallows all hex digits after it; "\x7f" followed directly by "ad" would be one
    // number.
    const Case cases[] = {
        { "a plain name", "Lead", "Lead" },
        { "a unicode name", utf8 ("Vocal \xe2\x80\x93 Bright"), utf8 ("Vocal \xe2\x80\x93 Bright") },
        { "32 characters", "Long long long long long name 12", "Long long long long long name 12" },
        { "characters beyond the first plane", thirtyTwoEmoji, thirtyTwoEmoji },
        { "C0 controls", utf8 ("\x01Le\tad\x1f\n"), "Lead" },
        { "DEL",
          "Le\x7f"
          "ad",
          "Lead" },
        { "C1 controls", codePoints ({ 0x80, 'L', 'e', 0x85, 'a', 'd', 0x9f }), "Lead" },
        { "the last non-characters of the plane", codePoints ({ 'L', 0xfffe, 'e', 0xffff, 'a', 'd' }), "Lead" },
        { "the block of non-characters", codePoints ({ 0xfdd0, 'L', 'e', 0xfdef, 'a', 'd' }), "Lead" },
        { "non-characters of other planes", codePoints ({ 'L', 0x1fffe, 'e', 0x10ffff, 'a', 0xeffff, 'd' }), "Lead" },
        { "characters next to the non-characters", codePoints ({ 0xfdcf, 0xfdf0, 0xfffd, 0x1fffd }),
          codePoints ({ 0xfdcf, 0xfdf0, 0xfffd, 0x1fffd }) },
        { "unpaired surrogates", utf16 ({ 0xd800, 'L', 'e', 0xdc00, 'a', 'd', 0xdbff }), "Lead" },
        { "a surrogate pair", utf16 ({ 'A', 0xd83c, 0xdfb8 }), utf8 ("A\xf0\x9f\x8e\xb8") },
        { "bytes that are no UTF-8",
          rawBytes ("\x80Le\xc3"
                    "ad\xff"),
          "Lead" },
        { "overlong forms and encoded surrogates",
          rawBytes ("\xc0\xafL\xe0\x80\xaf"
                    "e\xed\xa0\x80"
                    "ad"),
          "Lead" },
        { "beyond U+10FFFF",
          rawBytes ("Le\xf4\x90\x80\x80"
                    "ad"),
          "Lead" },
        { "a sequence cut short at the end", rawBytes ("Lead\xe2\x80"), "Lead" },
        { "white space at both ends", "  Lead Pad  ", "Lead Pad" },
        { "white space inside", "Lead   Pad", "Lead   Pad" },
        { "Unicode white space at both ends", codePoints ({ 0xa0, 0x3000, 'L', 0x2003, 'd', 0x2028, 0x202f }),
          codePoints ({ 'L', 0x2003, 'd' }) },
        { "10 kB", tenKilobytes, "Lead Lead Lead Lead Lead Lead Le" },
        { "a cut that ends in white space", "Long long long long long name 1 and more",
          "Long long long long long name 1" },
        { "a cut counted in characters, not bytes", thirtyTwoEmoji + "more", thirtyTwoEmoji },
        { "leading white space does not count", "      " + tenKilobytes, "Lead Lead Lead Lead Lead Lead Le" },
        { "nothing", "", "" },
        { "white space only", utf8 ("  \xc2\xa0  "), "" },
        { "controls only", utf8 ("\x01\x02\x7f"), "" },
    };

    for (const auto& c : cases)
    {
        const auto made = PresetName::clean (c.given);
        EXPECT_TRUE (sameBytes (made, c.made)) << c.what << ": " << show (made) << " for " << show (c.given);
        // A text is valid exactly when cleaning leaves it unchanged and something is there: "
        // Lead Pad  " fails for its spaces, and the empty text fails although cleaning does not
        // alter it.
        EXPECT_EQ (PresetName::isValid (c.given), c.made.isNotEmpty() && sameBytes (c.given, c.made)) << c.what;
        // What cleaning returns needs no second pass, but it can be empty, so a caller still has
        // to deal with that case.
        EXPECT_EQ (PresetName::isValid (made), made.isNotEmpty()) << c.what;
    }
}

TEST (PresetName, TellsTheCharactersOfANameAtTheEdgesOfEachRange)
{
    // Pairs of neighbours on both sides of each limit: 0xd7ff and 0xe000 enclose the surrogates,
    // 0xfdcf and 0xfdf0 the block of non-characters, and the last two code points of a plane are
    // out. 0x110000 and -1 lie outside Unicode altogether.
    const std::pair<juce::juce_wchar, bool> characters[] = {
        { 0x00, false },     { 0x09, false },     { 0x1f, false },    { 0x20, true },     { 0x7e, true },
        { 0x7f, false },     { 0x80, false },     { 0x9f, false },    { 0xa0, true },     { 0xd7ff, true },
        { 0xd800, false },   { 0xdfff, false },   { 0xe000, true },   { 0xfdcf, true },   { 0xfdd0, false },
        { 0xfdef, false },   { 0xfdf0, true },    { 0xfffd, true },   { 0xfffe, false },  { 0xffff, false },
        { 0x10000, true },   { 0x1fffe, false },  { 0x1ffff, false }, { 0x10fffd, true }, { 0x10fffe, false },
        { 0x10ffff, false }, { 0x110000, false }, { -1, false },
    };

    for (const auto& [c, allowed] : characters)
        EXPECT_EQ (PresetName::isAllowedCharacter (c), allowed) << std::hex << c;

    for (const juce::juce_wchar c : { 0x20, 0xa0, 0x1680, 0x2000, 0x200a, 0x2028, 0x2029, 0x202f, 0x205f, 0x3000 })
        EXPECT_TRUE (PresetName::isWhiteSpace (c)) << std::hex << c;

    // These characters are invisible or close to it but do not count as white space, so they are
    // not trimmed from the ends of a name.
    for (const juce::juce_wchar c : { 0x41, 0x200b, 0x200c, 0x200d, 0x2060, 0xfeff, 0x180e })
        EXPECT_FALSE (PresetName::isWhiteSpace (c)) << std::hex << c;
}

TEST (PresetName, TheNamesTheStoreGivesItsSlotsKeepToTheRuleUnchanged)
{
    juce::StringArray names { "Default" };

    // Slots 1 to 24 have PRST names and the sixty user slots USER001 to USER060. If the rule
    // altered one of them, a slot that was never renamed would have an invalid name.
    for (int slot = 1; slot < 25; ++slot)
        names.add (juce::String::formatted ("PRST%03d", slot));

    for (int user = 1; user <= 60; ++user)
        names.add (juce::String::formatted ("USER%03d", user));

    for (const auto& name : names)
        EXPECT_TRUE (PresetName::isValid (name)) << name;
}

TEST (PresetName, AnyTextBecomesANameTheFileWritesAndReadsBackStrictly)
{
    // Characters from every range the rule or the file's reader treats on its own, and bytes of
    // every kind, in random strings of random length.
    const std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> ranges = {
        { 0x20, 0x7e },     { 0x00, 0x1f },       { 0x7f, 0x9f },        { 0xa0, 0x2ff },
        { 0x2000, 0x206f }, { 0x3000, 0x3000 },   { 0xd7f0, 0xe010 },    { 0xfdc0, 0xfdff },
        { 0xfff0, 0xffff }, { 0x10000, 0x1ffff }, { 0xefff0, 0x10ffff },
    };

    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    juce::Random random (62);
    int refusedRaw = 0, emptyNames = 0;
    constexpr int rounds = 4000;

    for (int round = 0; round < rounds; ++round)
    {
        // Every tenth round allows up to 399 units, the others up to 47, so both long cuts and
        // short texts occur. Ten and three have no common factor, so each of the three kinds of
        // input gets its share of long ones. Length 0 is possible too.
        const int length = random.nextInt (round % 10 == 0 ? 400 : 48);
        juce::String text;

        switch (round % 3)
        {
            case 0:
            {
                // UTF-16 code units: unpaired surrogates come in as a host's text can hold them.
                std::vector<std::uint16_t> units;

                for (int i = 0; i < length; ++i)
                {
                    // The range is drawn first and the character second, so a narrow range, even
                    // the single 0x3000, comes up as often as a whole plane. The + 1 below makes
                    // the upper end reachable.
                    const auto& [low, high] = ranges[(size_t) random.nextInt ((int) ranges.size())];
                    const auto c = low + (juce::juce_wchar) random.nextInt ((int) (high - low + 1));

                    if (c >= 0x10000)
                    {
                        // Splits a character beyond the first plane into its surrogate pair. For
                        // 0x1f3b8 the offset is 0xf3b8: the upper bits 0x3c give 0xd83c, the lower
                        // ten 0x3b8 give 0xdfb8.
                        units.push_back ((std::uint16_t) (0xd800 + ((c - 0x10000) >> 10)));
                        units.push_back ((std::uint16_t) (0xdc00 + ((c - 0x10000) & 0x3ff)));
                    }
                    else
                    {
                        // The range from 0xd7f0 to 0xe010 contains the surrogates, which are
                        // pushed here one at a time and so mostly end up without a partner.
                        units.push_back ((std::uint16_t) c);
                    }
                }

                text = utf16 (units);
                break;
            }
            case 1:
            {
                // Raw bytes, kept as they are, as a host's bytes would be.
                std::string bytes;

                // Values run from 1 to 255. Zero is left out because it would end the text early.
                for (int i = 0; i < length; ++i)
                    bytes.push_back ((char) (1 + random.nextInt (255)));

                text = rawBytes (bytes);
                break;
            }
            default:
            {
                // Each byte one character, as the VST2 wrapper hands a host's text over.
                std::string bytes;

                for (int i = 0; i < length; ++i)
                    bytes.push_back ((char) (1 + random.nextInt (255)));

                text = juce::String (juce::CharPointer_ASCII (bytes.c_str()));
                break;
            }
        }

        const auto name = PresetName::clean (text);
        SCOPED_TRACE (show (text));

        ASSERT_TRUE (sameBytes (PresetName::clean (name), name)) << "the rule leaves its own result alone";
        // length() counts characters, not bytes, as the limit does.
        ASSERT_LE (name.length(), PresetName::maximumLength);
        ASSERT_TRUE (platform::isValidUtf8 (name.toRawUTF8(), std::strlen (name.toRawUTF8())));

        // Nothing was left to store, which is a correct result. It is counted so that the check at
        // the end can tell if it happens too often.
        if (name.isEmpty())
        {
            ++emptyNames;
            continue;
        }

        ASSERT_TRUE (PresetName::isValid (name));

        const auto stored = throughSettingsFile (name);
        ASSERT_TRUE (stored.has_value()) << "the reader refused " << show (name);
        ASSERT_TRUE (sameBytes (*stored, name)) << show (*stored) << " read back for " << show (name);

        // Sends the uncleaned text the same way and counts the refusals, which shows that the
        // cleaning was needed.
        refusedRaw += throughSettingsFile (text).has_value() ? 0 : 1;
    }

    // The inputs reach what the rule is for: many of them, taken as they are, would make a file
    // that its own reader refuses; and most leave a name.
    EXPECT_GT (refusedRaw, rounds / 4);
    EXPECT_LT (emptyNames, rounds / 4);
}

TEST (PresetName, ANameThatKeepsToTheRuleStaysByteForByte)
{
    // Names as users' files hold them today: any characters the rule allows, trimmed, at most 32.
    juce::Random random (1059);

    for (int round = 0; round < 2000; ++round)
    {
        std::vector<juce::juce_wchar> characters;
        // Gives 1 to 32, so names of exactly the maximum length are included.
        const int length = 1 + random.nextInt (PresetName::maximumLength);

        while ((int) characters.size() < length)
        {
            // Half of the draws are printable ASCII, 0x20 to 0x7e, and half come from the whole of
            // Unicode. Unsuitable ones are thrown away below, so the loop goes by the number of
            // characters kept and not by the number of draws.
            const auto c =
                (juce::juce_wchar) (random.nextBool() ? 0x20 + random.nextInt (0x5f) : random.nextInt (0x110000));
            // White space is kept out of the first and last place only, as it would be trimmed
            // there; inside the name it has to survive. With a length of 1 the same character is
            // both first and last.
            const bool atAnEnd = characters.empty() || (int) characters.size() == length - 1;

            if (PresetName::isAllowedCharacter (c) && ! (atAnEnd && PresetName::isWhiteSpace (c)))
                characters.push_back (c);
        }

        const auto name = codePoints (characters);
        ASSERT_TRUE (PresetName::isValid (name)) << show (name);
        ASSERT_TRUE (sameBytes (PresetName::clean (name), name)) << show (name);
    }
}
