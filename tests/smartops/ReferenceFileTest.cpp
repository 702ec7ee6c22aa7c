/*
 * Checks how a LearnController saves its reference or learned curve as an XML file and how it
 * loads one back. Most tests build a file from texts with writeReference and entries, load it, and
 * compare the controller's table with entryStatistics; the saving tests read the written text or
 * load it into a second instance. Tests of failing loads start from LoadFixture, whose known
 * reference, cleared change flag and single cached result make a partial load visible. Files live
 * in a TemporaryFolder that goes away with the test.
 */
#include "tests/smartops/LearnControllerTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include "smartops/ReferenceFile.h"

#include <clocale>
#include <locale>

using namespace learnTest;

namespace
{
// A folder of its own for one test. Removal sits in the destructor, so it also happens when a
// failed ASSERT leaves the test early.
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // The initialiser only picks a name that is not in use yet; the constructor body then creates
    // the folder.
    juce::File folder = kzvtest::scratchFolder().getNonexistentChildFile ("kzv-reference-files", "", false);
};

// A number with every digit, so that a file holds exactly the frequency the test means.
juce::String exact (double value)
{
    // Twelve decimals keep the rounding far below the 0.1 Hz by which a frequency may be off, so
    // offsets such as 0.1 and 0.11 reach the loader distinct.
    return juce::String (value, 12);
}

// A file with the given entries ({freq, value1, value2, value3} as texts), between the given
// texts.
juce::File writeReference (const juce::File& file, const std::vector<std::array<juce::String, 4>>& entries,
                           const juce::String& inside = {}, const juce::String& root = "Reference")
{
    // The texts go in unescaped, so a caller can write broken values on purpose but must escape
    // XML characters itself. The inside text comes before the first entry.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + root + ">\r\n" + inside);

    for (const auto& e : entries)
        text << "  <Entry freq=\"" << e[0] << "\" value1=\"" << e[1] << "\" value2=\"" << e[2] << "\" value3=\"" << e[3]
             << "\"/>\r\n";

    text << "</" << root << ">\r\n";
    // A failed write is recorded without ending the test, and the file is returned either way so
    // that calls can be nested.
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

// count entries at the analysis band frequencies, with gated -10 - i, average -20 - i and
// percentile -5 - i for entry i.
std::vector<std::array<juce::String, 4>> entries (int count)
{
    const auto frequencies = bandFrequencies();
    std::vector<std::array<juce::String, 4>> result;

    // The frequency index wraps after 49 bands, so entries (50) is allowed: its last entry, i =
    // 49, repeats the frequency of band 0 with the values -59, -69 and -54.
    for (int i = 0; i < count; ++i)
        result.push_back ({ exact (frequencies[(size_t) (i % analysisBandCount)]), juce::String (-10 - i),
                            juce::String (-20 - i), juce::String (-5 - i) });

    return result;
}

// What entry i must become in the table. The order differs from the file: a band holds average,
// gated, percentile, while the file has gated first. Entry 0 is written as -10, -20, -5 and read
// back as { -20, -10, -5 }.
BandStatistics entryStatistics (int i)
{
    return { -20.0 - i, -10.0 - i, -5.0 - i };
}

// A controller with a pink-noise reference and one cached result, whose reference change was
// taken: what a failed load must leave as it is.
struct LoadFixture
{
    // The order matters: operation 0 needs a reference, so pink noise is set before the request.
    // The wait makes sure that the result is finished before a test looks at the cache, and taking
    // the change flag last means that only a later load can raise it.
    LoadFixture()
    {
        instance.controller.setResultWriters (writers);
        instance.learn (levels (-20.0));
        instance.controller.usePinkNoiseReference();
        instance.controller.requestOperation (0, fullRequest());
        EXPECT_TRUE (waitFor ([&] { return instance.controller.getFinishedGeneration() == 1; }));
        instance.controller.takeReferenceChanged (true);
    }

    // Call this before any load that succeeds. It passes false to takeReferenceChanged, which
    // reads the flag without clearing it, so the check itself changes nothing and can be repeated.
    void expectUnchanged()
    {
        auto& c = instance.controller;
        EXPECT_EQ (c.getReferenceTable(), makeLevelBandTable (-16.317));
        EXPECT_TRUE (c.hasReference());
        EXPECT_TRUE (c.isReferencePinkNoise());
        EXPECT_FALSE (c.takeReferenceChanged (false));
        EXPECT_EQ (c.getAnalysisCache().size(), 1u);
    }

    // For loads that must fail: a load that succeeds is reported as a test failure. Returns the
    // message that the controller gave.
    juce::String load (const juce::File& file)
    {
        juce::String error;
        EXPECT_FALSE (instance.controller.loadReferenceFile (file, &error));
        return error;
    }

    // Declared first and therefore destroyed last, so the files outlast the instance that reads
    // them.
    TemporaryFolder folder;
    ScriptedInstance instance;
    std::shared_ptr<RecordingWriters> writers = std::make_shared<RecordingWriters>();
};
} // namespace

// Digits are counted over the whole number, not after the point: 45254.839396 keeps one decimal
// and 9.290681 keeps five. Trailing zeros are dropped, and a number with seven digits before the
// point turns to the exponent form.
TEST (ReferenceFile, NumbersHaveAtMostSixSignificantDigits)
{
    EXPECT_EQ (referenceFile::formatNumber (9.290681), "9.29068");
    EXPECT_EQ (referenceFile::formatNumber (45254.839396), "45254.8");
    EXPECT_EQ (referenceFile::formatNumber (-16.317), "-16.317");
    EXPECT_EQ (referenceFile::formatNumber (-200.0), "-200");
    EXPECT_EQ (referenceFile::formatNumber (0.0), "0");
    EXPECT_EQ (referenceFile::formatNumber (1234567.0), "1.23457e+06");
}

// The saved file: UTF-8 header, CR LF, root "Reference" and 49 "Entry" elements with "freq",
// "value1" (gated), "value2" (average), "value3" (percentile), in that order.
TEST (ReferenceFile, ASavedReferenceHasTheFileFormat)
{
    TemporaryFolder folder;
    ScriptedInstance instance;
    auto& controller = instance.controller;
    const auto file = folder.file ("saved.veskzqref");
    // Without a reference the save is refused before a file appears.
    EXPECT_FALSE (controller.saveReferenceFile (file));
    EXPECT_FALSE (file.exists());

    // 30 pink-noise bands; the file leaves the others at -200.
    std::vector<std::array<juce::String, 4>> pink;

    for (int i = 0; i < 30; ++i)
        pink.push_back ({ exact (bandFrequencies()[(size_t) i]), "-16.317", "-16.317", "-16.317" });

    ASSERT_TRUE (controller.loadReferenceFile (writeReference (folder.file ("pink.veskzqref"), pink), nullptr));
    ASSERT_TRUE (controller.saveReferenceFile (file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the pairs are removed, any CR or LF that remains must have stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")); // every line ends in CR LF

    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Reference");
    EXPECT_EQ (root->getNumAttributes(), 0);
    ASSERT_EQ (root->getNumChildElements(), 49);

    for (int i = 0; i < 49; ++i)
    {
        const auto* entry = root->getChildElement (i);
        ASSERT_EQ (entry->getTagName(), "Entry");
        ASSERT_EQ (entry->getNumAttributes(), 4);
        EXPECT_EQ (entry->getAttributeName (0), "freq");
        EXPECT_EQ (entry->getAttributeName (1), "value1");
        EXPECT_EQ (entry->getAttributeName (2), "value2");
        EXPECT_EQ (entry->getAttributeName (3), "value3");
        EXPECT_EQ (entry->getAttributeValue (0), referenceFile::formatNumber (bandFrequencies()[(size_t) i]));

        // The loaded file held bands 0 to 29 only, so bands 30 to 48 are written with the -200
        // that the load gave them, not left out.
        for (int a = 1; a < 4; ++a)
            EXPECT_EQ (entry->getAttributeValue (a), i < 30 ? "-16.317" : "-200") << i;
    }

    EXPECT_EQ (root->getChildElement (0)->getAttributeValue (0), "9.29068");
    EXPECT_EQ (root->getChildElement (48)->getAttributeValue (0), "45254.8");

    // It loads back.
    ScriptedInstance other;
    // The rounded frequencies still match on loading: 45254.8 is at most 0.05 Hz from the band's
    // own frequency, within the permitted 0.1. The tables can be compared exactly because -16.317
    // and -200 fit into six digits.
    ASSERT_TRUE (other.controller.loadReferenceFile (file, nullptr));
    EXPECT_EQ (other.controller.getReferenceTable(), controller.getReferenceTable());
}

// Saves while a locale with a decimal comma is in force for both the C and the C++ library, since
// number formatting may go through either.
TEST (ReferenceFile, DigitsDoNotDependOnTheLocale)
{
    TemporaryFolder folder;
    // Called with nullptr, setlocale only asks for the current name. The name is copied because
    // later calls may overwrite the returned text.
    const auto previousC = std::string (std::setlocale (LC_ALL, nullptr));
    const auto previousCpp = std::locale();
    bool switched = false;

    for (const auto* name : { "de_DE.UTF-8", "fr_FR.UTF-8" })
    {
        try
        {
            // The constructor of std::locale throws when the name is not installed; the loop then
            // tries the next one, and switched stays false if none is found.
            std::locale::global (std::locale (name));
            std::setlocale (LC_ALL, name);
            switched = true;
            break;
        }
        catch (const std::runtime_error&)
        {
        }
    }

    ScriptedInstance instance;
    instance.controller.usePinkNoiseReference();
    const auto file = folder.file ("locale.veskzqref");
    const bool saved = instance.controller.saveReferenceFile (file);
    const auto text = file.loadFileAsString();

    // Restored before the first assertion, because a failed ASSERT returns at once and would leave
    // the locale to the tests that follow. Setting a named C++ locale also sets the C one, so the
    // C locale is put back last.
    std::locale::global (previousCpp);
    std::setlocale (LC_ALL, previousC.c_str());

    ASSERT_TRUE (saved);
    EXPECT_TRUE (text.contains ("freq=\"9.29068\" value1=\"-16.317\""));
    // Nothing else in the format uses a comma, so one found here could only be a decimal comma.
    EXPECT_FALSE (text.contains (","));

    if (! switched)
        GTEST_SKIP() << "no decimal-comma locale installed; the point form was still checked";
}

// Goes through the three states in turn: nothing learned, a curve too quiet to use, and a usable
// one. The first two must leave no file behind.
TEST (ReferenceFile, TheLearnedCurveIsSavedOnlyWhenUsable)
{
    TemporaryFolder folder;
    ScriptedInstance instance;
    const auto file = folder.file ("learned.veskzqref");
    EXPECT_FALSE (instance.controller.saveLearnedCurveFile (file));

    instance.learn (levels (-45.0));
    EXPECT_FALSE (instance.controller.saveLearnedCurveFile (file));
    EXPECT_FALSE (file.exists());

    instance.learn (levels (-20.0));
    ASSERT_TRUE (instance.controller.saveLearnedCurveFile (file));

    ScriptedInstance other;
    ASSERT_TRUE (other.controller.loadReferenceFile (file, nullptr));
    // Three different statistics show that none changes places on the way: the file holds -20,
    // -19, -17 and the table -19, -20, -17.
    EXPECT_EQ (other.controller.getReferenceTable()[0], (BandStatistics { -19.0, -20.0, -17.0 }));

    // A folder cannot be written as a file.
    EXPECT_FALSE (instance.controller.saveLearnedCurveFile (folder.folder));
}

// A successful load has four effects besides the new values: a reference is present, it no longer
// counts as pink noise, the change flag is raised, and the cached result made with the old
// reference is dropped.
TEST (ReferenceFile, ALoadReplacesTheReference)
{
    LoadFixture f;
    auto& controller = f.instance.controller;
    ASSERT_TRUE (controller.loadReferenceFile (writeReference (f.folder.file ("a.veskzqref"), entries (49)), nullptr));

    const auto table = controller.getReferenceTable();

    for (int i = 0; i < 49; ++i)
        EXPECT_EQ (table[(size_t) i], entryStatistics (i)) << i;

    EXPECT_TRUE (controller.hasReference());
    EXPECT_FALSE (controller.isReferencePinkNoise());
    EXPECT_TRUE (controller.takeReferenceChanged (true));
    EXPECT_EQ (controller.getAnalysisCache().size(), 0u);
}

TEST (ReferenceFile, FiftyEntriesLoadAndTheFiftiethIsIgnored)
{
    LoadFixture f;
    auto list = entries (50);
    // These texts would fail the load in any of the first 49 entries, so success shows that the
    // fiftieth is not even parsed.
    list[49] = { "not a number", "x", "y", "z" };
    ASSERT_TRUE (
        f.instance.controller.loadReferenceFile (writeReference (f.folder.file ("50.veskzqref"), list), nullptr));
    EXPECT_EQ (f.instance.controller.getReferenceTable()[48], entryStatistics (48));
}

// A short file is valid. The fixture's pink noise stood at -16.317 in every band, so -200 in bands
// 30 to 48 shows that the load starts from an empty table and does not write over the old one.
TEST (ReferenceFile, ThirtyEntriesLeaveTheOtherBandsAtMinus200)
{
    LoadFixture f;
    ASSERT_TRUE (f.instance.controller.loadReferenceFile (writeReference (f.folder.file ("30.veskzqref"), entries (30)),
                                                          nullptr));
    const auto table = f.instance.controller.getReferenceTable();

    for (int i = 0; i < 49; ++i)
        EXPECT_EQ (table[(size_t) i], i < 30 ? entryStatistics (i) : makeLevelBandTable (-200.0)[0]) << i;
}

// Tries both directions, entry 0 above its band and entry 20 below. With the refusal at 0.11 in
// the next test, this pins the limit between the two.
TEST (ReferenceFile, AFrequencyMayBeOffByATenthOfAHertz)
{
    LoadFixture f;
    auto list = entries (49);
    list[0][0] = exact (bandFrequencies()[0] + 0.1);
    list[20][0] = exact (bandFrequencies()[20] - 0.1);
    EXPECT_TRUE (
        f.instance.controller.loadReferenceFile (writeReference (f.folder.file ("ok.veskzqref"), list), nullptr));
}

// The message counts points from 1, so index 0 is #1 and index 48 is #49. It prints the expected
// frequency in the six-digit form of formatNumber, which can differ slightly from the value
// compared.
TEST (ReferenceFile, FurtherOffNamesTheExpectedFrequencyAndPoint)
{
    LoadFixture f;
    auto list = entries (49);
    list[0][0] = exact (bandFrequencies()[0] + 0.11);
    EXPECT_EQ (f.load (writeReference (f.folder.file ("off.veskzqref"), list)),
               "Frequency value of 9.29068 expected for point #1");

    list = entries (49);
    list[48][0] = "45254.7";
    EXPECT_EQ (f.load (writeReference (f.folder.file ("off48.veskzqref"), list)),
               "Frequency value of 45254.8 expected for point #49");
    f.expectUnchanged();
}

// The extra content stands before the first entry, so this also shows that only Entry elements are
// counted when entries are matched to bands; otherwise entry 0 would be compared with the wrong
// frequency.
TEST (ReferenceFile, CommentsAndOtherElementsAreSkipped)
{
    LoadFixture f;
    const auto file = writeReference (f.folder.file ("commented.veskzqref"), entries (49),
                                      "  <!-- made by hand -->\r\n  <Note text=\"x\"/>\r\n  some text\r\n");
    ASSERT_TRUE (f.instance.controller.loadReferenceFile (file, nullptr));
    EXPECT_EQ (f.instance.controller.getReferenceTable()[0], entryStatistics (0));
}

// Every failure names what is wrong and leaves the reference, its flags and the cache as they
// were; entries read before the error are not kept.
TEST (ReferenceFile, AFailedLoadChangesNothing)
{
    LoadFixture f;
    const auto& folder = f.folder;

    // A missing file, a File without a path and a folder all give the same message.
    EXPECT_EQ (f.load (folder.file ("missing.veskzqref")), "File doesn't exist");
    EXPECT_EQ (f.load (juce::File()), "File doesn't exist");
    EXPECT_EQ (f.load (folder.folder), "File doesn't exist");

    const auto notXml = folder.file ("text.veskzqref");
    notXml.replaceWithText ("hello");
    EXPECT_EQ (f.load (notXml), "Invalid file format");
    // Well-formed and with valid entries, so only the name of the root element can be the cause.
    EXPECT_EQ (f.load (writeReference (folder.file ("root.veskzqref"), entries (49), {}, "Preset")),
               "Invalid file format");

    // Puts each text in each of the four attributes of entry 10, after ten good entries. 1e999 is
    // written like a number but is too large for a double, so it must be refused just as the
    // written infinities are.
    for (const auto* bad : { "", "nan", "inf", "-inf", "1e999", "abc" })
        for (int attribute = 0; attribute < 4; ++attribute)
        {
            auto list = entries (49);
            list[10][(size_t) attribute] = bad;
            EXPECT_EQ (f.load (writeReference (folder.file ("bad.veskzqref"), list)), "No frequency/value attributes")
                << bad << " " << attribute;
        }

    {
        const auto file = folder.file ("lacking.veskzqref");
        auto text = writeReference (file, entries (49)).loadFileAsString();
        // Removes an attribute altogether instead of spoiling its text. The percentile is -5 - i,
        // so -25 belongs to entry 20 alone.
        file.replaceWithText (text.replaceFirstOccurrenceOf (" value3=\"-25\"", ""));
        EXPECT_EQ (f.load (file), "No frequency/value attributes");
    }

    // Forty good entries come before the wrong frequency, the longest run that a failing load in
    // this test could leave behind.
    auto list = entries (49);
    list[40][0] = "1000";
    EXPECT_TRUE (f.load (writeReference (folder.file ("late.veskzqref"), list)).startsWith ("Frequency value of "));

    // One check at the end is enough for all the failures above, since no load in between succeeds
    // and could hide a change.
    f.expectUnchanged();
}

// Reading is bounded: no document type (whose entities could expand without end), no more than a
// megabyte.
TEST (ReferenceFile, ReadingIsBounded)
{
    LoadFixture f;

    // The entities grow only to 10 x 10 x 10 = 1000 letters and the file is small, so the refusal
    // is due to the document type and not to the size.
    const juce::String laughs (
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Reference [\r\n"
        " <!ENTITY a \"aaaaaaaaaa\">\r\n <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\r\n"
        " <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\r\n]>\r\n<Reference>&c;</Reference>\r\n");
    const auto dtd = f.folder.file ("dtd.veskzqref");
    dtd.replaceWithText (laughs);
    EXPECT_EQ (f.load (dtd), "Invalid file format");

    // The run of x alone is as long as the limit, so the comment marks and the entries take the
    // file past it. The content is otherwise valid, which leaves size as the reason for the
    // refusal.
    const auto padding =
        "<!-- " + juce::String::repeatedString ("x", (int) referenceFile::maximumFileSize) + " -->\r\n";
    const auto large = writeReference (f.folder.file ("large.veskzqref"), entries (49), padding);
    ASSERT_GT (large.getSize(), referenceFile::maximumFileSize);
    EXPECT_EQ (f.load (large), "Invalid file format");

    // JUCE's parser looped for ever on the first and overflowed its stack on the next two (the
    // last nests 340,000 deep inside the size bound); the rest are refused whole too.
    const std::vector<std::pair<const char*, std::string>> hostile = {
        { "instruction.veskzqref", "<Reference a=\"1\"><?x?>b</Reference>" },
        { "entity.veskzqref", "<!DOCTYPE Reference [<!ENTITY e \"&e;\">]><Reference>&e;</Reference>" },
        { "deep.veskzqref", "<Reference>" + juce::String::repeatedString ("<a>", 340000).toStdString() },
        { "utf8.veskzqref",
          "<Reference><Entry freq=\"9.29068\" value1=\"\xc0\xaf\" value2=\"0\" value3=\"0\"/></Reference>" },
        { "quote.veskzqref", "<Reference><Entry freq=9.29068\" value1=\"0\" value2=\"0\" value3=\"0\"/></Reference>" },
    };

    for (const auto& [name, content] : hostile)
    {
        const auto file = f.folder.file (name);
        // Written as raw bytes with an explicit length, because one content holds the bytes C0 AF,
        // which are not valid UTF-8 and must reach the file unchanged.
        ASSERT_TRUE (file.replaceWithData (content.data(), content.size()));
        // Keeps the size check from being what refuses the file. The largest, deep.veskzqref, has
        // 11 + 340000 x 3 = 1020011 bytes.
        ASSERT_LE (file.getSize(), referenceFile::maximumFileSize);
        EXPECT_EQ (f.load (file), "Invalid file format") << name;
    }

    // Has to come before the last load, which succeeds and replaces the reference.
    f.expectUnchanged();

    // Just within the bound it loads.
    const auto within = writeReference (f.folder.file ("within.veskzqref"), entries (49),
                                        "<!-- " + juce::String::repeatedString ("x", 1000000) + " -->\r\n");
    ASSERT_LE (within.getSize(), referenceFile::maximumFileSize);
    EXPECT_TRUE (f.instance.controller.loadReferenceFile (within, nullptr));
}

// Without the processor's band frequencies nothing can be written, and nothing can match.
TEST (ReferenceFile, WithoutBandFrequenciesNothingIsWrittenOrLoaded)
{
    TemporaryFolder folder;
    ScriptedInstance instance;
    const auto good = writeReference (folder.file ("good.veskzqref"), entries (49));
    // An empty answer takes the frequencies away from this instance only; the good file was built
    // from the test's own bandFrequencies.
    instance.processor.setAnswer (DataId::analysisBandFrequencies, {});
    instance.controller.usePinkNoiseReference();

    // A reference has been set, so the missing frequencies are what stops the save.
    EXPECT_FALSE (instance.controller.saveReferenceFile (folder.file ("none.veskzqref")));
    EXPECT_FALSE (folder.file ("none.veskzqref").exists());

    juce::String error;
    EXPECT_FALSE (instance.controller.loadReferenceFile (good, &error));
    // The missing frequencies count as 0 Hz, and the first entry at about 9.29 Hz is further off
    // than the permitted 0.1.
    EXPECT_EQ (error, "Frequency value of 0 expected for point #1");
}
