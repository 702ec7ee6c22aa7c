/*
 * Drives export, import and deletion of the data folder through a SettingsOverlay whose message
 * boxes and file choosers are fakes, then checks the last box shown, the folder and its siblings.
 * The fixture's helpers answer the chooser and pump messages until the overlay is no longer busy,
 * because an import works on a thread of its own. Bad packages come from makePackage, from
 * zipBytes::write or from patching the bytes of a sound one. Two tests near the end hold the
 * folder's lock in a forked process, which stops an import just before it swaps the folders. The
 * fixture's tests share one data folder, so its constructor clears what an earlier test may have
 * left.
 */
#include "gui/shell/settings/LocalData.h"
#include "gui/shell/settings/PackageEntry.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/gui/shell/settings/ZipBytes.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using shellTest::dataFolder;
using shellTest::EditorFixture;
using shellTest::makeSettingsOverlay;

constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;

// Every file under a folder (links skipped) with its bytes, by relative path.
std::map<juce::String, juce::MemoryBlock> contentOf (const juce::File& folder)
{
    // Names and bytes both take part when two of these maps are compared, so a single EXPECT_EQ
    // finds a missing, an added and a changed file alike.
    std::map<juce::String, juce::MemoryBlock> content;

    for (const auto& file : localData::listFiles (folder))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        content[file.getRelativePathFrom (folder)] = bytes;
    }

    return content;
}

// A package built entry by entry: (stored name, text); a text starting with "->" makes a link
// entry to the rest.
juce::File makePackage (const juce::File& where, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // A new folder for each call, as a test may build several packages in the same place.
    const auto sources = where.getNonexistentChildFile ("sources", "");
    sources.createDirectory();
    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& [name, text] : entries)
    {
        // The sources are named 0, 1, 2 and so on, because a stored name such as "../x" could not
        // be a file in this folder. The stored name reaches the archive only through addFile.
        const auto source = sources.getChildFile (juce::String (n++));
        const juce::String content (text);

        // Text "->/a/b" makes the source a link to "/a/b".
        if (content.startsWith ("->"))
            EXPECT_TRUE (juce::File (content.substring (2)).createSymbolicLink (source, true));
        else
            EXPECT_TRUE (source.replaceWithText (content));

        // Level 0 stores the bytes uncompressed. The builder reads the source only when the
        // archive is written, so the source has to stay in place until then.
        builder.addFile (source, 0, name);
    }

    const auto package = where.getNonexistentChildFile ("package", ".zip");
    // The stream is flushed and closed when the function returns, before the caller can open the
    // package.
    juce::FileOutputStream out (package);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return package;
}

// Gives each test an overlay on a data folder that holds at least presets/user.xml, and a work
// folder beside it for packages and other files, where they are no part of the data.
struct LocalDataFixture : ::testing::Test
{
    LocalDataFixture()
    {
        // Tests that share a process start from the same folders.
        for (const auto* sibling : { "Kestrune.old", "Kestrune.old.temp", "Kestrune.temp", "work", "x" })
            dataFolder().getSiblingFile (sibling).deleteRecursively();

        for (const auto* item : { "linked", "added.txt" })
            dataFolder().getChildFile (item).deleteRecursively();

        // Opening the overlay runs the write-access check, which makes the data folder if it is
        // missing.
        overlay = makeSettingsOverlay (fixture, vst3);
        work = dataFolder().getParentDirectory().getChildFile ("work");
        work.createDirectory();
        // create() also makes the presets folder, which replaceWithText would not do.
        dataFolder().getChildFile ("presets/user.xml").create();
        dataFolder().getChildFile ("presets/user.xml").replaceWithText ("<presets/>");
    }

    kzvtest::FakeMessageBoxes& boxes() { return *fixture.fakes().messageBoxes; }
    kzvtest::FakeFileChoosers& choosers() { return *fixture.fakes().fileChoosers; }

    // Empty when no box was shown, so that a missing box fails the comparison instead of reading
    // the end of an empty list.
    juce::String lastBoxTitle() { return boxes().shown.empty() ? juce::String() : boxes().shown.back().box.title; }

    // Chooses the package for an import, which then works on.
    void startImport (const juce::File& package)
    {
        overlay->importLocalData();
        choosers().choose (package);
    }

    // Runs an import to its end. importLocalData only opens the chooser, and the work begins with
    // the answer. The end of the work is handled on the message thread, so the test has to pump
    // messages: merely sleeping here would leave the overlay busy.
    void importPackage (const juce::File& package)
    {
        overlay->importLocalData();
        ASSERT_EQ (choosers().open.size(), 1u);
        EXPECT_EQ (choosers().shown.back().request.title, "Select local data package to be imported");
        EXPECT_EQ (choosers().shown.back().request.patterns, "*.zip");
        choosers().choose (package);
        EXPECT_TRUE (kzvtest::pumpUntil ([this] { return ! overlay->isLocalDataBusy(); }, 60000));
    }

    // The export's counterpart of importPackage. It expects a chooser to open, so it does not suit
    // a data folder without global.conf, for which the overlay shows a box at once.
    void exportTo (const juce::File& target)
    {
        overlay->exportLocalData();
        ASSERT_EQ (choosers().open.size(), 1u);
        EXPECT_EQ (choosers().shown.back().request.title, "File to be exported");
        EXPECT_TRUE (choosers().shown.back().warnAboutOverwriting);
        choosers().choose (target);
        EXPECT_TRUE (kzvtest::pumpUntil ([this] { return ! overlay->isLocalDataBusy(); }, 60000));
    }

    // The overlay is declared after the fixture it was made from, so it is destroyed first.
    EditorFixture fixture;
    std::unique_ptr<SettingsOverlay> overlay;
    juce::File work;
};

TEST_F (LocalDataFixture, ExportThenImportGivesTheSameFilesAndKeepsTheOldOnesInKestruneOld)
{
    const auto package = work.getChildFile ("backup.zip");
    const auto exported = contentOf (dataFolder());
    // Without global.conf the export would not even ask for a file.
    ASSERT_TRUE (exported.count ("global.conf"));

    exportTo (package);
    EXPECT_EQ (lastBoxTitle(), "Local data export complete");

    juce::ZipFile zip (package);
    // One entry for each file: folders get no entries of their own.
    EXPECT_EQ (zip.getNumEntries(), (int) exported.size());
    EXPECT_NE (zip.getEntry ("presets/user.xml"), nullptr);

    // Changes after the export: one file changed, one added.
    dataFolder().getChildFile ("presets/user.xml").replaceWithText ("<changed/>");
    dataFolder().getChildFile ("added.txt").replaceWithText ("new");
    // The state the import finds, with both changes. It has to turn up whole in Kestrune.old,
    // while the data folder goes back to the exported state and loses added.txt.
    const auto before = contentOf (dataFolder());

    importPackage (package);
    EXPECT_EQ (lastBoxTitle(), "Local data import complete");
    EXPECT_EQ (contentOf (dataFolder()), exported);
    EXPECT_EQ (contentOf (dataFolder().getSiblingFile ("Kestrune.old")), before);
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
}

TEST_F (LocalDataFixture, PackagesWithoutATopLevelGlobalConfAreInvalidAndChangeNothing)
{
    const auto before = contentOf (dataFolder());
    const auto text = work.getChildFile ("notes.zip");
    text.replaceWithText ("just text");

    // A global.conf in a subfolder only, an archive without entries, and a file that is no
    // archive. All three count as invalid packages; a package refused for its names, links or
    // sizes gets "Opening file failed" instead.
    for (const auto& package :
         { makePackage (work, { { "sub/global.conf", "<Kestrune/>" } }), makePackage (work, {}), text })
    {
        importPackage (package);
        EXPECT_EQ (lastBoxTitle(), "Invalid local data package") << package.getFileName();
        EXPECT_EQ (contentOf (dataFolder()), before);
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists());
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
    }
}

TEST_F (LocalDataFixture, AnEarlierScratchFolderCountsForNothingAndALinkInItsPlaceIsNotFollowed)
{
    const auto temp = dataFolder().getSiblingFile ("Kestrune.temp");
    ASSERT_TRUE (temp.getChildFile ("global.conf").create());
    // With no entries in the package, only the stale global.conf could make this import look
    // valid.
    const auto empty = makePackage (work, {});

    importPackage (empty);
    EXPECT_EQ (lastBoxTitle(), "Invalid local data package") << "the stale global.conf is no part of the package";
    EXPECT_FALSE (temp.exists());

    const auto outside = work.getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create());
    // The receiver is what the link leads to and the argument is the link: Kestrune.temp becomes a
    // link to outside. Clearing the scratch folder through it would delete keep.txt.
    ASSERT_TRUE (outside.createSymbolicLink (temp, true));

    importPackage (empty);
    EXPECT_EQ (lastBoxTitle(), "Invalid local data package");
    EXPECT_FALSE (temp.isSymbolicLink());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
}

TEST_F (LocalDataFixture, PackagesReachingOutsideOrHoldingLinksAreRefusedWhole)
{
    const auto before = contentOf (dataFolder());
    const auto outside = work.getChildFile ("outside.txt");
    outside.replaceWithText ("outside");

    // Each package also holds a valid global.conf, so a refusal has to come from the second entry,
    // and the unchanged folder shows that the good entry was not taken alone. The first name would
    // land beside the folder it is unpacked into, which is why a sibling "x" is looked for below.
    const std::pair<const char*, juce::File> cases[] = {
        { "../x", makePackage (work, { { "global.conf", "<Kestrune/>" }, { "../x", "escaped" } }) },
        { "/x", makePackage (work, { { "global.conf", "<Kestrune/>" }, { "/tmp/kzv-escaped-x", "escaped" } }) },
        { "..\\x", makePackage (work, { { "global.conf", "<Kestrune/>" }, { "..\\x", "escaped" } }) },
        { "link", makePackage (work, { { "global.conf", "<Kestrune/>" },
                                       { "linked", ("->" + outside.getFullPathName()).toRawUTF8() } }) },
    };

    for (const auto& [name, package] : cases)
    {
        importPackage (package);
        EXPECT_EQ (lastBoxTitle(), "Opening file failed") << name;
        EXPECT_EQ (contentOf (dataFolder()), before) << name;
        EXPECT_FALSE (dataFolder().getChildFile ("linked").exists()) << name;
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists()) << name;
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists()) << name;
        EXPECT_FALSE (dataFolder().getSiblingFile ("x").exists()) << name;
        EXPECT_FALSE (juce::File ("/tmp/kzv-escaped-x").exists()) << name;
        EXPECT_EQ (outside.loadFileAsString(), "outside") << name;
    }
}

// JUCE's path operations recursed without end, or copied a negative size, on an entry name
// that is not UTF-8; the names' bytes are checked before its zip reader turns them into text.
TEST_F (LocalDataFixture, PackagesWithNamesThatAreNoUtf8AreRefusedWhole)
{
    const auto before = contentOf (dataFolder());

    // In turn: a byte that UTF-8 never uses, an overlong "/", a sequence cut short at the end, and
    // a surrogate. The first two are written in octal because such an escape ends after three
    // digits; a hex escape would take the "d" that follows as one more digit.
    for (const char* badName : { "ab\377d.txt", "ab\300\257d.txt", "abc\xe2\x82", "a\xed\xa0\x80.txt" })
    {
        const std::string replacement (badName);
        // The package is built with a harmless name of the same length, which is then overwritten
        // in place. Equal length keeps the archive's name lengths and offsets right, and its
        // checksums cover only the contents, so the name is the one thing wrong with it.
        const std::string placeholder (replacement.size(), 'q');
        const auto package = makePackage (work, { { "global.conf", "<Kestrune/>" }, { placeholder.c_str(), "x" } });

        juce::MemoryBlock bytes;
        ASSERT_TRUE (package.loadFileAsData (bytes));
        auto* data = static_cast<char*> (bytes.getData());
        int patched = 0;

        // The sum on the left keeps the comparison inside the buffer, also when the placeholder
        // ends exactly at its last byte.
        for (size_t i = 0; i + placeholder.size() <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, placeholder.data(), placeholder.size()) == 0)
                std::memcpy (data + i, replacement.data(), replacement.size()), ++patched;

        ASSERT_EQ (patched, 2) << "the local header and the central directory";
        ASSERT_TRUE (package.replaceWithData (bytes.getData(), bytes.getSize()));

        importPackage (package);
        EXPECT_EQ (lastBoxTitle(), "Opening file failed");
        EXPECT_EQ (contentOf (dataFolder()), before);
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists());
    }
}

// A package whose settings do not read strictly would replace intact ones: it is no valid
// package, and the folder keeps its files.
TEST_F (LocalDataFixture, PackagesWhoseSettingsAreDamagedAreInvalid)
{
    const auto before = contentOf (dataFolder());

    // A root element left open, text mixed with a processing instruction, another root element,
    // and an attribute value without its opening quote. In the last package global.conf is intact,
    // so the plug-in's own settings file has to be read strictly as well.
    for (const auto& package :
         { makePackage (work, { { "global.conf", "<Kestrune><sliderMode>velocity</sliderMode>" } }),
           makePackage (work, { { "global.conf", "<Kestrune a=\"1\"><?x?>b</Kestrune>" } }),
           makePackage (work, { { "global.conf", "<Other/>" } }),
           makePackage (work,
                        { { "global.conf", "<Kestrune/>" },
                          { "KZV Vesk ZQ.conf",
                            "<Kestrune><presets><preset _No_=\"1000\" _Name_=Mine\"/></presets></Kestrune>" } }) })
    {
        importPackage (package);
        EXPECT_EQ (lastBoxTitle(), "Invalid local data package");
        EXPECT_EQ (contentOf (dataFolder()), before);
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists());
    }

    // The same two names with sound contents are imported, so it was the contents that the cases
    // above were refused for.
    importPackage (makePackage (work, { { "global.conf", "<Kestrune/>" }, { "KZV Vesk ZQ.conf", "<Kestrune/>" } }));
    EXPECT_EQ (lastBoxTitle(), "Local data import complete");
}

TEST_F (LocalDataFixture, APackageAboveTheLimitsIsRefused)
{
    juce::ZipFile::Builder builder;
    const auto source = work.getChildFile ("entry");
    source.replaceWithText ("x");

    // The loop runs one past the limit and global.conf comes on top, so the package holds
    // maximumEntries + 2 entries. One source file serves them all.
    for (int i = 0; i <= localData::maximumEntries; ++i)
        builder.addFile (source, 0, "e" + juce::String (i));

    builder.addFile (source, 0, "global.conf");
    const auto package = work.getChildFile ("many.zip");
    {
        // The scope closes the stream, so that the whole archive is on disk before the import
        // opens it.
        juce::FileOutputStream out (package);
        ASSERT_TRUE (builder.writeToStream (out, nullptr));
    }

    const auto before = contentOf (dataFolder());
    importPackage (package);
    EXPECT_EQ (lastBoxTitle(), "Opening file failed");
    EXPECT_EQ (contentOf (dataFolder()), before);

    // One entry declaring more than 256 MiB: its size in the central directory is raised.
    const auto bomb = makePackage (work, { { "global.conf", "<Kestrune/>" } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (bomb.loadFileAsData (bytes));
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    bool patched = false;

    // A central directory record starts with "PK", 1, 2 and keeps the uncompressed size in the
    // four bytes at offset 24. The last byte written is at i + 27, which the loop's bound keeps
    // inside the buffer.
    for (size_t i = 0; i + 28 < bytes.getSize(); ++i)
    {
        if (data[i] == 'P' && data[i + 1] == 'K' && data[i + 2] == 1 && data[i + 3] == 2)
        {
            // One byte above the limit: 256 MiB is 268435456, so the entry declares 268435457,
            // which still fits the field's 32 bits. The few bytes the entry really holds stay as
            // they are.
            const juce::uint32 declared = (juce::uint32) localData::maximumPackageBytes + 1;
            std::memcpy (data + i + 24, &declared, 4);
            patched = true;
        }
    }

    ASSERT_TRUE (patched);
    ASSERT_TRUE (bomb.replaceWithData (bytes.getData(), bytes.getSize()));
    {
        // Asked directly, because the box of the import gives no reason. The scope closes the
        // archive before the import opens it again.
        juce::ZipFile zip (bomb);
        EXPECT_EQ (localData::checkPackage (zip).getErrorMessage(), "package too large") << "refused before unpacking";
    }

    importPackage (bomb);
    EXPECT_EQ (lastBoxTitle(), "Opening file failed");
    EXPECT_EQ (contentOf (dataFolder()), before);
}

// Entry names that are not UTF-8 (the framework's path functions recurse without end on some,
// and tokenise others into negative lengths), or that lead outside the folder, refuse the whole
// package before any path is made of them.
TEST_F (LocalDataFixture, EntryNamesThatAreNotUtf8OrLeadOutsideAreRefusedWhole)
{
    const auto before = contentOf (dataFolder());

    const char* const names[] = {
        "\xff\xfe",            // bytes that lead nothing
        "\xc0\xaf..\xc0\xafx", // overlong "/": the framework would read "/../x"
        "a/\xe0\x80\xaf",      // overlong "/" in three bytes
        "\xed\xa0\x80.conf",   // a surrogate
        "\xf4\x90\x80\x80",    // above U+10FFFF
        "presets/\x80",        // a lone continuation byte
        "global.conf\xf0",     // a sequence cut short at the end
        "\xc3/\xc3/\xc3",      // cut short before every separator
        "line\nbreak",         // a control character
        "../global.conf",
        "a/../../global.conf",
        "/etc/kzv-escaped",
        "~/kzv-escaped",
        "\\\\server\\share",
        "C:evil",
    };

    for (const auto* name : names)
    {
        // Each name is tried twice: checkPackage alone has to refuse it, and then a whole import
        // has to leave the folder and its siblings as they were. The failure messages print the
        // name in hex, as many of these bytes are no text.
        const auto package = zipBytes::write (work, "names.zip", { { "global.conf", "<Kestrune/>" }, { name, "x" } });

        {
            juce::ZipFile zip (package);
            EXPECT_TRUE (localData::checkPackage (zip).failed())
                << juce::String::toHexString (name, (int) std::strlen (name));
        }

        importPackage (package);
        EXPECT_EQ (lastBoxTitle(), "Opening file failed") << juce::String::toHexString (name, (int) std::strlen (name));
        EXPECT_EQ (contentOf (dataFolder()), before);
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists());
    }

    // juce::File expands a leading "~" to the home folder, so this looks where such an entry would
    // have landed.
    EXPECT_FALSE (juce::File ("~/kzv-escaped").exists());
    EXPECT_FALSE (juce::File ("/etc/kzv-escaped").exists());

    // Names the data folder may hold pass: any script, spaces, nested folders.
    juce::String path;

    // A backslash inside a name is allowed, as in "a\\b.txt". "..\\x" and "\\\\server\\share" are
    // refused because, with the backslash read as a separator, they lead outside. A "/" at the end
    // marks a folder's entry.
    for (const auto* name : { "global.conf", "presets/Mes réglages.xml",
                              "\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x8e\x9b.conf", "a\\b.txt", "folder/" })
        EXPECT_TRUE (packageEntry::checkName (juce::String::fromUTF8 (name), path).wasOk()) << name;
}

// An entry that inflates to more than it declares is stopped where its declaration ends:
// nothing beyond it is written, and the package is refused without touching the data.
TEST_F (LocalDataFixture, AnEntryInflatingBeyondItsDeclaredSizeIsStoppedAtIt)
{
    // Deflate shrinks a run of zeros by a factor of about 1000, so these 8 MiB take some 8 KiB in
    // the archive, far below the 64 KiB checked. The entry declares 1000 bytes.
    const std::string zeros (8 * 1024 * 1024, '\0');
    const auto bomb =
        zipBytes::write (work, "bomb.zip", { { "global.conf", "<Kestrune/>" }, { "big.bin", zeros, true, 1000 } });
    EXPECT_LT (bomb.getSize(), 64 * 1024) << "small on disk";

    // Watched through the bytes written: at most the declared 1000.
    {
        juce::ZipFile zip (bomb);
        ASSERT_TRUE (localData::checkPackage (zip).wasOk()) << "its declarations are within the limits";

        juce::MemoryOutputStream written;
        // Index 1 is big.bin, the second entry written.
        const auto result = packageEntry::inflate (zip, 1, written, localData::maximumPackageBytes);
        EXPECT_EQ (result.getErrorMessage(), "entry larger than declared");
        EXPECT_LE (written.getDataSize(), 1000u);

        const auto into = work.getChildFile ("unpacked");
        // A failed unpacking may leave files behind: global.conf came first and is complete.
        // Removing the scratch folder is part of the import, as the checks after importPackage
        // show.
        EXPECT_TRUE (localData::unpackPackage (zip, into).failed());
        EXPECT_LE (into.getChildFile ("big.bin").getSize(), 1000);
        EXPECT_EQ (into.getChildFile ("global.conf").loadFileAsString(), "<Kestrune/>");
    }

    const auto before = contentOf (dataFolder());
    importPackage (bomb);
    EXPECT_EQ (lastBoxTitle(), "Opening file failed");
    EXPECT_EQ (contentOf (dataFolder()), before);
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.old").exists());

    // An entry that ends short of its declaration is refused too.
    const auto shortEntry =
        zipBytes::write (work, "short.zip", { { "global.conf", "<Kestrune/>" }, { "a.bin", "abc", false, 10 } });
    importPackage (shortEntry);
    EXPECT_EQ (lastBoxTitle(), "Opening file failed");
    EXPECT_EQ (contentOf (dataFolder()), before);
}

// With small limits: the bytes written to the folder never exceed the limit, whatever the
// entries declare or inflate to; an archive larger than its limit is not opened.
TEST_F (LocalDataFixture, TheUnpackedBytesNeverExceedTheLimit)
{
    localData::PackageLimits limits;
    limits.inflatedBytes = 4096;

    const std::string block (1500, 'k');

    struct Case
    {
        const char* what;
        std::vector<zipBytes::Entry> entries;
    };

    // Against the limit of 4096, the first package declares and holds 3 x 1500 = 4500 bytes. The
    // second declares 1500 + 1500 + 1000 = 4000, which fits, but holds 6000. The third declares 2
    // and holds 6000. The last declares 3000 and holds 4500, all under one name, so the file left
    // on disk would never show the sum.
    const Case cases[] = {
        { "honest, above the limit", { { "a", block }, { "b", block }, { "c", block } } },
        { "the last one lying", { { "a", block }, { "b", block }, { "c", block + block, true, 1000 } } },
        { "every one lying", { { "a", block + block, true, 1 }, { "b", block + block, true, 1 } } },
        { "one name many times",
          { { "a", block, true, 1000 }, { "a", block, true, 1000 }, { "a", block, true, 1000 } } },
    };

    // A folder of its own: the package would replace it.
    const auto target = work.getChildFile ("target/Kestrune");
    ASSERT_TRUE (target.getChildFile ("global.conf").create());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto package = zipBytes::write (work, "limited.zip", c.entries);
        const auto into = work.getNonexistentChildFile ("limited", "");
        juce::ZipFile zip (package);

        // Either step may refuse. A package that checkPackage turns down is not unpacked at all,
        // and the total below is then 0; one whose declarations pass has to be stopped while it is
        // written.
        EXPECT_TRUE (localData::checkPackage (zip, limits).failed()
                     || localData::unpackPackage (zip, into, limits).failed());

        juce::int64 total = 0;

        for (const auto& file : localData::listFiles (into))
            total += file.getSize();

        EXPECT_LE (total, limits.inflatedBytes);
        EXPECT_EQ (localData::importPackage (package, target, limits), localData::ImportResult::unreadable);
        EXPECT_FALSE (target.getSiblingFile ("Kestrune.temp").exists());
        EXPECT_TRUE (target.getChildFile ("global.conf").existsAsFile());
    }

    const auto honest = zipBytes::write (work, "honest.zip", { { "global.conf", "<Kestrune/>" } });
    // The archive limit is inclusive: one byte less than the package's size refuses it, exactly
    // its size lets it in. The target's global.conf was created empty, so the text found at the
    // end can only come from this import.
    limits.archiveBytes = honest.getSize() - 1;
    EXPECT_EQ (localData::importPackage (honest, target, limits), localData::ImportResult::unreadable);
    limits.archiveBytes = honest.getSize();
    EXPECT_EQ (localData::importPackage (honest, target, limits), localData::ImportResult::imported);
    EXPECT_EQ (target.getChildFile ("global.conf").loadFileAsString(), "<Kestrune/>");
}

TEST_F (LocalDataFixture, AnImportThatCannotBackUpTheFolderLeavesItUntouchedAndSaysSo)
{
    const auto package = work.getChildFile ("backup.zip");
    exportTo (package);
    dataFolder().getChildFile ("added.txt").replaceWithText ("new");
    const auto before = contentOf (dataFolder());

    // "Kestrune.old" cannot be a folder: a file holds its place.
    ASSERT_TRUE (dataFolder().getSiblingFile ("Kestrune.old").replaceWithText ("in the way"));

    importPackage (package);
    EXPECT_EQ (lastBoxTitle(), "Local data import failed");
    EXPECT_EQ (boxes().shown.back().box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (contentOf (dataFolder()), before);

    // Looks at every box and not just the last, so a success announced before the failure would be
    // noticed too.
    for (const auto& shown : boxes().shown)
        EXPECT_NE (shown.box.title, "Local data import complete");
}

TEST_F (LocalDataFixture, AFailedExportSaysSoAndLeavesNoFile)
{
    // The export does not make the missing folder; it fails and names no other place.
    const auto target = work.getChildFile ("missing-folder/backup.zip");
    exportTo (target);
    EXPECT_EQ (lastBoxTitle(), "Local data export failed");
    EXPECT_FALSE (target.exists());

    // An existing file is replaced only by a complete package.
    const auto existing = work.getChildFile ("existing.zip");
    existing.replaceWithText ("old");
    exportTo (existing);
    EXPECT_EQ (lastBoxTitle(), "Local data export complete");
    // The old text was no archive, so a matching number of entries means the whole file was
    // replaced.
    EXPECT_EQ (juce::ZipFile (existing).getNumEntries(), (int) contentOf (dataFolder()).size());
}

TEST_F (LocalDataFixture, ExportWithoutGlobalConfSaysThereIsNoLocalData)
{
    dataFolder().getChildFile ("global.conf").deleteFile();
    // Called directly and not through exportTo, which would wait for a chooser that must not open.
    overlay->exportLocalData();
    EXPECT_TRUE (choosers().shown.empty());
    EXPECT_EQ (lastBoxTitle(), "Can't find local data");
    EXPECT_EQ (boxes().shown.back().box.message, "Error: Invalid local data structure.");
}

// A folder linked in from elsewhere is the user's data: exported with its files; deleting the
// data removes the link, never what it leads to.
TEST_F (LocalDataFixture, ALinkedOutsideFolderIsExportedButSurvivesDelete)
{
    const auto outside = work.getChildFile ("outside");
    outside.getChildFile ("keep.txt").create();
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    ASSERT_TRUE (outside.createSymbolicLink (dataFolder().getChildFile ("linked"), true));

    const auto package = work.getChildFile ("backup.zip");
    exportTo (package);
    EXPECT_EQ (lastBoxTitle(), "Local data export complete");
    juce::ZipFile zip (package);
    // The index is -1 for a missing entry, and the stream made from it is read below without a
    // check.
    ASSERT_GE (zip.getIndexOfFileName ("linked/keep.txt"), 0);
    const std::unique_ptr<juce::InputStream> kept (
        zip.createStreamForEntry (zip.getIndexOfFileName ("linked/keep.txt")));
    EXPECT_EQ (kept->readEntireStreamAsString(), "keep");

    // Closes the boxes still open, such as the export's report. Otherwise the answers meant for
    // the two deletion questions would go to them.
    while (boxes().answer())
        continue;

    overlay->deleteLocalData();
    boxes().answer (true);
    boxes().answer (true);

    // Nothing is pumped here: the report is already there when the second answer returns, unlike
    // after an import.
    EXPECT_EQ (lastBoxTitle(), "Local data deleted");
    EXPECT_TRUE (contentOf (dataFolder()).empty());
    EXPECT_FALSE (dataFolder().getChildFile ("linked").isSymbolicLink());
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "keep");
}

TEST_F (LocalDataFixture, CancellingEitherQuestionDeletesNothing)
{
    const auto before = contentOf (dataFolder());

    // Three rounds: no to the first question, then yes and no, then yes twice. Only the last may
    // delete anything.
    overlay->deleteLocalData();
    ASSERT_EQ (boxes().open.size(), 1u);
    EXPECT_EQ (boxes().shown.back().box.title, "Deletion of local data");
    EXPECT_TRUE (boxes().shown.back().box.message.endsWith ("\n\nDo you really want to proceed?"));
    boxes().answer (false);
    EXPECT_EQ (contentOf (dataFolder()), before);

    overlay->deleteLocalData();
    boxes().answer (true);
    ASSERT_EQ (boxes().open.size(), 1u);
    EXPECT_EQ (boxes().shown.back().box.title, "Confirm deletion of local data");
    EXPECT_EQ (boxes().shown.back().box.buttonText, "Yes, totally!");
    boxes().answer (false);
    EXPECT_EQ (contentOf (dataFolder()), before);
    // A cancelled deletion has to free the overlay, or the next round would be ignored.
    EXPECT_FALSE (overlay->isLocalDataBusy());

    overlay->deleteLocalData();
    boxes().answer (true);
    boxes().answer (true);
    EXPECT_EQ (lastBoxTitle(), "Local data deleted");
    EXPECT_EQ (boxes().shown.back().box.associatedComponent, nullptr);

    // The folder's content goes; the folder keeps its lock file, which everyone who writes there
    // shares.
    EXPECT_TRUE (contentOf (dataFolder()).empty());
    // The listing takes in folders and does not descend, so 1 means that the emptied presets
    // folder is gone as well and only the lock file is left.
    EXPECT_EQ (dataFolder().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    EXPECT_TRUE (dataFolder().getChildFile (".lock").existsAsFile());

    // A folder removed some other way: the next overlay's write-access check makes it again.
    localData::deleteFolder (dataFolder());
    auto next = makeSettingsOverlay (fixture, vst3);
    EXPECT_TRUE (dataFolder().isDirectory());
    EXPECT_FALSE (dataFolder().getChildFile (".tmp").exists());
}

TEST_F (LocalDataFixture, OneOperationAtATimeAndAnswersToAGoneOverlayDoNothing)
{
    // The chooser of the export is still open, which already counts as an operation under way: the
    // import opens no second chooser and the deletion asks nothing.
    overlay->exportLocalData();
    overlay->importLocalData();
    overlay->deleteLocalData();
    EXPECT_EQ (choosers().shown.size(), 1u);
    EXPECT_TRUE (boxes().shown.empty());

    // The overlay goes while its chooser is open. The answer that comes later must not reach the
    // destroyed overlay, nor start an export without it.
    overlay.reset();
    choosers().choose (work.getChildFile ("late.zip"));
    EXPECT_FALSE (work.getChildFile ("late.zip").exists());
    EXPECT_TRUE (boxes().shown.empty());
}

namespace
{
// Another process that holds the data folder's lock until it goes.
class LockHolder
{
public:
    // Forks a child that tries to take the lock and sends one byte, 'y' or 'n', through a pipe.
    // The parent waits for that byte, so the outcome is settled when the constructor returns.
    // Tests have to check isHolding before they rely on the lock.
    LockHolder()
    {
        int toParent[2];

        if (::pipe (toParent) != 0)
            return;

        const auto path = platform::lockFileOf (dataFolder()).getFullPathName();
        child = ::fork();

        if (child == 0)
        {
            // The lock lives as long as this object, and the child then pauses without leaving the
            // scope, so it keeps the lock until it is killed.
            const platform::FileLock lock (juce::File (path), 0);
            const char held = lock.isLocked() ? 'y' : 'n';
            [[maybe_unused]] auto sent = ::write (toParent[1], &held, 1);
            ::pause();
            ::_exit (0);
        }

        char held = 0;
        // A failed fork gives -1 and skips the read, which would otherwise wait for a byte that
        // nobody sends.
        holding = child > 0 && ::read (toParent[0], &held, 1) == 1 && held == 'y';
        ::close (toParent[0]);
        ::close (toParent[1]);
    }

    ~LockHolder() { letGo(); }

    bool isHolding() const noexcept { return holding; }

    void letGo()
    {
        // The lock goes with the process, and waitpid makes sure the process has ended before this
        // returns. Setting child to -1 turns a second call, such as the destructor's, into
        // nothing; the guard matters, as kill with -1 would signal every process it may reach.
        if (child > 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
            child = -1;
        }
    }

private:
    pid_t child = -1;
    bool holding = false;
};

// A package of a data folder holding entries small files.
juce::File packageOfManyFiles (const juce::File& work, int entries)
{
    const auto source = work.getChildFile ("many").getChildFile ("Kestrune");
    source.getChildFile ("presets").createDirectory();
    source.getChildFile ("global.conf").replaceWithText ("<Kestrune/>");

    // Counts from 1 because global.conf is the first of the files: 3000 entries are global.conf
    // and 2999 presets.
    for (int i = 1; i < entries; ++i)
        source.getChildFile ("presets/" + juce::String (i) + ".xml")
            .replaceWithText ("<preset n=\"" + juce::String (i) + "\"/>");

    const auto package = work.getChildFile ("many.zip");
    EXPECT_TRUE (localData::exportPackage (source, package).wasOk());
    return package;
}

// Whether a message posted now is handled while the overlay's operation still works.
bool answersWhileBusy (SettingsOverlay& overlay)
{
    // Shared with the posted message, which may still be delivered after the wait has timed out
    // and this function has returned.
    auto answered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([answered] { *answered = true; });
    // Busy is asked after the answer came, so a message handled only once the operation was over
    // does not count.
    return kzvtest::pumpUntil ([answered] { return *answered; }, 5000) && overlay.isLocalDataBusy();
}
} // namespace

// An import of thousands of files works on its own thread: the message thread answers throughout
// while a bar shows the progress, and it unpacks and backs up the folder while another process
// holds the folder's lock, which it needs only to swap the folders.
TEST_F (LocalDataFixture, AnImportWorksBesideTheMessageThreadAndNeedsTheLockOnlyToSwap)
{
    // Taken before the import starts, so the import cannot get past its wait for the lock and end
    // while the test still looks at it.
    LockHolder holder;
    ASSERT_TRUE (holder.isHolding());
    const auto before = contentOf (dataFolder());
    startImport (packageOfManyFiles (work, 3000));
    ASSERT_TRUE (overlay->isLocalDataBusy());
    EXPECT_FALSE (overlay->importButton.isVisible()) << "the progress bar in its place";
    EXPECT_FALSE (overlay->exportButton.isEnabled());

    // Unpacked and backed up, the import waits for the lock.
    while (overlay->isLocalDataBusy() && overlay->getLocalDataProgress() < 0.95)
        ASSERT_TRUE (answersWhileBusy (*overlay)) << "while it unpacks and backs up";

    // Tells the two ways out of the loop apart: the import reached the wait, and did not end
    // early.
    EXPECT_GE (overlay->getLocalDataProgress(), 0.95);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (answersWhileBusy (*overlay)) << "while it waits for the lock";

    // The page as the user sees it meanwhile: the bar where the import button was.
    overlay->selectTab (SettingsOverlay::localDataTab);

    for (const float scale : kzvtest::interfaceScales)
    {
        overlay->setScale (scale);
        kzvtest::writeSnapshot (kzvtest::snapshotOf (*overlay), "settings_overlay_local_data_busy", scale);
    }

    // The backup waits in a scratch folder of its own, so that an import that fails leaves
    // "Kestrune.old" as it was.
    const auto old = dataFolder().getSiblingFile ("Kestrune.old");
    EXPECT_EQ (contentOf (dataFolder()), before);
    EXPECT_EQ (contentOf (old.getSiblingFile ("Kestrune.old.temp")), before) << "backed up without the lock";
    EXPECT_FALSE (old.exists());

    holder.letGo();
    ASSERT_TRUE (kzvtest::pumpUntil ([this] { return ! overlay->isLocalDataBusy(); }, 60000));
    EXPECT_EQ (lastBoxTitle(), "Local data import complete");
    // The package's 3000 files and no others: the fixture's presets/user.xml is left only in the
    // backup.
    EXPECT_EQ (contentOf (dataFolder()).size(), 3000u);
    EXPECT_EQ (contentOf (old), before);
    EXPECT_FALSE (old.getSiblingFile ("Kestrune.old.temp").exists());
    EXPECT_TRUE (overlay->importButton.isVisible());
    EXPECT_TRUE (overlay->exportButton.isEnabled());
}

// An overlay closed while its import works leaves it to end: the import belongs to the instance,
// and its report waits for an editor of it.
TEST_F (LocalDataFixture, AnOverlayClosedDuringAnImportLeavesItToEnd)
{
    LockHolder holder;
    ASSERT_TRUE (holder.isHolding());
    startImport (packageOfManyFiles (work, 500));
    // From here the import waits for the lock, so the overlay is certain to close in the middle of
    // it.
    ASSERT_TRUE (kzvtest::pumpUntil ([this] { return overlay->getLocalDataProgress() >= 0.95; }, 60000));

    // The job is found through the processor, not the overlay, so the reference stays good when
    // the overlay goes.
    auto& job = LocalDataJob::of (fixture.processor());
    overlay.reset();
    // Let go only after the overlay is gone; the other way round, the import could end while the
    // overlay is still there to show the report.
    holder.letGo();
    ASSERT_TRUE (job.waitForWorkToEnd (60000));
    // The end of the work is not the end of the job: its last step is handled on the message
    // thread, so isRunning turns false only once messages are pumped.
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! job.isRunning(); }));

    EXPECT_EQ (contentOf (dataFolder()).size(), 500u);
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
    EXPECT_TRUE (boxes().shown.empty()) << "nobody shows the report yet";
    const auto report = job.takeReport();
    ASSERT_TRUE (report.has_value());
    EXPECT_EQ (report->title, "Local data import complete");
}

TEST_F (LocalDataFixture, TheFolderButtonShowsAnExistingFolderOnly)
{
    overlay->showLocalDataFolder();
    ASSERT_EQ (fixture.fakes().files->openedFolders.size(), 1u);
    EXPECT_EQ (fixture.fakes().files->openedFolders[0], dataFolder());

    // With the folder gone, a second press must open nothing, so the count stays at 1.
    localData::deleteFolder (dataFolder());
    overlay->showLocalDataFolder();
    EXPECT_EQ (fixture.fakes().files->openedFolders.size(), 1u);
}

TEST (LocalData, TheWriteAccessCheckCreatesTheFolderAndNeverFollowsALinkedProbe)
{
    const auto root = kzvtest::scratchFolder().getNonexistentChildFile ("access", "");
    const auto folder = root.getChildFile ("Kestrune");
    EXPECT_TRUE (localData::checkWriteAccess (folder));
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (folder.getChildFile (".tmp").exists());

    const auto target = root.getChildFile ("target.txt");
    target.replaceWithText ("target");
    // The probe's name is taken by a link to target.txt. A probe written through the link would
    // replace the text, which is compared after the check.
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (".tmp"), true));
    EXPECT_TRUE (localData::checkWriteAccess (folder));
    EXPECT_EQ (target.loadFileAsString(), "target");

    // A file where the folder should be: no access.
    const auto blocked = root.getChildFile ("blocked");
    blocked.replaceWithText ("file");
    EXPECT_FALSE (localData::checkWriteAccess (blocked));

    root.deleteRecursively();
}

TEST (LocalData, CopiesAreComparedByteForByte)
{
    const auto root = kzvtest::scratchFolder().getNonexistentChildFile ("copy", "");
    const auto a = root.getChildFile ("a"), b = root.getChildFile ("b");
    a.getChildFile ("one/two.bin").create();
    // The length is given because the data starts with a zero byte, which would end it as a
    // string.
    a.getChildFile ("one/two.bin").replaceWithData ("\0\1\2\3", 4);
    b.getChildFile ("keep.txt").create();

    EXPECT_TRUE (localData::copyFilesVerified (a, b));
    EXPECT_TRUE (localData::sameContent (a.getChildFile ("one/two.bin"), b.getChildFile ("one/two.bin")));
    EXPECT_TRUE (b.getChildFile ("keep.txt").exists()) << "others stay";

    // Same length, last byte 4 where it was 3: comparing sizes would not notice.
    b.getChildFile ("one/two.bin").replaceWithData ("\0\1\2\4", 4);
    EXPECT_FALSE (localData::sameContent (a.getChildFile ("one/two.bin"), b.getChildFile ("one/two.bin")));

    root.deleteRecursively();
}
} // namespace
