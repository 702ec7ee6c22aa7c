/*
 * Drives the settings overlay's export, import and delete of the local data folder through fake
 * file choosers and message boxes, and checks the localData helpers directly. The fixture prepares
 * a folder with known files, a test answers the chooser or the questions, and the outcome is read
 * from the last box title and from what lies on disk. Most import tests take a snapshot of the
 * folder first and compare it afterwards, since a refused package must leave the folder as it was,
 * with no "Kestrune.temp" or "Kestrune.old" beside it.
 */
#include "gui/shell/LocalData.h"
#include "tests/gui/shell/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
using shellTest::dataFolder;
using shellTest::EditorFixture;
using shellTest::makeSettingsOverlay;

constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;

// Every file under a folder (links skipped) with its bytes, by relative path.
std::map<juce::String, juce::MemoryBlock> contentOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> content;

    for (const auto& file : localData::listFiles (folder))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // Keyed by relative path, so two snapshots of different folders are equal exactly when the
        // same paths hold the same bytes, whatever order the files were listed in.
        content[file.getRelativePathFrom (folder)] = bytes;
    }

    return content;
}

// A package built entry by entry: (stored name, text); a text starting with "->" makes a link
// entry to the rest.
juce::File makePackage (const juce::File& where, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // A fresh folder for each package, so several packages made in one test do not share source
    // files.
    const auto sources = where.getNonexistentChildFile ("sources", "");
    sources.createDirectory();
    juce::ZipFile::Builder builder;
    int n = 0;

    for (const auto& [name, text] : entries)
    {
        // Sources are named 0, 1, 2 and so on, apart from their stored names. That way a package
        // can hold a name such as "../x" without a file ever being made at that path.
        const auto source = sources.getChildFile (juce::String (n++));
        const juce::String content (text);

        // The link is created at the source's own path and points to the text after the arrow.
        if (content.startsWith ("->"))
            EXPECT_TRUE (juce::File (content.substring (2)).createSymbolicLink (source, true));
        else
            EXPECT_TRUE (source.replaceWithText (content));

        // Level 0 stores the bytes without compression. The builder reads the sources only when
        // the package is written, so they must stay in place until then.
        builder.addFile (source, 0, name);
    }

    // FileOutputStream appends to a file that already exists, so the package needs an unused name.
    const auto package = where.getNonexistentChildFile ("package", ".zip");
    juce::FileOutputStream out (package);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return package;
}

struct LocalDataFixture : ::testing::Test
{
    LocalDataFixture()
    {
        // Tests that share a process start from the same folders.
        for (const auto* sibling : { "Kestrune.old", "Kestrune.temp", "work", "x" })
            dataFolder().getSiblingFile (sibling).deleteRecursively();

        for (const auto* item : { "linked", "added.txt" })
            dataFolder().getChildFile (item).deleteRecursively();

        // Made after the leftovers are gone, so the overlay never sees the folders of an earlier
        // test.
        overlay = makeSettingsOverlay (fixture, vst3);
        work = dataFolder().getParentDirectory().getChildFile ("work");
        work.createDirectory();
        // create() also makes the missing "presets" folder.
        dataFolder().getChildFile ("presets/user.xml").create();
        dataFolder().getChildFile ("presets/user.xml").replaceWithText ("<presets/>");
    }

    kzvtest::FakeMessageBoxes& boxes() { return *fixture.fakes().messageBoxes; }
    kzvtest::FakeFileChoosers& choosers() { return *fixture.fakes().fileChoosers; }

    // Gives an empty title when no box was shown, so a comparison fails plainly instead of reading
    // the back of an empty list.
    juce::String lastBoxTitle() { return boxes().shown.empty() ? juce::String() : boxes().shown.back().box.title; }

    // Starts an import and answers its chooser with the package; the callers read the result as
    // soon as this returns. A failed ASSERT leaves only this helper, not the test that called it.
    void importPackage (const juce::File& package)
    {
        overlay->importLocalData();
        ASSERT_EQ (choosers().open.size(), 1u);
        EXPECT_EQ (choosers().shown.back().request.title, "Select local data package to be imported");
        EXPECT_EQ (choosers().shown.back().request.patterns, "*.zip");
        choosers().choose (package);
    }

    // The counterpart of importPackage() for exports. It needs the chooser to open, so it does not
    // suit a case where the export is turned down beforehand.
    void exportTo (const juce::File& target)
    {
        overlay->exportLocalData();
        ASSERT_EQ (choosers().open.size(), 1u);
        EXPECT_EQ (choosers().shown.back().request.title, "File to be exported");
        EXPECT_TRUE (choosers().shown.back().warnAboutOverwriting);
        choosers().choose (target);
    }

    EditorFixture fixture;
    // Declared after the fixture, so the overlay is destroyed before the processor and the fakes
    // it works with.
    std::unique_ptr<SettingsOverlay> overlay;
    juce::File work;
};

TEST_F (LocalDataFixture, ExportThenImportGivesTheSameFilesAndKeepsTheOldOnesInKestruneOld)
{
    const auto package = work.getChildFile ("backup.zip");
    // Taken before the export, as this is the state that the import has to bring back.
    const auto exported = contentOf (dataFolder());
    ASSERT_TRUE (exported.count ("global.conf"));

    exportTo (package);
    EXPECT_EQ (lastBoxTitle(), "Local data export complete");

    juce::ZipFile zip (package);
    // One entry per file means that folders get no entries of their own.
    EXPECT_EQ (zip.getNumEntries(), (int) exported.size());
    EXPECT_NE (zip.getEntry ("presets/user.xml"), nullptr);

    // Changes after the export: one file changed, one added.
    dataFolder().getChildFile ("presets/user.xml").replaceWithText ("<changed/>");
    dataFolder().getChildFile ("added.txt").replaceWithText ("new");
    const auto before = contentOf (dataFolder());

    importPackage (package);
    EXPECT_EQ (lastBoxTitle(), "Local data import complete");
    // Equality also shows that "added.txt" is gone: an import replaces the folder as a whole and
    // does not merge into it.
    EXPECT_EQ (contentOf (dataFolder()), exported);
    // The old folder holds the state just before the import, with "<changed/>" and "added.txt",
    // not the state at the time of the export.
    EXPECT_EQ (contentOf (dataFolder().getSiblingFile ("Kestrune.old")), before);
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
}

TEST_F (LocalDataFixture, PackagesWithoutATopLevelGlobalConfAreInvalidAndChangeNothing)
{
    const auto before = contentOf (dataFolder());
    const auto text = work.getChildFile ("notes.zip");
    text.replaceWithText ("just text");

    // Three ways to be invalid: global.conf only in a subfolder, a zip without entries, and a file
    // that is no zip at all.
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
    // create() makes the scratch folder along with the file. If that folder were reused as it is,
    // its global.conf would make the empty package look valid.
    ASSERT_TRUE (temp.getChildFile ("global.conf").create());
    const auto empty = makePackage (work, {});

    importPackage (empty);
    EXPECT_EQ (lastBoxTitle(), "Invalid local data package") << "the stale global.conf is no part of the package";
    EXPECT_FALSE (temp.exists());

    const auto outside = work.getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("keep.txt").create());
    // Puts a link to "outside" where the scratch folder belongs. Clearing the scratch folder has
    // to remove the link itself; following it would delete "keep.txt".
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

    // Each package also has a good global.conf, so it is the second entry alone that gets it
    // refused. The text behind toRawUTF8() lives until the end of the full expression, which is
    // long enough for makePackage() to use it.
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
        // Unpacked into the data folder or into a folder beside it, "../x" would land here.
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

    for (const char* badName : { "ab\xffd.txt", "ab\xc0\xafd.txt", "abc\xe2\x82", "a\xed\xa0\x80.txt" })
    {
        const std::string replacement (badName);
        // The placeholder is as long as the bad name, so every length and offset in the zip stays
        // right after the bytes are swapped. The package is thus sound apart from the name.
        const std::string placeholder (replacement.size(), 'q');
        const auto package = makePackage (work, { { "global.conf", "<Kestrune/>" }, { placeholder.c_str(), "x" } });

        juce::MemoryBlock bytes;
        ASSERT_TRUE (package.loadFileAsData (bytes));
        auto* data = static_cast<char*> (bytes.getData());
        int patched = 0;

        // The bound keeps the whole comparison inside the block; a block shorter than the name is
        // not searched at all.
        for (size_t i = 0; i + placeholder.size() <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, placeholder.data(), placeholder.size()) == 0)
                std::memcpy (data + i, replacement.data(), replacement.size()), ++patched;

        // A zip stores each name twice. Another count would mean that the placeholder also matched
        // other bytes, or that one copy kept its old name.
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

    // The cases are an element left open, a stray processing instruction, a wrong root tag, and a
    // sound global.conf beside a product file with a missing quote. The last one shows that
    // global.conf is not the only file that is read.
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

    // The same two file names with sound content are accepted, so the refusals above came from the
    // content and not from the names.
    importPackage (makePackage (work, { { "global.conf", "<Kestrune/>" }, { "KZV Vesk ZQ.conf", "<Kestrune/>" } }));
    EXPECT_EQ (lastBoxTitle(), "Local data import complete");
}

TEST_F (LocalDataFixture, APackageAboveTheLimitsIsRefused)
{
    juce::ZipFile::Builder builder;
    const auto source = work.getChildFile ("entry");
    source.replaceWithText ("x");

    // The loop includes its bound and so adds maximumEntries + 1 files; global.conf then brings
    // the total to maximumEntries + 2.
    for (int i = 0; i <= localData::maximumEntries; ++i)
        builder.addFile (source, 0, "e" + juce::String (i));

    builder.addFile (source, 0, "global.conf");
    const auto package = work.getChildFile ("many.zip");
    {
        // The block closes the stream, so the package is completely on disk before it is imported.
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

    // The last byte touched is i + 27, hence the 28 in the bound.
    for (size_t i = 0; i + 28 < bytes.getSize(); ++i)
    {
        // These four bytes open a central directory record, whose uncompressed size is a 32-bit
        // little-endian field at offset 24.
        if (data[i] == 'P' && data[i + 1] == 'K' && data[i + 2] == 1 && data[i + 3] == 2)
        {
            // One byte above the limit: 268435456 + 1 = 268435457. The real content is only a few
            // bytes long, so the declared size alone causes the refusal.
            const juce::uint32 declared = (juce::uint32) localData::maximumPackageBytes + 1;
            std::memcpy (data + i + 24, &declared, 4);
            patched = true;
        }
    }

    ASSERT_TRUE (patched);
    ASSERT_TRUE (bomb.replaceWithData (bytes.getData(), bytes.getSize()));
    {
        // The block ends the reader's use of the package before the import opens the same file.
        juce::ZipFile zip (bomb);
        EXPECT_EQ (localData::checkPackage (zip).getErrorMessage(), "package too large") << "refused before unpacking";
    }

    importPackage (bomb);
    EXPECT_EQ (lastBoxTitle(), "Opening file failed");
    EXPECT_EQ (contentOf (dataFolder()), before);
}

TEST_F (LocalDataFixture, AnImportThatCannotBackUpTheFolderLeavesItUntouchedAndSaysSo)
{
    const auto package = work.getChildFile ("backup.zip");
    exportTo (package);
    // A file that is not in the package: if the import had replaced the folder, it would be
    // missing from the comparison below.
    dataFolder().getChildFile ("added.txt").replaceWithText ("new");
    const auto before = contentOf (dataFolder());

    // "Kestrune.old" cannot be a folder: a file holds its place.
    ASSERT_TRUE (dataFolder().getSiblingFile ("Kestrune.old").replaceWithText ("in the way"));

    importPackage (package);
    EXPECT_EQ (lastBoxTitle(), "Local data import failed");
    EXPECT_EQ (boxes().shown.back().box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (contentOf (dataFolder()), before);

    // Looks at every box and not just the last, so a success message followed by a failure would
    // be caught too.
    for (const auto& shown : boxes().shown)
        EXPECT_NE (shown.box.title, "Local data import complete");
}

TEST_F (LocalDataFixture, AFailedExportSaysSoAndLeavesNoFile)
{
    const auto target = work.getChildFile ("missing-folder/backup.zip");
    exportTo (target);
    EXPECT_EQ (lastBoxTitle(), "Local data export failed");
    EXPECT_FALSE (target.exists());

    // An existing file is replaced only by a complete package.
    const auto existing = work.getChildFile ("existing.zip");
    existing.replaceWithText ("old");
    exportTo (existing);
    EXPECT_EQ (lastBoxTitle(), "Local data export complete");
    // The three bytes of old text are gone: the file now opens as a zip with one entry per file in
    // the folder.
    EXPECT_EQ (juce::ZipFile (existing).getNumEntries(), (int) contentOf (dataFolder()).size());
}

TEST_F (LocalDataFixture, ExportWithoutGlobalConfSaysThereIsNoLocalData)
{
    dataFolder().getChildFile ("global.conf").deleteFile();
    // Called directly, since exportTo() expects a chooser and none may open here.
    overlay->exportLocalData();
    EXPECT_TRUE (choosers().shown.empty());
    EXPECT_EQ (lastBoxTitle(), "Can't find local data");
    EXPECT_EQ (boxes().shown.back().box.message, "Error: Invalid local data structure.");
}

TEST_F (LocalDataFixture, ALinkedOutsideFolderSurvivesDeleteAndExport)
{
    const auto outside = work.getChildFile ("outside");
    outside.getChildFile ("keep.txt").create();
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    // The link "linked" sits inside the data folder and points to the folder outside it.
    ASSERT_TRUE (outside.createSymbolicLink (dataFolder().getChildFile ("linked"), true));

    const auto package = work.getChildFile ("backup.zip");
    exportTo (package);
    juce::ZipFile zip (package);

    for (int i = 0; i < zip.getNumEntries(); ++i)
        EXPECT_FALSE (zip.getEntry (i)->filename.startsWith ("linked")) << zip.getEntry (i)->filename;

    // Answers the boxes left over from the export until none is open, so that the answers below go
    // to the questions about deleting.
    while (boxes().answer())
        continue;

    overlay->deleteLocalData();
    // Deleting asks twice; the second question opens only after a yes to the first.
    boxes().answer (true);
    boxes().answer (true);

    EXPECT_FALSE (dataFolder().exists());
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "keep");
}

TEST_F (LocalDataFixture, CancellingEitherQuestionDeletesNothing)
{
    const auto before = contentOf (dataFolder());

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
    // A cancelled question must end the operation, or the next deleteLocalData() would be ignored
    // as a second one running at the same time.
    EXPECT_FALSE (overlay->isLocalDataBusy());

    overlay->deleteLocalData();
    boxes().answer (true);
    boxes().answer (true);
    EXPECT_FALSE (dataFolder().exists());
    EXPECT_EQ (lastBoxTitle(), "Local data deleted");
    EXPECT_EQ (boxes().shown.back().box.associatedComponent, nullptr);

    // The next overlay's write-access check makes the folder again.
    auto next = makeSettingsOverlay (fixture, vst3);
    EXPECT_TRUE (dataFolder().isDirectory());
    EXPECT_FALSE (dataFolder().getChildFile (".tmp").exists());
}

TEST_F (LocalDataFixture, OneOperationAtATimeAndAnswersToAGoneOverlayDoNothing)
{
    // The export's chooser stays open and keeps the overlay busy, so the two calls after it show
    // neither a chooser nor a box.
    overlay->exportLocalData();
    overlay->importLocalData();
    overlay->deleteLocalData();
    EXPECT_EQ (choosers().shown.size(), 1u);
    EXPECT_TRUE (boxes().shown.empty());

    // The chooser outlives the overlay, and its late answer must not reach the destroyed object.
    overlay.reset();
    choosers().choose (work.getChildFile ("late.zip"));
    EXPECT_FALSE (work.getChildFile ("late.zip").exists());
    EXPECT_TRUE (boxes().shown.empty());
}

TEST_F (LocalDataFixture, TheFolderButtonShowsAnExistingFolderOnly)
{
    overlay->showLocalDataFolder();
    ASSERT_EQ (fixture.fakes().files->openedFolders.size(), 1u);
    EXPECT_EQ (fixture.fakes().files->openedFolders[0], dataFolder());

    localData::deleteFolder (dataFolder());
    // With the folder gone the count stays at 1, and the button does not create the folder either.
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
    // The probe's own path is now a link to "target.txt"; a check that wrote through it would
    // change the target's text.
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
    // The length is given explicitly because the data begins with a zero byte, at which a text
    // function would stop.
    a.getChildFile ("one/two.bin").replaceWithData ("\0\1\2\3", 4);
    b.getChildFile ("keep.txt").create();

    EXPECT_TRUE (localData::copyFilesVerified (a, b));
    EXPECT_TRUE (localData::sameContent (a.getChildFile ("one/two.bin"), b.getChildFile ("one/two.bin")));
    EXPECT_TRUE (b.getChildFile ("keep.txt").exists()) << "others stay";

    // Same size, and only the last byte differs, so comparing sizes or the first bytes would not
    // be enough.
    b.getChildFile ("one/two.bin").replaceWithData ("\0\1\2\4", 4);
    EXPECT_FALSE (localData::sameContent (a.getChildFile ("one/two.bin"), b.getChildFile ("one/two.bin")));

    root.deleteRecursively();
}
} // namespace
