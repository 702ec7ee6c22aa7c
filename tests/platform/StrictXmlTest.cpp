/*
 * Checks the strict XML reader from the outside: bytes or a juce::String go in, and either a tree
 * or a null root with a reason comes out. Tables of damaged, hostile and oversized documents drive
 * the refusals; the accepted documents are compared with the tree of juce::parseXML or with the
 * element that JUCE wrote out. The tests of the identifier pool work on process-wide state, so
 * they need names not used before and clear the pool just before each read.
 */
#include "platform/StrictXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The length is passed along with the pointer, so a zero byte inside the string reaches the reader
// instead of ending the document. Without a second argument the default XmlLimits apply.
platform::XmlReadResult readBytes (const std::string& bytes, const platform::XmlLimits& limits = {})
{
    return platform::readStrictXml (bytes.data(), bytes.size(), limits);
}

std::string repeated (const std::string& part, std::size_t count)
{
    std::string text;
    // The final size is known, so the text of a million bytes is built in one allocation.
    text.reserve (part.size() * count);

    for (std::size_t i = 0; i < count; ++i)
        text += part;

    return text;
}

// Every attribute gets a name of its own, so the document is well formed and cannot be refused for
// a duplicate: a count of 2 gives <a n0="" n1=""/>.
std::string manyAttributes (int count)
{
    std::string text = "<a";

    for (int i = 0; i < count; ++i)
        text += " n" + std::to_string (i) + "=\"\"";

    return text + "/>";
}

// Each entity names the one below it ten times, so the three letters of lol become 30 bytes at
// lol1 and three billion at lol9, from a document of less than 1,000 bytes. A limit on the size of
// the input alone would not stop it.
const std::string billionLaughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                  "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                                  "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
                                  "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
                                  "<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
                                  "<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
                                  "<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
                                  "<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
                                  "<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
                                  "<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">"
                                  "]><lolz>&lol9;</lolz>";
} // namespace

// Each is refused whole, with a reason, and returns (JUCE's parser hung on the first, overflowed
// its stack on the self-referencing entity and the deep nesting, expanded the laughs, and read
// the missing quote as a shorter document).
TEST (StrictXml, RefusesHostileAndDamagedDocumentsWhole)
{
    // There are only opening tags, so a reader that calls itself for each level would be 340,000
    // calls deep before it could notice the missing end.
    const auto deep = repeated ("<a>", 340000); // 1,020,000 bytes: inside 1 MiB

    struct Case
    {
        // Printed when a case fails, in place of the document, which may be a megabyte long or
        // hold unprintable bytes.
        const char* what;
        // A std::string and not a pointer to characters, because the zero byte case has to carry
        // its length: 3 + 1 + 4 = 8 bytes.
        std::string bytes;
    };

    // Some of these are well formed and test the default limits instead of the grammar: the 40
    // closed levels must exceed the default depth, and the 100,000 attributes, about 989,000
    // bytes, stay inside 1 MiB, so their number has to be the reason. The overlong case is a slash
    // (0x2f) stretched to two bytes, which a decoder that skips the check would take for the
    // character itself.
    const std::vector<Case> cases = {
        { "processing instruction followed by text", "<KZVVeskZQ a=\"1\"><?x?>b</KZVVeskZQ>" },
        { "processing instruction before the root", "<?x y?><a/>" },
        { "processing instruction after the root", "<a/><?x?>" },
        { "missing quote",
          "<Kestrune><presets><preset _No_=\"1000\" _Name_=Mine\"/></presets><web a=\"1\"/></Kestrune>" },
        { "self-referencing entity", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>" },
        { "billion laughs", billionLaughs },
        { "plain document type", "<!DOCTYPE a><a/>" },
        { "external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>" },
        { "external document type", "<!DOCTYPE a SYSTEM \"http://127.0.0.1:1/x.dtd\"><a/>" },
        { "undeclared entity", "<a>&nbsp;</a>" },
        { "340000-deep nesting", deep },
        { "deep nesting, closed", repeated ("<a>", 40) + repeated ("</a>", 40) },
        { "invalid UTF-8 in a value", "<a b=\"\xff\"/>" },
        { "overlong UTF-8", "<a b=\"\xc0\xaf\"/>" },
        { "UTF-8 surrogate", "<a b=\"\xed\xa0\x80\"/>" },
        { "UTF-8 cut at the end", "<a/>\xe2\x82" },
        { "zero byte", std::string ("<a>\0</a>", 8) },
        { "huge attribute count", manyAttributes (100000) },
        { "duplicate attribute", "<a b=\"1\" b=\"2\"/>" },
        { "unclosed", "<a><b></b>" },
        { "closing tag cut short", "<a><b/></" },
        { "mismatched closing tag", "<a></b>" },
        { "two roots", "<a/><b/>" },
        { "text after the root", "<a/>text" },
        { "empty", "" },
        { "white space only", " \r\n" },
        { "no element", "<!-- only a comment -->" },
        { "unquoted value", "<a b=1/>" },
        { "less-than in a value", "<a b=\"<\"/>" },
    };

    for (const auto& c : cases)
    {
        const auto result = readBytes (c.bytes);
        EXPECT_EQ (result.root, nullptr) << c.what;
        EXPECT_TRUE (result.error.isNotEmpty()) << c.what;
    }
}

// Every limit is inclusive: the first document of a pair reaches it exactly and is read, the
// second goes one past it and is refused.
TEST (StrictXml, RefusesDocumentsBeyondEachLimitAndTakesThemAtIt)
{
    platform::XmlLimits limits;
    // The limits are small enough for short documents to reach, and set so that the second
    // document of each pair breaks just the limit it is meant for.
    limits.maximumBytes = 64;
    limits.maximumDepth = 3;
    limits.maximumElements = 4;
    limits.maximumAttributes = 2;
    limits.maximumValueBytes = 5;
    limits.maximumTotalAttributes = 3;
    limits.maximumNames = 4;

    struct Case
    {
        std::string atLimit, beyond;
    };

    // In the first pair 14 bytes and 50 spaces make 64, and 4 bytes and 61 spaces make 65. A run
    // of text counts as an element, so a, b, text, b are four. Text on both sides of a comment
    // counts as one value: 12 and 345 make five bytes. A name counts once however often it is
    // used, which is why three attributes b on three elements a stay within four names, while a,
    // b, c, d, e exceed them.
    const std::vector<Case> cases = {
        { "<a b=\"" + std::string (5, 'x') + "\"/>" + std::string (50, ' '), "<a/>" + std::string (61, ' ') },
        { "<a><b><c/></b></a>", "<a><b><c><d/></c></b></a>" },
        { "<a><b/><b/><b/></a>", "<a><b/><b/><b/><b/></a>" },
        { "<a><b/>text<b/></a>", "<a><b/>text<b/>text</a>" },
        { "<a b=\"1\" c=\"2\"/>", "<a b=\"1\" c=\"2\" d=\"3\"/>" },
        { "<a b=\"12345\"/>", "<a b=\"123456\"/>" },
        { "<a>12345</a>", "<a>123456</a>" },
        { "<a>12<!-- -->345</a>", "<a>123<!-- -->456</a>" },
        { "<a><![CDATA[12345]]></a>", "<a><![CDATA[123456]]></a>" },
        { "<a b=\"1\"><a b=\"2\"/><a b=\"3\"/></a>", "<a b=\"1\"><a b=\"2\"/><a b=\"3\"/><a b=\"4\"/></a>" },
        { "<a b=\"1\"><c d=\"2\"/></a>", "<a b=\"1\"><c d=\"2\"/><e/></a>" },
        { "<a b=\"1\"><c d=\"2\"/></a>", "<a b=\"1\"><c d=\"2\" e=\"3\"/></a>" },
    };

    for (const auto& c : cases)
    {
        // A limit applied one too early would still refuse the other half of the pair; only this
        // half shows it.
        EXPECT_NE (readBytes (c.atLimit, limits).root, nullptr) << c.atLimit;

        const auto refused = readBytes (c.beyond, limits);
        EXPECT_EQ (refused.root, nullptr) << c.beyond;
        EXPECT_TRUE (refused.error.isNotEmpty()) << c.beyond;
    }
}

namespace
{
// A name no document of this program has used before.
std::string newName()
{
    // Keeps two names apart when both are made within the same millisecond.
    static int count = 0;
    return "unseen" + std::to_string (juce::Time::currentTimeMillis()) + "x" + std::to_string (count++);
}

// Whether the framework's identifier pool holds the name: asked for a string of its own, the pool
// answers with that very string only when it did not hold the name yet.
bool poolHolds (const std::string& name)
{
    // Built from plain characters, so the probe owns a buffer that no pooled string shares. Asking
    // also puts the name into the pool, so the answer is good for one question per name: a second
    // one would find the first probe.
    const juce::String probe (name.c_str());
    const auto pooled = juce::StringPool::getGlobalPool().getPooledString (probe);
    // The two strings have equal text either way; only the address tells whose buffer came back.
    return pooled.getCharPointer().getAddress() != probe.getCharPointer().getAddress();
}
} // namespace

// Every name of a document goes into the framework's identifier pool, a sorted array that frees
// unused names only every half minute and costs time in proportion to its size for each new
// name: a document is refused whole before any of its names goes in. Each document holds a new
// name before the reason it is refused.
TEST (StrictXml, ARefusedDocumentAddsNoNameToTheIdentifierPool)
{
    // Each limit is broken by one document, and after its new name has been passed: four levels
    // against 3, four attributes against 3, and seven names (a, the new one, b to f) against 6.
    platform::XmlLimits limits;
    limits.maximumDepth = 3;
    limits.maximumTotalAttributes = 3;
    limits.maximumNames = 6;

    struct Case
    {
        const char* what;
        // A function and not a finished text, because the name is made anew for each case in the
        // loop. The lambdas capture nothing, which lets them convert to this plain pointer.
        std::string (*document) (const std::string& name);
    };

    const std::vector<Case> cases = {
        { "unclosed", [] (const std::string& n) { return "<a " + n + "=\"1\"><b/>"; } },
        { "duplicate attribute later",
          [] (const std::string& n) { return "<a " + n + "=\"1\"><b x=\"1\" x=\"2\"/></a>"; } },
        { "too many attributes in all",
          [] (const std::string& n) { return "<a " + n + "=\"1\"><b x=\"1\"/><b x=\"1\"/><b x=\"1\"/></a>"; } },
        { "too many names", [] (const std::string& n) { return "<a " + n + "=\"1\"><b/><c/><d/><e/><f/></a>"; } },
        { "too deep later", [] (const std::string& n) { return "<a " + n + "=\"1\"><b><c><d/></c></b></a>"; } },
        { "element name, then text after the root", [] (const std::string& n) { return "<" + n + "/>text"; } },
        { "element name, then a processing instruction",
          [] (const std::string& n) { return "<" + n + "><?x?></" + n + ">"; } },
    };

    for (const auto& c : cases)
    {
        const auto name = newName();

        // No clearing of the pool falls between the read and the question (one every 30 s).
        juce::StringPool::getGlobalPool().garbageCollect();
        const auto read = readBytes (c.document (name), limits);

        // Stops the test here, since an accepted document rightly adds its name and the next
        // question would mean nothing.
        ASSERT_EQ (read.root, nullptr) << c.what;
        EXPECT_FALSE (poolHolds (name)) << c.what << " (" << read.error << ")";
    }

    // The question tells: an accepted document's names are in the pool.
    const auto name = newName();
    juce::StringPool::getGlobalPool().garbageCollect();
    // The result stays in scope to the end of the test, so the tree still uses its name when the
    // pool is asked.
    const auto read = readBytes ("<a " + name + "=\"1\"/>", limits);
    ASSERT_NE (read.root, nullptr);
    EXPECT_TRUE (read.root->hasAttribute (juce::String (name.c_str())));
    EXPECT_TRUE (poolHolds (name));
}

// The reason names the limit, so that a damaged-file notice or a log can say why.
TEST (StrictXml, ADocumentOverTheNameOrAttributeLimitsIsRefusedWithTheLimit)
{
    platform::XmlLimits limits;
    limits.maximumTotalAttributes = 1000;
    limits.maximumNames = 100;

    // The first document has 102 names (a, b, n0 to n99) but only 100 attributes; the second has
    // 1,001 attributes but only the names a, b and n. Each therefore breaks one of the two limits
    // and not the other.
    std::string manyNames = "<a>", manyValues = "<a>";

    for (int i = 0; i < 100; ++i)
        manyNames += "<b n" + std::to_string (i) + "=\"1\"/>";

    for (int i = 0; i < 1001; ++i)
        manyValues += "<b n=\"" + std::to_string (i) + "\"/>";

    const auto names = readBytes (manyNames + "</a>", limits);
    EXPECT_EQ (names.root, nullptr);
    // The whole wording is compared, with the number taken from the limits set above, so a change
    // to the message has to be made here too.
    EXPECT_EQ (names.error, "more than 100 names of elements and attributes in the document");

    const auto values = readBytes (manyValues + "</a>", limits);
    EXPECT_EQ (values.root, nullptr);
    EXPECT_EQ (values.error, "more than 1000 attributes in the document");
}

// JUCE's own parser is the reference for the tree of documents it reads correctly.
TEST (StrictXml, GivesTheTreeJucesParserGivesForPlainDocuments)
{
    // Between them these cover CRLF line ends, the five predefined entities, character references,
    // both kinds of quote, text split by a comment, CDATA of white space alone, UTF-8 of two to
    // four bytes, comments outside the root and names with a prefix.
    const std::vector<std::string> documents = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kestrune>\r\n  <presets>\r\n    <preset _No_=\"1000\" "
        "_Name_=\"Mine\" bandGain_1=\"3.0\">\r\n      <logical bandGain_1=\"3.0\"/>\r\n    </preset>\r\n  </presets>\r\n"
        "  <sliderMode>velocity</sliderMode>\r\n</Kestrune>\r\n",
        "<a b=\"&lt;&gt;&amp;&quot;&apos;\" c='single' d=\"line&#13;&#10;end&#9;\">x &amp; y<b/>  tail  </a>",
        "<a>one<!-- left out -->two<b/>three\r\nfour</a>",
        "<helpResources><x title=\"T\"><![CDATA[Some <b>help</b> & more]]></x><y><![CDATA[  ]]></y></helpResources>",
        "<a n=\"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\">\xe6\x97\xa5\xe6\x9c\xac</a>",
        "<!-- before --><a/><!-- after -->",
        "<a:b xmlns:a=\"urn:x\" a:c=\"1\"/>",
    };

    for (const auto& document : documents)
    {
        const auto strict = readBytes (document);
        const auto reference = juce::parseXML (juce::String::fromUTF8 (document.data(), (int) document.size()));
        // Checked before the comparison, because the failure message below dereferences both
        // trees.
        ASSERT_NE (reference, nullptr) << document;
        ASSERT_NE (strict.root, nullptr) << document << ": " << strict.error;
        // The false makes the order of the attributes count as well.
        EXPECT_TRUE (strict.root->isEquivalentTo (reference.get(), false))
            << document << "\nread as\n"
            << strict.root->toString() << "\nJUCE reads\n"
            << reference->toString();
    }
}

TEST (StrictXml, ReadsWhatJuceWritesWithEveryFormat)
{
    juce::XmlElement root ("Kestrune");
    auto* child = root.createNewChildElement ("preset");
    // Quotes, markup, a line break, a tab and a two-byte character must all come back from the
    // escaped text as they were set.
    child->setAttribute ("_Name_", juce::CharPointer_UTF8 ("\"Odd\" <name> & 'quotes'\r\n\ttab \xc3\xa9"));
    child->setAttribute ("bandGain_1", 3.25);
    root.createNewChildElement ("text")->addTextElement ("a < b & c > d");

    // Brings the element to 42 attributes and its tag to more than 600 characters, longer than the
    // 255 at which the last format wraps, so breaks between attributes are read too.
    for (int i = 0; i < 40; ++i)
        child->setAttribute ("attribute" + juce::String (i), juce::String (i));

    juce::XmlElement::TextFormat crLf;
    crLf.newLineChars = "\r\n";
    crLf.lineWrapLength = 255;

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine(),
                                juce::XmlElement::TextFormat().withoutHeader(), crLf })
    {
        const auto text = root.toString (format);
        // This goes through the overload for a juce::String, which readBytes does not reach.
        const auto read = platform::readStrictXml (text, {});
        ASSERT_NE (read.root, nullptr) << text << ": " << read.error;
        EXPECT_TRUE (read.root->isEquivalentTo (&root, false)) << text;
    }
}

// A juce::String can hold bytes that are no UTF-8 (made from raw bytes): they are refused
// before anything decodes them.
TEST (StrictXml, RefusesAStringWhoseBytesAreNoUtf8)
{
    const char bytes[] = "<a b=\"\xf0\x9f\"/>";
    // The two bytes begin a four-byte character that the quote cuts off. The range ends one short
    // of the array, because sizeof counts the terminating zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + sizeof (bytes) - 1));
    const auto read = platform::readStrictXml (text, {});
    EXPECT_EQ (read.root, nullptr);
}
