/*
 * Checks the agreement between writeXmlFile and readXmlFile with seeded random texts and with
 * documents built around the limits. Each test first puts a small valid document in place, then
 * tries a new one over it. isCarried works out from the characters alone whether a text should be
 * accepted, and expectWrittenOrRefused compares the real outcome with that: either the content
 * reads back or the file's bytes are unchanged. The preset test goes through the store, where a
 * name is cleaned before it is written. The last test checks holdSameContent, the comparison the
 * document cases rely on.
 */
#include "params/settings/AppDataPath.h"
#include "params/settings/ProcessSettings.h"
#include "params/settings/XmlFiles.h"
#include "params/settings/XmlReadBack.h"
#include "params/state/PresetName.h"

#include "tests/params/PresetTestSupport.h"
#include "tests/params/settings/FileTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// The writer never leaves what the reader refuses: whatever writeXmlFile accepts reads back
// strictly as written, and whatever it refuses leaves the file as it was. The truth tested
// against is XML 1.0's own: the characters a document can carry and our reader's limits.
namespace
{
// The preset test passes this same file name to storeUserPreset, so the two have to stay equal.
juce::File testFile()
{
    return juce::File (makeAppDataPath ("KZV Vesk ZQ.conf"));
}

// XML 1.0's Char production.
bool isXmlCharacter (juce::juce_wchar c)
{
    // Surrogates, U+FFFE, U+FFFF and most controls fall outside. Non-characters such as U+FDD0 or
    // U+1FFFF are inside, so the writer has to accept them.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The limit is one of bytes, not characters: a character takes one to four bytes in UTF-8, for
// example three for U+20AC.
size_t utf8Length (const std::vector<juce::juce_wchar>& text)
{
    size_t bytes = 0;

    for (const auto c : text)
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;

    return bytes;
}

// Whether a value or text of these characters is one a document of ours can carry.
bool isCarried (const std::vector<juce::juce_wchar>& text)
{
    for (const auto c : text)
        if (! isXmlCharacter (c))
            return false;

    // A text of exactly the limit is still carried; one byte more is not.
    return utf8Length (text) <= ownedFileLimits().maximumValueBytes;
}

juce::String toString (const std::vector<juce::juce_wchar>& text)
{
    // CharPointer_UTF32 reads up to a zero, so one is appended to a copy. The text itself must
    // hold no zero or it would be cut short; TextSource gives none, as its lowest character is
    // U+0001.
    auto terminated = text;
    terminated.push_back (0);
    return juce::String (
        juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (terminated.data())));
}

// Random texts from every kind of character: plain, XML's own, controls, line ends,
// non-characters, surrogates, every plane; now and then far beyond the limits.
class TextSource
{
public:
    // The tests pass fixed seeds, so a failing text comes up again on the next run with the same
    // standard library.
    explicit TextSource (unsigned seed) : random (seed) {}

    std::vector<juce::juce_wchar> next()
    {
        const auto pick = [this] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); };
        const int kind = pick (40);
        // One text in 40 has a length from two below the limit to two above it. Another one in 40
        // has about 600,000 characters of two bytes each, so counting characters would give half
        // the real size. The others have 0 to 39 characters, so the empty text occurs too.
        const size_t length = kind == 0   ? (size_t) (ownedFileLimits().maximumValueBytes - 2 + (size_t) pick (5))
                              : kind == 1 ? (size_t) (600000 + pick (100))
                                          : (size_t) pick (40);
        // Texts near the limit use letters of one byte each, so that their length in characters is
        // also their length in bytes.
        const bool plainOnly = kind == 0;

        // Half of the texts hold only characters XML can carry, so that both outcomes are
        // tried often.
        const bool carriedOnly = pick (2) == 0;
        std::vector<juce::juce_wchar> text;

        for (size_t i = 0; i < length; ++i)
        {
            auto c = plainOnly ? (juce::juce_wchar) ('a' + pick (26)) : character (pick (12), kind == 1);

            // Draws again until the character is one XML can carry. The very long texts do not get
            // here, since the whole range from U+0080 to U+07FF is allowed.
            while (carriedOnly && ! isXmlCharacter (c))
                c = character (pick (12), false);

            text.push_back (c);
        }

        return text;
    }

private:
    juce::juce_wchar character (int kind, bool twoBytesAtMost)
    {
        const auto inRange = [this] (int low, int high) {
            return (juce::juce_wchar) std::uniform_int_distribution<int> (low, high) (random);
        };

        // The kind is ignored here, so that each character of a very long text takes exactly two
        // bytes.
        if (twoBytesAtMost)
            return inRange (0x80, 0x7FF);

        switch (kind)
        {
            case 0:
                return inRange (0x20, 0x7E);
            case 1:
                return juce::String ("<>&\"'=/;#").toUTF32()[(size_t) inRange (0, 8)];
            case 2:
                return inRange (0x1, 0x1F);
            case 3:
                return juce::String ("\r\n\t ").toUTF32()[(size_t) inRange (0, 3)];
            case 4:
                // Delete and the controls after it look doubtful, but XML 1.0 allows them, so they
                // must come back unchanged.
                return inRange (0x7F, 0x9F);
            case 5:
                return inRange (0xFDD0, 0xFDEF);
            case 6:
                return inRange (0xFFFE, 0xFFFF);
            case 7:
                // Lone surrogates are no characters in XML, and one is enough to have the whole
                // text refused.
                return inRange (0xD800, 0xDFFF);
            case 8:
                return inRange (0x10000, 0x10FFFF);
            case 9:
                return inRange (0xE000, 0xFFFD);
            case 10:
                return inRange (0x800, 0xD7FF);
            default:
                // The last two code points of planes 1 to 16, from U+1FFFE up to U+10FFFF. They
                // are non-characters, yet within what XML allows, unlike U+FFFE and U+FFFF above.
                return (juce::juce_wchar) (inRange (1, 16) * 0x10000 + 0xFFFE + inRange (0, 1));
        }
    }

    std::mt19937 random;
};

// A text as XML gives it back from between two tags: line ends as "\n", none when only white
// space.
juce::String asReadBack (const juce::String& text)
{
    // The pair has to be replaced first, or "\r\n" would become two line feeds. "a\r\nb\rc" gives
    // "a\nb\nc".
    const auto lines = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    return lines.containsNonWhitespaceChars() ? lines : juce::String();
}

std::unique_ptr<juce::XmlElement> originalDocument()
{
    auto original = std::make_unique<juce::XmlElement> ("Kestrune");
    original->createNewChildElement ("ui_scale")->setAttribute ("scale", "1.25");
    return original;
}

void writeOriginal()
{
    // A fresh folder each time, so that afterwards the test file is the only one in it; the check
    // for left-over files counts on that.
    presetTest::freshMakerFolder().createDirectory();
    ASSERT_TRUE (writeXmlFile (*originalDocument(), testFile()));
}

// Writes the document and checks the outcome against the truth: accepted exactly when expected,
// read back with readBack's content, or the file as it was.
void expectWrittenOrRefused (const juce::XmlElement& document, bool expected,
                             const std::function<void (const juce::XmlElement&)>& readBack, const juce::String& what)
{
    // Taken anew for each document, because after an accepted write the file holds that document
    // and no longer the original.
    const auto before = fileTest::bytesOf (testFile());
    const bool written = writeXmlFile (document, testFile());
    ASSERT_EQ (written, expected) << what;

    if (! written)
    {
        // Compared inside EXPECT_TRUE, so a failure prints the short description and not the bytes
        // of both files.
        EXPECT_TRUE (fileTest::bytesOf (testFile()) == before) << what;
        // Exactly one file: the old one is still there and the refused attempt left no temporary
        // file beside it.
        EXPECT_EQ (testFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << what;
        return;
    }

    const auto read = readXmlFile (testFile());
    ASSERT_EQ (read.status, XmlFileContent::Status::parsed) << what;
    readBack (*read.root);
}

juce::String describe (const std::vector<juce::juce_wchar>& text)
{
    // Shows the count and the first 12 code points only, since a text may have 600,000 characters,
    // many of them unprintable.
    juce::String description = juce::String ((int) text.size()) + " characters:";

    for (size_t i = 0; i < text.size() && i < 12; ++i)
        description << " U+" << juce::String::toHexString ((int) text[i]).toUpperCase();

    return description;
}
} // namespace

TEST (XmlWriteCheck, ASettingValueIsWrittenExactlyWhenXmlCanCarryIt)
{
    writeOriginal();
    TextSource source (1);
    int accepted = 0, refused = 0;

    for (int i = 0; i < 250; ++i)
    {
        const auto characters = source.next();
        const auto value = toString (characters);
        const bool expected = isCarried (characters);
        (expected ? accepted : refused)++;

        auto document = originalDocument();
        // Putting the value into the document in memory has to succeed for every text; the refusal
        // is up to writeXmlFile.
        ASSERT_TRUE (writeSettingToXml (*document, "section", "key", value));

        expectWrittenOrRefused (
            *document, expected,
            [&] (const juce::XmlElement& root) {
                // Compared with the value itself and not with asReadBack: in an attribute, line
                // ends, tabs and plain white space must come back exactly.
                EXPECT_EQ (root.getChildByName ("section")->getStringAttribute ("key"), value) << describe (characters);
                EXPECT_EQ (root.getChildByName ("ui_scale")->getStringAttribute ("scale"), "1.25");
            },
            describe (characters));
    }

    // Guards the test itself: if a change to TextSource made nearly all texts fall on one side,
    // the loop would still pass while testing little.
    EXPECT_GT (accepted, 50);
    EXPECT_GT (refused, 50);
}

TEST (XmlWriteCheck, TextBetweenTagsIsWrittenAsXmlReadsItWhenXmlCanCarryIt)
{
    writeOriginal();
    TextSource source (2);

    for (int i = 0; i < 250; ++i)
    {
        const auto characters = source.next();
        const auto text = toString (characters);

        auto document = originalDocument();
        // The text stands before and after a child element, so reading must keep both pieces apart
        // and in order. isCarried is asked about one piece, as the value limit applies to each and
        // not to their sum.
        auto* element = document->createNewChildElement ("note");
        element->addTextElement (text);
        element->createNewChildElement ("inside");
        element->addTextElement (text);

        expectWrittenOrRefused (
            *document, isCarried (characters),
            [&] (const juce::XmlElement& root) {
                const auto* note = root.getChildByName ("note");
                ASSERT_NE (note, nullptr);
                juce::StringArray texts;

                // Flattens the children into one line, such as "one|<inside>|one", so that order,
                // number and content are compared at once.
                for (const auto* child : note->getChildIterator())
                    texts.add (child->isTextElement() ? child->getText() : "<" + child->getTagName() + ">");

                juce::StringArray expected;

                // A text of white space only disappears on reading, so for such a text "<inside>"
                // alone is expected.
                for (const auto& part : { asReadBack (text), juce::String ("<inside>"), asReadBack (text) })
                    if (part.isNotEmpty())
                        expected.add (part);

                EXPECT_EQ (texts.joinIntoString ("|"), expected.joinIntoString ("|")) << describe (characters);
            },
            describe (characters));
    }
}

// Through the store: a preset name a host gave (a VST2 host renames programs with any bytes)
// is stored as the preset-name rule makes it, and the file always reads back strictly.
TEST (XmlWriteCheck, APresetNameIsStoredAsTheNameRuleMakesItAndReadsBack)
{
    writeOriginal();
    TextSource source (3);
    const juce::String fileName ("KZV Vesk ZQ.conf");

    for (int i = 0; i < 60; ++i)
    {
        const auto characters = source.next();
        const auto name = toString (characters);
        const auto cleaned = PresetName::clean (name);
        // Made anew each round, after the file has been put back, so no preset from an earlier
        // round is carried along in memory.
        auto manager = presetTest::makeManager();
        const auto before = fileTest::bytesOf (testFile());

        const bool stored = manager->storeUserPreset (fileName, 25, name);
        // Unlike a setting value, a name with characters XML cannot carry is not refused but
        // cleaned. Storing fails only when nothing is left of it.
        ASSERT_EQ (stored, cleaned.isNotEmpty()) << describe (characters);

        if (! stored)
        {
            EXPECT_TRUE (fileTest::bytesOf (testFile()) == before) << describe (characters);
            continue;
        }

        const auto read = readXmlFile (testFile());
        ASSERT_EQ (read.status, XmlFileContent::Status::parsed) << describe (characters);
        const auto* preset = findChildElement (*read.root, "presets")->getChildByName ("preset");
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->getStringAttribute ("_Name_"), cleaned) << describe (characters);
        // Puts the document without presets back. Otherwise the next round could find an older
        // preset first, as getChildByName gives the first match. The refused case above needs no
        // reset, because its file was not changed.
        writeOriginal();
    }
}

// What JUCE writes without a word but no reader takes: names that are no XML names, and
// documents beyond the limits of our files.
TEST (XmlWriteCheck, DocumentsBeyondWhatTheReaderTakesAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> build;
        bool accepted;
    };

    // The root counts as the first level, so the loop adds depth - 1 elements: nested (3) builds
    // the root with one level inside another. The inner function copies depth, since it is called
    // after the outer one has returned.
    const auto nested = [] (int depth) {
        return [depth] (juce::XmlElement& root) {
            auto* element = &root;

            for (int i = 1; i < depth; ++i)
                element = element->createNewChildElement ("level");
        };
    };

    // All attributes go on one child element, as the limit tested is the number on a single
    // element.
    const auto attributes = [] (int count) {
        return [count] (juce::XmlElement& root) {
            auto* element = root.createNewChildElement ("many");

            for (int i = 0; i < count; ++i)
                element->setAttribute ("a" + juce::String (i), "1");
        };
    };

    // The name that hides another would be written as x="1" y="2", which is well formed but has
    // two attributes in place of one. Parsing alone would let it pass; only comparing the content
    // read back shows the difference. Both limits are tried at their exact value and one beyond.
    const Case cases[] = {
        { "an attribute name with a space", [] (juce::XmlElement& r) { r.setAttribute ("a b", "1"); }, false },
        { "an attribute name with a quote", [] (juce::XmlElement& r) { r.setAttribute ("a\"", "1"); }, false },
        { "an attribute name that hides another",
          [] (juce::XmlElement& r) { r.createNewChildElement ("e")->setAttribute ("x=\"1\" y", "2"); }, false },
        { "an attribute name with a trailing space", [] (juce::XmlElement& r) { r.setAttribute ("a ", "1"); }, false },
        { "a name starting with a digit", [] (juce::XmlElement& r) { r.createNewChildElement ("1st"); }, false },
        { "nested as deep as the limit", nested (ownedFileLimits().maximumDepth), true },
        { "nested one deeper", nested (ownedFileLimits().maximumDepth + 1), false },
        { "as many attributes as the limit", attributes (ownedFileLimits().maximumAttributes), true },
        { "one attribute more", attributes (ownedFileLimits().maximumAttributes + 1), false },
        { "larger than a file of ours",
          [] (juce::XmlElement& r) {
              // Spread over nine elements of a million characters each, so the document grows past
              // the limit through its total size.
              for (int i = 0; i < 9; ++i)
                  r.createNewChildElement ("block")->setAttribute ("v", juce::String::repeatedString ("x", 1000000));
          },
          false },
    };

    for (const auto& c : cases)
    {
        writeOriginal();
        juce::XmlElement root ("Kestrune");
        c.build (root);

        expectWrittenOrRefused (
            root, c.accepted,
            [&] (const juce::XmlElement& read) { EXPECT_TRUE (holdSameContent (root, read)) << c.what; }, c.what);
    }
}

// The comparison itself: text as a reader sees it, everything else exactly.
TEST (XmlWriteCheck, ContentComparesTextAsXmlReadsIt)
{
    // The result is dereferenced unchecked below, so the literals passed in have to be well-formed
    // XML.
    const auto parse = [] (const char* text) { return juce::parseXML (juce::String (text)); };

    // Neighbouring text pieces count as one text: "one " and "two\r\nthree\r" together read as
    // "one two\nthree\n". The white space between b and c disappears, as a parser would not report
    // it.
    juce::XmlElement pieces ("a");
    pieces.addTextElement ("one ");
    pieces.addTextElement ("two\r\nthree\r");
    pieces.createNewChildElement ("b");
    pieces.addTextElement ("  \r\n ");
    pieces.createNewChildElement ("c");

    EXPECT_TRUE (holdSameContent (pieces, *parse ("<a>one two\nthree\n<b/><c/></a>")));
    // Each of these three differs from the pieces in one respect: text between the children,
    // spaces in place of line ends, and a missing last child.
    EXPECT_FALSE (holdSameContent (pieces, *parse ("<a>one two\nthree\n<b/>x<c/></a>")));
    EXPECT_FALSE (holdSameContent (pieces, *parse ("<a>one two three<b/><c/></a>")));
    EXPECT_FALSE (holdSameContent (pieces, *parse ("<a>one two\nthree\n<b/></a>")));

    EXPECT_TRUE (holdSameContent (*parse (R"(<a x="1" y="2"/>)"), *parse (R"(<a x="1" y="2"/>)")));
    EXPECT_FALSE (holdSameContent (*parse (R"(<a x="1" y="2"/>)"), *parse (R"(<a y="2" x="1"/>)")))
        << "attributes in order";
    // Attribute values get none of the leniency given to text: a trailing space counts, as does an
    // additional attribute with an empty value. Element names are compared with their letter case.
    EXPECT_FALSE (holdSameContent (*parse (R"(<a x="1"/>)"), *parse (R"(<a x="1 "/>)")));
    EXPECT_FALSE (holdSameContent (*parse (R"(<a x="1"/>)"), *parse (R"(<a x="1" y=""/>)")));
    EXPECT_FALSE (holdSameContent (*parse ("<a/>"), *parse ("<A/>")));
}
