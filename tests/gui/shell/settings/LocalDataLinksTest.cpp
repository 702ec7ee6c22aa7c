/*
 * Runs export, import, deletion and the write-access check of localData on scratch folders where
 * the data folder, or something in it, is a symbolic link. The tests of a linked data folder build
 * the real one in dotfiles and a link in config, work through the link, then look at the files
 * behind it, the link itself and what lies around both. Other tests fix which names an export or
 * import leaves out, and the last one needs root to act as two users.
 */
#include "gui/shell/settings/DataFolderFiles.h"
#include "gui/shell/settings/LocalData.h"
#include "platform/DataFolder.h"
#include "tests/gui/shell/settings/LocalDataTestSupport.h"
#include "tests/gui/shell/settings/ZipBytes.h"
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace localDataTest;

namespace
{
// The text goes into the link as it is, so a relative one resolves from the folder that holds the
// link: "../dotfiles/Kestrune" stored in config leads to dotfiles beside config. A failed
// assertion leaves only this helper; the calling test runs on.
void link (const juce::String& pointsTo, const juce::File& link)
{
    ASSERT_EQ (::symlink (pointsTo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

// stat follows links, so this is the inode of the file at the end. 0 stands for a file that cannot
// be reached, which the caller rules out before it compares two results.
ino_t inodeOf (const juce::File& file)
{
    struct stat info;
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

juce::StringArray entryNames (const juce::File& package)
{
    juce::ZipFile zip (package);
    juce::StringArray names;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        names.add (zip.getEntry (i)->filename);

    names.sort (false);
    return names;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

// Sorted the way entryNames sorts, since the order of the content's keys need not be that of a
// StringArray and the lists are compared element by element.
juce::StringArray keysOf (const Content& content)
{
    juce::StringArray names;

    for (const auto& [name, bytes] : content)
        names.add (name);

    return sorted (names);
}
} // namespace

// A data folder kept elsewhere and linked into the application-data folder (dotfiles, a synced
// drive): the export holds its files, and the import refreshes them behind the link.
TEST (LocalDataLinks, ALinkedDataFolderIsExportedAndImportedBackBehindItsLink)
{
    const auto root = freshFolder ("linked");
    const auto appData = root.getChildFile ("config");
    ASSERT_TRUE (appData.createDirectory());
    const auto real = makeDataFolder (root.getChildFile ("dotfiles"));
    const auto folder = appData.getChildFile ("Kestrune");
    link ("../dotfiles/Kestrune", folder);

    const auto exported = contentOf (real);
    ASSERT_EQ (exported.size(), 4u);
    const auto package = root.getChildFile ("backup.zip");
    ASSERT_TRUE (localData::exportPackage (folder, package).wasOk());
    EXPECT_EQ (entryNames (package), keysOf (exported));

    // One file altered and one added after the export: the import has to put the old bytes back
    // and also drop added.txt, and the backup has to hold both changes.
    write (real.getChildFile ("presets/bank.bin"), noise (1000, 9));
    write (real.getChildFile ("added.txt"), juce::String ("added"));
    const auto changed = contentOf (real);
    const auto lockFile = platform::lockFileOf (real);
    // That the path exists would prove too little: a process that locked the old file would not
    // shut out one that opens a new file in its place. The inode tells the two apart.
    const auto lock = inodeOf (lockFile);
    ASSERT_NE (lock, 0u);

    ASSERT_EQ (localData::importPackage (package, folder), localData::ImportResult::imported);
    EXPECT_TRUE (folder.isSymbolicLink());
    EXPECT_EQ (folder.getNativeLinkedTarget(), "../dotfiles/Kestrune");
    EXPECT_EQ (contentOf (real), exported);
    EXPECT_EQ (contentOf (folder), exported);
    // The backup lies beside the link, in config, while nothing but a lock file joins the real
    // folder in dotfiles.
    EXPECT_EQ (contentOf (appData.getChildFile ("Kestrune.old")), changed);
    EXPECT_EQ (namesIn (appData), juce::StringArray ("Kestrune", "Kestrune.old"));
    EXPECT_EQ (namesIn (real.getParentDirectory()), juce::StringArray (".Kestrune.jobs.lock", "Kestrune"))
        << "no scratch folder left, only the lock file of the folder's exports and imports";
    EXPECT_EQ (inodeOf (lockFile), lock) << "the folder keeps its lock file";
}

TEST (LocalDataLinks, TheWriteAccessCheckFollowsALinkedDataFolder)
{
    const auto root = freshFolder ("access-linked");
    const auto appData = root.getChildFile ("config");
    ASSERT_TRUE (appData.createDirectory());
    ASSERT_TRUE (root.getChildFile ("dotfiles/Kestrune").createDirectory());
    const auto folder = appData.getChildFile ("Kestrune");
    link ("../dotfiles/Kestrune", folder);

    EXPECT_TRUE (localData::checkWriteAccess (folder));
    EXPECT_TRUE (folder.isSymbolicLink());
    EXPECT_EQ (namesIn (root.getChildFile ("dotfiles/Kestrune")), juce::StringArray()) << "the probe is gone";

    // A link to a folder not made yet: the folder is made where the link leads.
    const auto dangling = appData.getChildFile ("Other");
    link ("../dotfiles/Other", dangling);
    EXPECT_TRUE (localData::checkWriteAccess (dangling));
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_TRUE (root.getChildFile ("dotfiles/Other").isDirectory());
}

TEST (LocalDataLinks, DeletingALinkedDataFolderEmptiesWhatItLeadsToAndNoMore)
{
    const auto root = freshFolder ("delete-linked");
    const auto appData = root.getChildFile ("config");
    ASSERT_TRUE (appData.createDirectory());
    const auto real = makeDataFolder (root.getChildFile ("dotfiles"));
    const auto folder = appData.getChildFile ("Kestrune");
    link ("../dotfiles/Kestrune", folder);

    const auto outside = root.getChildFile ("outside");
    write (outside.getChildFile ("keep.txt"), juce::String ("keep"));
    // Two links that lead out of the data folder, one to a folder and one to a file. Deletion has
    // to remove the links themselves; following either would cost keep.txt.
    link (outside.getFullPathName(), real.getChildFile ("linked-folder"));
    link (outside.getChildFile ("keep.txt").getFullPathName(), real.getChildFile ("linked-file"));

    EXPECT_TRUE (localData::deleteContent (folder).wasOk());
    EXPECT_TRUE (folder.isSymbolicLink());
    EXPECT_EQ (namesIn (real), juce::StringArray (".lock")) << "everything but the folder's lock file";
    EXPECT_EQ (outside.getChildFile ("keep.txt").loadFileAsString(), "keep");
}

// Links inside the data folder are followed to what the user owns, as a user who links single
// files or folders in from elsewhere expects, but never out of what the user owns, into a loop,
// or round to the data folder itself.
TEST (LocalDataLinks, AnExportFollowsLinksInsideToWhatTheUserOwnsAndNothingElse)
{
    const auto root = freshFolder ("links-inside");
    const auto folder = makeDataFolder (root);
    const auto dotfiles = root.getChildFile ("dotfiles");
    write (dotfiles.getChildFile ("mine.conf"), juce::String ("mine"));
    write (dotfiles.getChildFile ("shared/a.txt"), juce::String ("a"));

    // Someone else's file: made so when the tests run as root, a system file otherwise.
    auto foreign = juce::File ("/etc/passwd");

    if (::geteuid() == 0)
    {
        foreign = root.getChildFile ("foreign.txt");
        write (foreign, juce::String ("foreign"));
        ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 65534, 65534), 0);
    }

    link (dotfiles.getChildFile ("mine.conf").getFullPathName(), folder.getChildFile ("linked.conf"));
    link ("../dotfiles/shared", folder.getChildFile ("shared"));
    // Followed blindly, "loop", "up" and "self" would lead round again and again, because each
    // ends at a folder that holds the link. "alias" would bring the files of presets in a second
    // time, and "gone" leads to nothing.
    link (".", dotfiles.getChildFile ("shared/loop"));
    link ("..", folder.getChildFile ("up"));
    link (".", folder.getChildFile ("self"));
    link ("presets", folder.getChildFile ("alias"));
    link ("nowhere", folder.getChildFile ("gone"));
    link (foreign.getFullPathName(), folder.getChildFile ("foreign"));
    // Opening a pipe for reading blocks until someone opens it for writing, so an export that took
    // it for a file would hang.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);

    // The four plain files and two more by way of links: linked.conf, and shared/a.txt under the
    // link's name. The files of presets appear once, under presets and not under alias.
    const juce::StringArray expected (
        { "KZV Vesk ZQ.conf", "global.conf", "linked.conf", "presets/bank.bin", "presets/empty.txt", "shared/a.txt" });
    EXPECT_EQ (keysOf (contentOf (folder)), sorted (expected));

    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (folder, package).wasOk());
    EXPECT_EQ (entryNames (package), sorted (expected));

    juce::ZipFile zip (package);
    const std::unique_ptr<juce::InputStream> linked (zip.createStreamForEntry (zip.getIndexOfFileName ("linked.conf")));
    ASSERT_NE (linked, nullptr);
    EXPECT_EQ (linked->readEntireStreamAsString(), "mine") << "the content behind the link";
}

// The lock file, the write-access probe and temporary files of interrupted writes (of this
// version and of earlier ones) are no user data.
TEST (LocalDataLinks, OurOwnFilesAreNeitherExportedNorImported)
{
    struct Case
    {
        const char* name;
        bool ours;
    };

    // What decides, by example: ".global.conf.tmp-0123abcd" has a leading dot and eight hex
    // digits; "notes.tmp-0123abcd" lacks the dot and ".notes.tmp-0123" four digits, so both are
    // the user's. After "_temp" hex digits must follow, and the stem must be that of a settings
    // file at the top level: "global_temp12ab7.conf" counts, "global_tempxyz.conf",
    // "other_temp1a.conf" and "presets/global_temp1.conf" do not.
    const Case cases[] = {
        { ".lock", true },
        { ".tmp", true },
        { ".global.conf.tmp-0123abcd", true },
        { "presets/.bank.xml.tmp-deadbeef", true },
        { "KZV Vesk ZQ_temp1a2b3c4d.conf", true },
        { ".global_tempffffffff.conf", true },
        { "global_temp5_2.conf", true },
        { "KZV Vesk ZQ_temp9(3).conf", true },
        { "global_temp12ab7.conf", true },
        { "global_temp.conf", false },
        { "global_tempxyz.conf", false },
        { "notes.tmp-0123abcd", false },
        { ".notes.tmp-0123", false },
        { ".lock.bak", false },
        { "presets/.lock", false },
        { "presets/global_temp1.conf", false },
        { "other_temp1a.conf", false },
        { "my.tmp", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dataFolderFiles::isLeftover (c.name), c.ours) << c.name;

    const auto root = freshFolder ("leftovers");
    const auto folder = makeDataFolder (root);
    juce::StringArray expected;

    for (const auto& [name, bytes] : contentOf (folder))
        expected.add (name);

    for (const auto& c : cases)
    {
        write (folder.getChildFile (c.name), juce::String ("x"));

        if (! c.ours)
            expected.add (c.name);
    }

    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (folder, package).wasOk());
    EXPECT_EQ (entryNames (package), sorted (expected));

    // A package that holds them (as an earlier version's export may) is imported without them.
    std::vector<zipBytes::Entry> entries { { "global.conf", "<Kestrune/>" } };

    for (const auto& c : cases)
        entries.push_back ({ c.name, "from the package" });

    const auto target = freshFolder ("leftovers-import").getChildFile ("Kestrune");
    ASSERT_EQ (localData::importPackage (zipBytes::write (root, "old.zip", entries), target),
               localData::ImportResult::imported);

    for (const auto& c : cases)
    {
        const auto file = target.getChildFile (c.name);
        // The text is compared as well as the name, because the import may put a lock file of its
        // own in the folder.
        EXPECT_EQ (file.existsAsFile() && file.loadFileAsString() == "from the package", ! c.ours) << c.name;
    }
}

// Another user plants a link to the user's own file in a shared folder, under the name the user
// then exports to: the export is refused, saying why, and the user's file stays as it was.
TEST (LocalDataLinks, AnExportNeverWritesThroughAnotherUsersLinkInASharedFolder)
{
    if (! kzvtest::canActAsOtherUsers())
        GTEST_SKIP() << "acting as two users needs root (setresuid in a child process, as runuser does)";

    const kzvtest::SharedScratch machine;
    const auto home = machine.makeFolder ("victim", kzvtest::victimUser, 0700);
    // Anyone may create files here, but the sticky bit keeps ordinary users from removing or
    // renaming what others own, as in the system's /tmp.
    const auto shared = machine.makeFolder ("tmp", 0, 01777);
    ASSERT_NE (home, juce::File());
    ASSERT_NE (shared, juce::File());

    const auto folder = home.getChildFile ("Kestrune");
    const auto notes = home.getChildFile ("notes.txt");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("global.conf").replaceWithText ("<Kestrune/>"));
    ASSERT_TRUE (notes.replaceWithText ("the victim's notes"));

    // Root made these files. The victim has to own them, the notes too: a write through the link
    // would then succeed, and only the refusal keeps the notes whole.
    for (const auto& item : { folder, folder.getChildFile ("global.conf"), notes })
        ASSERT_EQ (::chown (item.getFullPathName().toRawUTF8(), kzvtest::victimUser, kzvtest::victimUser), 0);

    const auto planted = shared.getChildFile ("kzv-export.zip");
    link (notes.getFullPathName(), planted);
    // lchown changes the link itself; chown would follow it and give the victim's notes away.
    ASSERT_EQ (::lchown (planted.getFullPathName().toRawUTF8(), kzvtest::otherUser, kzvtest::otherUser), 0);

    // 2 keeps a failure for some other reason from passing as the refusal: only 1 means an error
    // that names another user.
    const int outcome = kzvtest::runAsUser (kzvtest::victimUser, [&] {
        const auto result = localData::exportPackage (folder, planted);
        return result.wasOk() ? 0 : result.getErrorMessage().contains ("another user") ? 1 : 2;
    });

    EXPECT_EQ (outcome, 1) << "refused, saying why";
    EXPECT_EQ (notes.loadFileAsString(), "the victim's notes");
    EXPECT_TRUE (planted.isSymbolicLink());
}
