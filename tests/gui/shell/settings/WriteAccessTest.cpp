#include "gui/shell/settings/LocalData.h"
#include "tests/gui/shell/settings/LocalDataTestSupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

using namespace localDataTest;

namespace
{
void setPermissions (const juce::File& item, mode_t mode)
{
    ASSERT_EQ (::chmod (item.getFullPathName().toRawUTF8(), mode), 0) << item.getFullPathName();
}

// Lets the test home remove what a test left read-only.
void makeRemovable (const juce::File& folder)
{
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    for (const auto& item :
         folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! item.isSymbolicLink() && item.isDirectory())
            makeRemovable (item);
}
} // namespace

TEST (WriteAccess, GrantingItAddsWriteForTheOwnerOnlyAndOnlyOnWhatTheUserOwns)
{
    const auto root = freshFolder ("grant");
    const auto folder = root.getChildFile ("Kestrune");

    struct Case
    {
        const char* path; // relative to the folder; empty: the folder itself
        bool isFolder;
        mode_t before, after;
    };

    const Case cases[] = {
        { "presets/user.xml", false, 0444, 0644 },
        { "presets", true, 0500, 0700 },
        { "global.conf", false, 0444, 0644 },
        { "private.conf", false, 0400, 0600 },
        { "shared.conf", false, 0044, 0244 },
        { "writable.conf", false, 0640, 0640 },
        { "kept", true, 02555, 02755 },
        { "", true, 0555, 0755 },
    };

    for (const auto& c : cases)
    {
        const auto item = c.path[0] == 0 ? folder : folder.getChildFile (c.path);
        ASSERT_TRUE (c.isFolder ? item.createDirectory()
                                : (item.getParentDirectory().createDirectory(), item.create()));
    }

    // A file outside, reached through a link, and, where the tests may give it away, a file
    // someone else owns: neither is touched.
    const auto outside = root.getChildFile ("outside.conf");
    ASSERT_TRUE (outside.create());
    setPermissions (outside, 0444);
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(),
                          folder.getChildFile ("linked.conf").getFullPathName().toRawUTF8()),
               0);
    const auto foreign = folder.getChildFile ("foreign.conf");
    ASSERT_TRUE (foreign.create());
    setPermissions (foreign, 0444);
    const uid_t someoneElse = ::geteuid() == 65534 ? 1 : 65534;
    const bool canGiveAway = ::chown (foreign.getFullPathName().toRawUTF8(), someoneElse, (gid_t) -1) == 0;

    // Files before the folders that hold them, which then may lose write access.
    for (const auto& c : cases)
        setPermissions (c.path[0] == 0 ? folder : folder.getChildFile (c.path), c.before);

    localData::grantOwnerWrite (folder);

    for (const auto& c : cases)
        EXPECT_EQ (permissionsOf (c.path[0] == 0 ? folder : folder.getChildFile (c.path)), c.after)
            << (c.path[0] == 0 ? "the folder" : c.path);

    EXPECT_EQ (permissionsOf (outside), mode_t (0444)) << "not through a link";

    if (canGiveAway)
        EXPECT_EQ (permissionsOf (foreign), mode_t (0444)) << "someone else's";
    else
        std::cout << "[ SKIPPED  ] a file owned by someone else: only root may give a file away\n";

    makeRemovable (root);
}

TEST (WriteAccess, TheCheckNeverWidensPermissions)
{
    const auto root = freshFolder ("check");
    const auto folder = root.getChildFile ("Kestrune");
    const auto file = folder.getChildFile ("global.conf");
    ASSERT_TRUE (file.create());
    setPermissions (file, 0444);
    setPermissions (folder, 0555);

    EXPECT_TRUE (localData::checkWriteAccess (folder));
    EXPECT_FALSE (folder.getChildFile (".tmp").exists());

    // Only a user without write access is given it, and only as the owner: root writes anyway.
    EXPECT_EQ (permissionsOf (folder), mode_t (::geteuid() == 0 ? 0555 : 0755));
    EXPECT_EQ (permissionsOf (file), mode_t (::geteuid() == 0 ? 0444 : 0644));

    makeRemovable (root);
}

// The folder holds the user's settings and its lock: the check makes it, and any folder on the
// way to it, for the user alone, whatever the umask would give.
TEST (WriteAccess, AFolderTheCheckMakesIsTheUsersAlone)
{
    for (const mode_t mask : { 0, 022, 027 })
    {
        const auto root = freshFolder ("umask");
        const auto folder = root.getChildFile ("config/Kestrune");

        const auto previous = ::umask (mask);
        const bool made = localData::checkWriteAccess (folder);
        ::umask (previous);

        EXPECT_TRUE (made);
        EXPECT_EQ (permissionsOf (folder), mode_t (0700)) << std::oct << mask;
        EXPECT_EQ (permissionsOf (folder.getParentDirectory()), mode_t (0700)) << std::oct << mask;
    }
}

// A folder the user may not write to (someone else's) can still be backed up: no lock file can
// be made there, and no writer of ours can change its files either.
TEST (WriteAccess, AFolderNoOneMayWriteToIsExportedAsItIs)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes to every folder";

    const auto root = freshFolder ("read-only");
    const auto folder = makeDataFolder (root);
    setPermissions (folder, 0555);

    const auto package = root.getChildFile ("backup.zip");
    EXPECT_TRUE (localData::exportPackage (folder, package).wasOk());
    EXPECT_EQ (juce::ZipFile (package).getNumEntries(), (int) contentOf (folder).size());
    EXPECT_FALSE (folder.getChildFile (".lock").exists());

    const auto deleted = localData::deleteContent (folder);
    EXPECT_EQ (deleted.getErrorMessage(),
               "The local data folder " + folder.getFullPathName() + " cannot be written. Nothing has been deleted.");
    EXPECT_EQ (contentOf (folder).size(), 4u);

    makeRemovable (root);
}

// An import neither shows the user's data to more people than before nor leaves read-only
// leftovers that would block the next one.
TEST (WriteAccess, AnImportKeepsThePermissionsOfTheFolderAndItsFiles)
{
    const auto root = freshFolder ("import-permissions");
    const auto folder = makeDataFolder (root, 1);
    const auto package = root.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (makeDataFolder (freshFolder ("other"), 2), package).wasOk());

    struct Case
    {
        const char* path; // relative to the folder; empty: the folder itself
        mode_t mode, inBackup;
    };

    const Case cases[] = {
        { "presets/bank.bin", 0444, 0444 },
        { "presets", 0550, 0750 },
        { "KZV Vesk ZQ.conf", 0600, 0600 },
        { "", 0700, 0700 },
    };

    const auto itemOf = [] (const juce::File& base, const char* path) {
        return path[0] == 0 ? base : base.getChildFile (path);
    };

    for (const auto& c : cases)
        setPermissions (itemOf (folder, c.path), c.mode);

    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ (localData::importPackage (package, folder), localData::ImportResult::imported) << round;

        for (const auto& c : cases)
        {
            EXPECT_EQ (permissionsOf (itemOf (folder, c.path)), c.mode) << c.path << " " << round;

            if (round == 0)
            {
                EXPECT_EQ (permissionsOf (itemOf (root.getChildFile ("Kestrune.old"), c.path)), c.inBackup) << c.path;
            }
        }

        EXPECT_EQ (namesIn (root), juce::StringArray (".Kestrune.jobs.lock", "Kestrune", "Kestrune.old", "package.zip"))
            << round;
    }

    makeRemovable (root);
}
