#include "params/settings/LeftoverFiles.h"
#include "params/settings/XmlFiles.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataFolder.h"

#include "tests/params/PresetTestSupport.h"
#include "tests/params/settings/FileTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace
{
const juce::StringArray ourFiles { "KZV Vesk ZQ.conf", "global.conf" };

struct Name
{
    const char* name;
    bool removed;
};

// Our writers' temporary names go; everything else stays, however like them it looks.
const Name names[] = {
    { ".KZV Vesk ZQ.conf.tmp-0123abcd", true },
    { ".global.conf.tmp-ffffffff", true },
    { "KZV Vesk ZQ_temp1a2b3c4d.conf", true }, // earlier versions' writer
    { "KZV Vesk ZQ_temp7f.conf", true },       // its digits are not padded
    { "global_temp9abcdef02.conf", true },     // a name taken: a number follows
    { "global_temp12345_2.conf", true },       // after "_" when the digits end in one
    { ".lock", false },                        // never
    { "KZV Vesk ZQ.conf", false },
    { "global.conf", false },
    { "KZV Vesk ZQ.conf.damaged", false },
    { ".KZV Vesk ZQ.conf.tmp-0123abc", false },   // seven digits
    { ".KZV Vesk ZQ.conf.tmp-0123ABCD", false },  // capitals: not ours
    { ".KZV Vesk ZQ.conf.tmp-0123abcde", false }, // nine
    { ".other.conf.tmp-0123abcd", false },        // not one of our files
    { "KZV Vesk ZQ.conf.tmp-0123abcd", false },   // not hidden
    { "other_temp1a2b.conf", false },
    { "global_temp.conf", false },
    { "global_tempxyz.conf", false },
    { "global_temp1a2b.txt", false },
    { "KZV Vesk ZQ_help.json", false },
};
} // namespace

TEST (LeftoverFiles, OnlyOurWritersTemporaryNamesAreRemoved)
{
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();

    for (const auto& n : names)
    {
        EXPECT_EQ (isLeftoverNameOf (n.name, ourFiles[0]) || isLeftoverNameOf (n.name, ourFiles[1]), n.removed)
            << n.name;
        ASSERT_TRUE (folder.getChildFile (n.name).replaceWithText ("content"));
    }

    // A writer's temporary name says so too.
    platform::AtomicFileWriter writer (folder.getChildFile ("global.conf"));
    EXPECT_TRUE (isLeftoverNameOf (writer.getTemporaryFile().getFileName(), "global.conf"));
    writer.getStream().writeText ("x", false, false, nullptr);
    ASSERT_TRUE (writer.commit().wasOk());

    int expectedRemoved = 0;

    for (const auto& n : names)
        expectedRemoved += n.removed ? 1 : 0;

    EXPECT_EQ (removeLeftoverTemporaryFiles (folder, ourFiles, 1000), expectedRemoved);

    for (const auto& n : names)
        EXPECT_EQ (folder.getChildFile (n.name).exists(), ! n.removed) << n.name;
}

// Not through links, not into folders: only plain files directly in the data folder, and the
// temporary files beside a linked file's target.
TEST (LeftoverFiles, OnlyPlainFilesGoAndALinkedFilesTargetFolderIsLookedAt)
{
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();
    const auto elsewhere = kzvtest::scratchFolder().getNonexistentChildFile ("elsewhere", {});
    elsewhere.createDirectory();

    // A folder and a link with temporary names, and a file inside that folder.
    const auto inTheWay = folder.getChildFile (".global.conf.tmp-00000001");
    inTheWay.createDirectory();
    ASSERT_TRUE (inTheWay.getChildFile (".global.conf.tmp-00000002").replaceWithText ("inside"));
    const auto precious = elsewhere.getChildFile ("precious");
    ASSERT_TRUE (precious.replaceWithText ("keep"));
    ASSERT_TRUE (precious.createSymbolicLink (folder.getChildFile (".global.conf.tmp-00000003"), true));

    // The settings file is a link; its writer's leftovers lie beside the target.
    const auto target = elsewhere.getChildFile ("zq.xml");
    ASSERT_TRUE (target.replaceWithText ("<Kestrune/>"));
    ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile ("KZV Vesk ZQ.conf"), true));
    ASSERT_TRUE (elsewhere.getChildFile (".zq.xml.tmp-89abcdef").replaceWithText ("left"));
    ASSERT_TRUE (elsewhere.getChildFile (".other.xml.tmp-89abcdef").replaceWithText ("not ours"));

    EXPECT_EQ (removeLeftoverTemporaryFiles (folder, ourFiles, 1000), 1);

    EXPECT_TRUE (inTheWay.isDirectory());
    EXPECT_TRUE (inTheWay.getChildFile (".global.conf.tmp-00000002").existsAsFile());
    EXPECT_TRUE (folder.getChildFile (".global.conf.tmp-00000003").isSymbolicLink());
    EXPECT_EQ (precious.loadFileAsString(), "keep");
    EXPECT_FALSE (elsewhere.getChildFile (".zq.xml.tmp-89abcdef").exists());
    EXPECT_TRUE (elsewhere.getChildFile (".other.xml.tmp-89abcdef").exists());
    EXPECT_EQ (target.loadFileAsString(), "<Kestrune/>");
}

// A writer at work holds the folder's lock: its temporary file is not taken from under it.
TEST (LeftoverFiles, NothingGoesWhileAWriterHoldsTheFolder)
{
    const auto folder = presetTest::freshMakerFolder();
    folder.createDirectory();
    const auto leftover = folder.getChildFile (".global.conf.tmp-0000abcd");
    ASSERT_TRUE (leftover.replaceWithText ("being written"));

    int toParent[2];
    ASSERT_EQ (::pipe (toParent), 0);

    fileTest::ChildProcess writer ([&] {
        const auto lock = lockFolderOf (folder.getChildFile ("global.conf"));
        const char held = lock.isLocked() ? 'y' : 'n';
        [[maybe_unused]] const auto sent = ::write (toParent[1], &held, 1);
        ::pause();
        return 0;
    });

    writer.release();
    char held = 0;
    ASSERT_EQ (::read (toParent[0], &held, 1), 1);
    ASSERT_EQ (held, 'y');

    EXPECT_EQ (removeLeftoverTemporaryFiles (folder, ourFiles, 50), 0);
    EXPECT_TRUE (leftover.existsAsFile());

    writer.kill();
    writer.wait();
    ::close (toParent[0]);
    ::close (toParent[1]);

    EXPECT_EQ (removeLeftoverTemporaryFiles (folder, ourFiles, 1000), 1);
    EXPECT_FALSE (leftover.exists());
}
