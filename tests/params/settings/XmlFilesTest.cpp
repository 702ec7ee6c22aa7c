/*
 * These tests check how settings files are named, written, read back, set aside when damaged and
 * compared with the disk. Most of them take an empty maker folder from freshMakerFolder, create it
 * on disk, and reach files in it through makerFile. readBytes and writeBytes go round the code
 * under test, so a mistake shared by writer and reader still shows in the raw bytes.
 * DamagedFileNotices::shared() is one queue for the whole process, so tests that look at notices
 * drain it first. The FileVersion tests build stamps and viewing times by hand instead of waiting
 * for a clock.
 */
#include "params/settings/XmlFiles.h"
#include "params/settings/AppDataPath.h"
#include "params/settings/DamagedFileNotices.h"

#include "tests/params/PresetTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// The file's bytes as the C++ library reads them, without JUCE.
std::string readBytes (const juce::File& file)
{
    // Binary mode keeps each "\r\n" as two bytes on every platform, which the format checks depend
    // on. A file that cannot be opened gives an empty string, so a comparison with expected
    // content fails without an exception.
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Puts the bytes in place with no header or conversion, which is how the tests make damaged files.
// The folder has to exist already: a stream that fails to open drops the bytes silently.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A name that makeAppDataPath refuses comes back as an empty path and so becomes an empty
// juce::File. The failed-write test uses this with "..".
juce::File makerFile (const char* name)
{
    return juce::File (makeAppDataPath (name));
}
} // namespace

TEST (AppDataPath, NamesAFileInTheMakerFolderUnderTheConfigurationHome)
{
    // An unset variable makes getenv return null, which juce::String turns into an empty string,
    // so the next line stops the test before any path is compared.
    const juce::String configHome = std::getenv ("XDG_CONFIG_HOME");
    ASSERT_TRUE (configHome.isNotEmpty());

    // The name is joined on as it stands, spaces included. An empty name gives the folder itself
    // without a trailing slash, and two dots inside a longer name, as in "a..b", are harmless.
    EXPECT_EQ (makeAppDataPath ("global.conf"), configHome + "/Kestrune/global.conf");
    EXPECT_EQ (makeAppDataPath ("KZV Vesk ZQ.conf"), configHome + "/Kestrune/KZV Vesk ZQ.conf");
    EXPECT_EQ (makeAppDataPath (""), configHome + "/Kestrune");
    EXPECT_EQ (makeAppDataPath (".tmp"), configHome + "/Kestrune/.tmp");
    EXPECT_EQ (makeAppDataPath ("a..b"), configHome + "/Kestrune/a..b");
}

TEST (AppDataPath, RefusesNamesThatLeaveTheFolder)
{
    // A name has to be a single path component. "sub/file" would stay below the folder and is
    // refused all the same, and backslashes count as separators even where the file system would
    // allow them in a name.
    for (const char* name : { "..", ".", "../global.conf", "sub/file", "sub\\file", "/etc/passwd", "..\\x" })
        EXPECT_TRUE (makeAppDataPath (name).isEmpty()) << name;
}

TEST (XmlFiles, WritesUtf8HeaderCrLfAndWrapsOnlyBeyond255Columns)
{
    // The folder has to be made here, because writeXmlFile fails when it does not exist, as a
    // later test checks.
    presetTest::freshMakerFolder().createDirectory();
    const auto file = makerFile ("format.conf");

    // The root owns the elements created below, so the two raw pointers stay valid as long as it
    // lives.
    juce::XmlElement root ("Kestrune");
    auto* shortLine = root.createNewChildElement ("short");
    auto* longLine = root.createNewChildElement ("long");

    // About 120 columns: beyond JUCE's default wrap of 60, inside 255.
    for (int i = 0; i < 8; ++i)
        shortLine->setAttribute ("attribute" + juce::String (i), "value");

    // About 400 columns: wrapped once the line has passed 255.
    for (int i = 0; i < 25; ++i)
        longLine->setAttribute ("attribute" + juce::String (i), "value");

    // Characters of two and three bytes in UTF-8. Without the CharPointer_UTF8 wrapper,
    // juce::String would take the literal for plain ASCII.
    root.createNewChildElement ("name")->addTextElement (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac"));

    ASSERT_TRUE (writeXmlFile (root, file));
    const auto bytes = readBytes (file);

    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kestrune>\r\n";
    // An ASSERT, because the checks below index into the bytes and need them to be at least as
    // long as the header.
    ASSERT_EQ (bytes.substr (0, header.size()), header);

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            // The test for i > 0 comes first so that a line feed at the very start fails here and
            // does not read the byte before the buffer.
            ASSERT_TRUE (i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
    }

    EXPECT_EQ (bytes.substr (bytes.size() - 2), "\r\n");

    std::vector<std::string> lines;

    // Each round steps over one line and its "\r\n". The walk ends because the last line is closed
    // by the same pair: start then equals bytes.size(), and no empty line is added after it.
    for (size_t start = 0; start < bytes.size();)
    {
        const auto end = bytes.find ("\r\n", start);
        lines.push_back (bytes.substr (start, end - start));
        start = end + 2;
    }

    // Finds the first line that begins with the text at column 0, indentation included, or gives
    // an empty string, which then fails the size checks. The return type is spelled out because
    // "return {}" cannot be deduced.
    const auto lineStarting = [&lines] (const std::string& text) -> std::string {
        for (const auto& line : lines)
            if (line.find (text) == 0)
                return line;
        return {};
    };

    const auto shortText = lineStarting ("  <short ");
    EXPECT_GT (shortText.size(), 60u);
    // The last attribute and the closing "/>" stand on the same line as the opening tag, so there
    // was no break anywhere in the element.
    EXPECT_NE (shortText.find ("attribute7=\"value\"/>"), std::string::npos) << "not wrapped";

    const auto longText = lineStarting ("  <long ");
    EXPECT_GT (longText.size(), 255u);
    // An attribute takes at most 20 columns here with its leading space, as in
    // attribute24="value". A break made as soon as the line has passed 255 therefore comes well
    // before 300.
    EXPECT_LT (longText.size(), 300u);
    EXPECT_EQ (longText.find ("attribute24"), std::string::npos) << "wrapped once past 255 columns";

    const auto read = readXmlFile (file);
    ASSERT_EQ (read.status, XmlFileContent::Status::parsed);
    EXPECT_EQ (read.root->getChildByName ("name")->getAllSubText(),
               juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xe2\x82\xac"));
    // The last attribute stands beyond the break, so this shows that wrapping inside a tag loses
    // nothing on reading.
    EXPECT_EQ (read.root->getChildByName ("long")->getStringAttribute ("attribute24"), "value");
}

TEST (XmlFiles, ReadingTellsMissingUnreadableDamagedAndParsedFilesApart)
{
    // The folder does not exist yet at this point, so a missing folder and a missing file both
    // count as missing. An empty juce::File, the result of a refused name, counts the same.
    const auto folder = presetTest::freshMakerFolder();
    EXPECT_EQ (readXmlFile (makerFile ("global.conf")).status, XmlFileContent::Status::missing);
    EXPECT_EQ (readXmlFile (juce::File()).status, XmlFileContent::Status::missing);

    folder.createDirectory();
    // A folder exists but has no bytes to parse, so it must not be reported as missing or as
    // damaged content.
    EXPECT_EQ (readXmlFile (folder).status, XmlFileContent::Status::unreadable);

    const auto file = makerFile ("global.conf");

    // JUCE's parser accepted all but the first two as documents (or hung on them): a closing tag
    // cut short still closed, an unquoted value ended the element, a processing instruction
    // followed by text looped for ever, entities expanded without end.
    for (
        const char* damaged :
        { "", "   ", "<Kestrune><sliderMode>velocity</sliderMode>", "<Kestrune attribute=\"unterminated></Kestrune>",
          "\x01\x02 binary", "<Kestrune><presets><preset _No_=\"1000\"/></pres", "<Kestrune><presets/></",
          "<Kestrune><presets/></Kestrune",
          "<Kestrune><presets><preset _No_=\"1000\" _Name_=Mine\" bandGain_1=\"1.0\"/></presets><web a=\"1\"/></Kestrune>",
          "<Kestrune a=\"1\"><?x?>b</Kestrune>", "<!DOCTYPE Kestrune [<!ENTITY e \"&e;\">]><Kestrune>&e;</Kestrune>",
          "<Kestrune>&undeclared;</Kestrune>", "<kestrune><a/></KESTRUNE >", "<Kestrune/>\xff",
          "<Kestrune><a/></Kestrune><Kestrune/>" })
    {
        // Several cases turn on one detail: the closing tag must match the opening one in letter
        // case, and after the root element neither a stray byte nor a second root is accepted. The
        // same file is overwritten each time, so a case cannot depend on the one before.
        writeBytes (file, damaged);
        EXPECT_EQ (readXmlFile (file).status, XmlFileContent::Status::damaged) << damaged;
    }

    // The counterpart to the list above, to keep the reader from being too strict: a declaration,
    // comments before and inside the root, a space before the ">" of a closing tag, and line ends
    // after the root are all allowed.
    for (const char* whole : { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kestrune><a>1</a></Kestrune>\r\n",
                               "<kestrune><a/></kestrune >\n\n", "<Kestrune a=\"1\"/>", "<Kestrune></Kestrune>",
                               "<!-- note --><Kestrune><!-- inside --></Kestrune>" })
    {
        writeBytes (file, whole);
        const auto read = readXmlFile (file);
        ASSERT_EQ (read.status, XmlFileContent::Status::parsed) << whole;
        // The root name is compared without regard to case because "<kestrune>" is among the
        // accepted documents.
        EXPECT_TRUE (read.root->getTagName().equalsIgnoreCase ("Kestrune"));
    }

    // Beyond the size of any file of ours.
    std::string large = "<Kestrune a=\"";
    // The value alone fills the whole allowance, and the 13 bytes before it and 3 after it take
    // the file 16 bytes over. The document is well formed, so a limit has to refuse it, not the
    // syntax.
    large.append (ownedFileLimits().maximumBytes, 'x');
    writeBytes (file, large + "\"/>");
    EXPECT_EQ (readXmlFile (file).status, XmlFileContent::Status::damaged);
}

TEST (XmlFiles, AFailedWriteReportsFailureAndLeavesNothingBehind)
{
    const auto folder = presetTest::freshMakerFolder();
    juce::XmlElement root ("Kestrune");

    // The writer does not create the folder itself. The next two cases hand it an empty file, once
    // directly and once through the refused name "..".
    EXPECT_FALSE (writeXmlFile (root, makerFile ("global.conf"))) << "the folder does not exist";
    EXPECT_FALSE (writeXmlFile (root, juce::File()));
    EXPECT_FALSE (writeXmlFile (root, makerFile ("..")));

    folder.createDirectory();
    // A folder with content now occupies the file's name. Here the maker folder exists, so a
    // temporary file could be created and would remain if the failed replacement did not clean up.
    const auto occupied = makerFile ("KZV Vesk ZQ.conf");
    occupied.createDirectory();
    occupied.getChildFile ("inside").replaceWithText ("kept");

    EXPECT_FALSE (writeXmlFile (root, occupied));
    EXPECT_TRUE (occupied.isDirectory());
    EXPECT_EQ (occupied.getChildFile ("inside").loadFileAsString(), "kept");
    // The count takes only plain files directly in the maker folder, so neither the occupying
    // folder nor the file inside it is included.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left";
}

TEST (XmlFiles, AWriteReplacesTheWholeFileAtOnce)
{
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();
    const auto file = makerFile ("global.conf");
    // The old content is far longer than the new document, so writing over its start without
    // cutting it off would leave a tail of x's and fail the exact comparison below.
    writeBytes (file, std::string (5000, 'x'));

    juce::XmlElement root ("Kestrune");
    root.setAttribute ("a", "1");
    ASSERT_TRUE (writeXmlFile (root, file));

    EXPECT_EQ (readBytes (file), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kestrune a=\"1\"/>\r\n");
    // One file means the settings file alone: a temporary file left after a successful write would
    // make it two.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

namespace
{
// The loop condition does the work: take() removes one notice and gives an empty optional once
// none is left. Notices from earlier tests would otherwise be taken for this test's own.
void drainNotices()
{
    while (DamagedFileNotices::shared().take().has_value())
    {
    }
}

// The plain files of the folder named like a copy of global.conf, as "<n>" for
// ".damaged.<n>" and "0" for ".damaged", in number order.
juce::String damagedCopiesInFolder()
{
    juce::Array<int> numbers;

    // The pattern is wider than the names wanted and also matches "global.conf.damaged1" or
    // "global.conf.damaged.x"; the checks in the loop sort those out. Folders are not listed, so
    // one named like a copy is not counted.
    for (const auto& child : platform::makerDataFolder().findChildFiles (
             juce::File::findFiles, false, "global.conf.damaged*", juce::File::FollowSymlinks::no))
    {
        // What follows the common part decides. For "global.conf.damaged.12" it is ".12", which
        // gives 12; "1" has no dot, ".-1" holds more than digits and ".01" starts with a zero, so
        // those three are left out.
        const auto rest = child.getFileName().fromFirstOccurrenceOf ("global.conf.damaged", false, false);

        if (rest.isEmpty())
            numbers.add (0);
        else if (rest.startsWithChar ('.') && rest.substring (1).containsOnly ("0123456789")
                 && ! rest.startsWith (".0"))
            numbers.add (rest.substring (1).getIntValue());
    }

    // Sorted as numbers, so that 10 comes after 9; as text it would come before 2. The expected
    // lists in the test cases are written in this order.
    numbers.sort();
    juce::StringArray texts;

    for (const int n : numbers)
        texts.add (juce::String (n));

    return texts.joinIntoString (",");
}
} // namespace

TEST (XmlFiles, DamagedFilesAreSetAsideUnderNewNamesAndToldOnceEach)
{
    drainNotices();
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();
    const auto file = makerFile ("global.conf");

    // Three different contents, so that the checks below can tell which copy went where and would
    // notice one overwriting another.
    for (const char* content : { "<Kestrune><first>", "<Kestrune><second>", "<Kestrune><third>" })
    {
        writeBytes (file, content);
        ASSERT_TRUE (setAsideDamagedFile (file));
        // The file is moved, not copied. Were it still there, the next round would not start from
        // a new file.
        EXPECT_FALSE (file.exists());
    }

    EXPECT_EQ (readBytes (makerFile ("global.conf.damaged")), "<Kestrune><first>");
    EXPECT_EQ (readBytes (makerFile ("global.conf.damaged.1")), "<Kestrune><second>");
    EXPECT_EQ (readBytes (makerFile ("global.conf.damaged.2")), "<Kestrune><third>");
    // Three copies and nothing else: the original name is free and no helper file remains.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);

    auto& notices = DamagedFileNotices::shared();
    // Notices come out in the order the files were set aside, so the first tells of the copy
    // without a number and the second of ".1".
    EXPECT_EQ (notices.take(),
               "\"global.conf\" could not be read; it was kept as \"global.conf.damaged\" and a new one was started.");
    EXPECT_EQ (notices.take(), "\"global.conf\" could not be read; it was kept as \"global.conf.damaged.1\" and a new "
                               "one was started.");
    EXPECT_TRUE (notices.take().has_value());
    EXPECT_FALSE (notices.take().has_value()) << "each told once";

    // With the file gone there is nothing to set aside. The call has to report that and must not
    // add a notice, or the user would be told of a copy that does not exist.
    EXPECT_FALSE (setAsideDamagedFile (file)) << "nothing left to move";
    EXPECT_FALSE (notices.take().has_value());
}

// Copies are numbered one past the newest, so their numbers tell their age (a modification
// time tells when the damaged file was last written, not when it was set aside); the newest
// five stay and older ones go, whatever earlier versions or other programs left.
TEST (XmlFiles, OnlyTheNewestDamagedCopiesAreKeptAndNoneBlocksASave)
{
    struct Case
    {
        const char* before;  // numbers of plain copies already there
        const char* newName; // where the damaged file goes
        const char* after;   // numbers of plain copies left
        bool folderInTheWay; // a folder named ".damaged.9" (not ours, never removed)
    };

    // Writes the numbers from 0 to last with commas between them: upTo (3) gives "0,1,2,3".
    const auto upTo = [] (int last) {
        juce::StringArray numbers;

        for (int n = 0; n <= last; ++n)
            numbers.add (juce::String (n));

        return numbers.joinIntoString (",");
    };

    // The case below keeps only a pointer into this string, so it has to outlive the array.
    const auto allThousand = upTo (999);

    // A gap is not filled: with "3,7" present the next copy is 8. In the last row a folder holds
    // number 9, so the file goes to 10 although the newest plain copy is 5; of the then seven
    // copies 0 and 1 are removed, which leaves 2,3,4,5,10.
    const Case cases[] = {
        { "", "global.conf.damaged", "0", false },
        { "0", "global.conf.damaged.1", "0,1", false },
        { "0,1,2,3", "global.conf.damaged.4", "0,1,2,3,4", false },
        { "0,1,2,3,4", "global.conf.damaged.5", "1,2,3,4,5", false },
        { "3,7", "global.conf.damaged.8", "3,7,8", false },
        { "2", "global.conf.damaged.3", "2,3", false },
        { allThousand.toRawUTF8(), "global.conf.damaged.1000", "996,997,998,999,1000", false },
        { "0,1,2,3,4,5", "global.conf.damaged.10", "2,3,4,5,10", true },
    };

    for (const auto& c : cases)
    {
        // Each case starts with no notices and an empty folder, so copies from the row before
        // cannot change the numbering.
        drainNotices();
        const auto folder = presetTest::freshMakerFolder();
        folder.createDirectory();

        // An empty list yields no tokens, so the first case starts without copies. The pointer
        // from toRawUTF8 belongs to a temporary string, which lives until the end of this
        // statement and therefore through the call of makerFile.
        for (const auto& number : juce::StringArray::fromTokens (c.before, ",", {}))
            writeBytes (
                makerFile (number == "0" ? "global.conf.damaged" : ("global.conf.damaged." + number).toRawUTF8()),
                "copy " + number.toStdString());

        if (c.folderInTheWay)
            makerFile ("global.conf.damaged.9").createDirectory();

        // Names that are no copies of ours stay whatever happens.
        for (const char* other : { "global.conf.damaged.01", "global.conf.damaged.x", "global.conf.damaged1",
                                   "other.conf.damaged", "global.conf.damaged.-1" })
            writeBytes (makerFile (other), "other");

        const auto file = makerFile ("global.conf");
        writeBytes (file, "<Kestrune><damaged>");
        ASSERT_TRUE (setAsideDamagedFile (file)) << c.newName;

        EXPECT_FALSE (file.exists()) << c.newName;
        EXPECT_EQ (readBytes (makerFile (c.newName)), "<Kestrune><damaged>") << c.newName;
        // Checked by number, so both sides of the rule show: which older copies went, and that the
        // new one is among those left.
        EXPECT_EQ (damagedCopiesInFolder(), c.after) << c.newName;
        EXPECT_EQ (DamagedFileNotices::shared().take(), "\"global.conf\" could not be read; it was kept as \""
                                                            + juce::String (c.newName)
                                                            + "\" and a new one was started.");

        // The same names as written above; a name added to one list has to be added to the other.
        // Their content is compared too, so a replaced file is noticed as well as a removed one.
        for (const char* other : { "global.conf.damaged.01", "global.conf.damaged.x", "global.conf.damaged1",
                                   "other.conf.damaged", "global.conf.damaged.-1" })
            EXPECT_EQ (readBytes (makerFile (other)), "other") << other;

        // Holds in both directions: the folder survives where the case made one, and elsewhere no
        // folder of that name appears.
        EXPECT_EQ (makerFile ("global.conf.damaged.9").isDirectory(), c.folderInTheWay);
    }
}

// A file that is a link is set aside where it lives; the link stays, so the next write goes
// through it to a new file in the same place.
TEST (XmlFiles, ADamagedLinkedFileIsSetAsideBesideItsTarget)
{
    drainNotices();
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();
    // Outside the maker folder and under a name not yet in use, so a target left from an earlier
    // run cannot interfere.
    const auto elsewhere = kzvtest::scratchFolder().getNonexistentChildFile ("dotfiles", {});
    elsewhere.createDirectory();
    const auto target = elsewhere.getChildFile ("settings.xml");
    writeBytes (target, "<Kestrune><damaged>");

    const auto link = makerFile ("KZV Vesk ZQ.conf");
    // Called on the target, with the link to create as the argument; true lets it replace a file
    // already at that place.
    ASSERT_TRUE (target.createSymbolicLink (link, true));

    ASSERT_TRUE (setAsideDamagedFile (link));
    EXPECT_TRUE (link.isSymbolicLink()) << "the link stays";
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (readBytes (elsewhere.getChildFile ("settings.xml.damaged")), "<Kestrune><damaged>");
    // The notice names the settings file by its link but the copy by its full path, since the copy
    // lies in the target's folder and a bare name would send the user to the maker folder.
    EXPECT_EQ (DamagedFileNotices::shared().take(),
               "\"KZV Vesk ZQ.conf\" could not be read; it was kept as \""
                   + elsewhere.getChildFile ("settings.xml.damaged").getFullPathName()
                   + "\" and a new one was started.");

    juce::XmlElement root ("Kestrune");
    // Replacing the link itself would cut the settings off from the place the user chose. The
    // write has to follow the link and create the target anew, although the target is missing at
    // this moment.
    ASSERT_TRUE (writeXmlFile (root, link));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (readXmlFile (target).status, XmlFileContent::Status::parsed);
}

TEST (FileVersion, TellsTwoWritesOfOneSizeWithinOneTickApart)
{
    presetTest::freshMakerFolder().createDirectory();
    const auto file = makerFile ("global.conf");

    juce::XmlElement first ("Kestrune");
    // "100" and "150" have the same length, so the two files have the same size and size cannot
    // tell them apart.
    first.setAttribute ("value", "100");
    juce::XmlElement second ("Kestrune");
    second.setAttribute ("value", "150");

    // The optional third argument receives the version of what was written, so the writer can
    // later recognise its own file without reading it again.
    FileVersion written;
    ASSERT_TRUE (writeXmlFile (first, file, &written));
    EXPECT_FALSE (written.differsFromDisk (file));

    // Back to back: often the same write time and always the same size.
    ASSERT_TRUE (writeXmlFile (second, file));
    EXPECT_TRUE (written.differsFromDisk (file));

    // Reading hands out a version too, and it must match the disk as well as one taken from a
    // write. It is kept for the deletion check below.
    auto read = readXmlFile (file).version;
    EXPECT_FALSE (read.differsFromDisk (file));

    ASSERT_TRUE (file.deleteFile());
    EXPECT_TRUE (read.differsFromDisk (file));
    // A default version stands for a file that was not there, so it differs only once a file
    // appears.
    EXPECT_FALSE (FileVersion().differsFromDisk (file)) << "missing then, missing now";
}

TEST (FileVersion, ASettledStampIsTrustedWithoutReadingTheContent)
{
    presetTest::freshMakerFolder().createDirectory();
    const auto file = makerFile ("global.conf");
    writeBytes (file, "aaaa");
    const auto stamp = platform::readFileStamp (file);

    // Versions of other content with the file's very stamp, as a rewrite within one tick of
    // the same size would leave: only a version seen while the stamp was recent looks at the
    // content.
    FileVersion settled (stamp, "bbbb", 4, stamp.changeTimeNanoseconds + FileVersion::settleNanoseconds + 1);
    // Seen 1000 nanoseconds after the change, while a rewrite could still share the stamp. The
    // content is compared, and "bbbb" against "aaaa" shows the difference.
    FileVersion recent (stamp, "bbbb", 4, stamp.changeTimeNanoseconds + 1000);

    EXPECT_FALSE (settled.differsFromDisk (file));
    EXPECT_TRUE (recent.differsFromDisk (file));

    // The counterpart: a recent version with the right content is no difference, so being recent
    // does not by itself count as a change.
    FileVersion same (stamp, "aaaa", 4, stamp.changeTimeNanoseconds + 1000);
    EXPECT_FALSE (same.differsFromDisk (file));
}

// The write time is the one thing others set: a copy that keeps times, or an archive unpacked,
// gives a rewrite the old one. The change time and the inode still tell it.
TEST (FileVersion, AWriteTimeSetBackDoesNotHideARewrite)
{
    presetTest::freshMakerFolder().createDirectory();
    const auto file = makerFile ("global.conf");
    // JUCE counts months from zero, so this is the first of January. What matters is only that
    // both writes are given the same time.
    const juce::Time writeTime (2020, 0, 1, 12, 0, 0);

    juce::XmlElement first ("Kestrune");
    first.setAttribute ("value", "100");
    ASSERT_TRUE (writeXmlFile (first, file));
    ASSERT_TRUE (file.setLastModificationTime (writeTime));
    auto seen = readXmlFile (file).version;

    // Well after the write: any version of the file seen now counts as settled.
    const auto settledAt = platform::readFileStamp (file).changeTimeNanoseconds + FileVersion::settleNanoseconds + 1;
    const auto before = platform::readFileStamp (file);
    // Takes the file's real stamp with made-up content. A settled version does not look at the
    // content, so the difference found at the end has to come from the stamp.
    seen = FileVersion (before, "irrelevant", 10, settledAt);

    juce::XmlElement second ("Kestrune");
    second.setAttribute ("value", "150");
    ASSERT_TRUE (writeXmlFile (second, file));
    ASSERT_TRUE (file.setLastModificationTime (writeTime));

    const auto after = platform::readFileStamp (file);
    // These two checks make sure the test sets up what it claims: with write time and size equal,
    // only the change time and the inode are left to give the rewrite away.
    ASSERT_EQ (after.writeTimeNanoseconds, before.writeTimeNanoseconds);
    ASSERT_EQ (after.size, before.size);
    // The new file is created beside the old one before it takes over the name, and two files that
    // exist at once on a file system cannot share an inode.
    EXPECT_NE (after.inode, before.inode) << "a renamed file is another inode";
    EXPECT_TRUE (seen.differsFromDisk (file));
}

// Far more user presets than the store holds, each with every parameter as a plain value and a
// logical copy, and the settings sections: read back whole within the limits of the files we own.
TEST (XmlFiles, ASettingsFileOfHundredsOfPresetsIsReadWithinTheLimits)
{
    presetTest::freshMakerFolder().createDirectory();
    juce::XmlElement root ("Kestrune");
    auto* presets = root.createNewChildElement ("presets");

    // 500 presets with 139 values and 139 logical copies make 139,000 attributes, not counting
    // numbers and names.
    for (int p = 0; p < 500; ++p)
    {
        auto* preset = presets->createNewChildElement ("preset");
        preset->setAttribute ("_No_", 1000 + p);
        preset->setAttribute ("_Name_", "Preset " + juce::String (p));
        auto* logical = preset->createNewChildElement ("logical");

        for (int i = 0; i < 139; ++i)
        {
            // A value of 22 characters, so the file grows large as well as rich in attributes. The
            // logical copies are shorter numbers from 0 to 69.
            preset->setAttribute ("parameter_" + juce::String (i), "0.40999999999999997558");
            logical->setAttribute ("parameter_" + juce::String (i), i * 0.5);
        }
    }

    for (int i = 0; i < 45; ++i)
        root.createNewChildElement ("snap")->setAttribute ("parameter_" + juce::String (i), "-12,-6,0,6,12");

    root.createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");

    const auto file = makerFile ("KZV Vesk ZQ.conf");
    ASSERT_TRUE (writeXmlFile (root, file));
    const auto read = readXmlFile (file);
    ASSERT_EQ (read.status, XmlFileContent::Status::parsed);
    // With false the order of attributes counts too, so this compares the whole tree as it was
    // built.
    EXPECT_TRUE (read.root->isEquivalentTo (&root, false));
}
