#include "params/settings/DeferredWrites.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/ProcessSettings.h"

#include "tests/params/StateTestSupport.h"
#include "tests/params/settings/FileTestSupport.h"
#include "tests/support/FileSystemSettings.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace presetTest;
using namespace stateTest;

// The user's files when the world is against them: a full disk, another writer that keeps the
// folder, a folder or file that is a link, the user's own permissions.
namespace
{
juce::File globalFile()
{
    return juce::File (makeAppDataPath ("global.conf"));
}

juce::String preferenceInFile (const juce::String& id)
{
    const auto root = readXmlFile (globalFile()).root;
    const auto* element = root != nullptr ? findChildElement (*root, id) : nullptr;
    return element != nullptr ? element->getAllSubText() : "<missing>";
}

// What the data folder holds now, every file's bytes included.
struct FolderContent
{
    FolderContent() : names (kzvtest::namesIn (platform::makerDataFolder()))
    {
        for (const auto& child : platform::makerDataFolder().findChildFiles (juce::File::findFiles, false, "*",
                                                                             juce::File::FollowSymlinks::no))
            bytes.set (child.getFileName(), fileTest::bytesOf (child).toBase64Encoding());
    }

    bool operator== (const FolderContent& other) const { return names == other.names && bytes == other.bytes; }

    juce::String names;
    juce::StringPairArray bytes;
};

// A settings file of a good size (a long setting and a user preset) and a "global.conf"
// holding an element of another program of the maker as large, both written by the code.
void writeLargeFiles (StateController& controller, GlobalParamList& preferences)
{
    const auto long_ = juce::String::repeatedString ("x", 60000);
    ASSERT_TRUE (controller.setSetting ("large", "value", long_));
    ASSERT_TRUE (controller.storeUserPreset (25, "Kept"));

    preferences.setFileName ("global.conf");
    auto root = readXmlFile (globalFile()).root;
    ASSERT_NE (root, nullptr);
    root->createNewChildElement ("otherProgram")->addTextElement (long_);
    ASSERT_TRUE (writeXmlFile (*root, globalFile()));
}

struct FreshDataFolder
{
    FreshDataFolder() { freshMakerFolder(); }
};

// A fresh data folder holding large files, and the writers of its files.
struct LargeFiles : FreshDataFolder
{
    LargeFiles() { writeLargeFiles (*controller, preferences); }

    ProcessSettings process;
    std::unique_ptr<StateController> controller = makeController (ManualClock(), process);
    GlobalParamList preferences;
};

struct Operation
{
    const char* name;
    std::function<bool (StateController&, GlobalParamList&)> run;
    bool replacesADamagedFile = true; // false: refused while the file is damaged
};

const Operation operations[] = {
    { "a setting", [] (StateController& c, GlobalParamList&) { return c.setSetting ("refreshRate", "fps", "60"); } },
    { "the ruler defaults", [] (StateController& c, GlobalParamList&) { return c.storeRulerSettings(); } },
    { "a new user preset", [] (StateController& c, GlobalParamList&) { return c.storeUserPreset (26, "New"); } },
    { "the default preset", [] (StateController& c, GlobalParamList&) { return c.overwriteDefaultPreset(); } },
    { "a preset deleted",
      [] (StateController& c, GlobalParamList&) {
          c.selectPreset (25);
          return c.deleteCurrentUserPreset();
      },
      false },
    { "the preferences",
      [] (StateController&, GlobalParamList& p) {
          p.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
          return p.saveAndStamp();
      } },
};
} // namespace

// The disk fills while a file is rewritten: the write reports failure, the file keeps its old
// content byte for byte, no temporary file is left, and the settings read on as they were.
TEST (SettingsFileFailures, AFullDiskKeepsTheOldFileAndReportsFailure)
{
    for (const auto& operation : operations)
    {
        LargeFiles files;
        auto& controller = files.controller;
        auto& preferences = files.preferences;

        const FolderContent before;

        {
            // Room for a few kilobytes more than nothing: every rewrite is cut short.
            const kzvtest::ScopedFileSizeLimit fullDisk (16 * 1024);
            EXPECT_FALSE (operation.run (*controller, preferences)) << operation.name;
        }

        EXPECT_TRUE (FolderContent() == before) << operation.name << ": " << FolderContent().names;
        const auto after = readSettingsFile();
        ASSERT_NE (after, nullptr) << operation.name;
        EXPECT_EQ (after->getChildByName ("refreshRate"), nullptr) << operation.name;
        juce::String fps;
        EXPECT_FALSE (controller->getSetting ("refreshRate", "fps", fps))
            << operation.name << ": the document is unchanged";

        // Room again: the same write goes through.
        EXPECT_TRUE (operation.run (*controller, preferences)) << operation.name;
    }
}

// A damaged file is only set aside as a complete new file takes its place: when the disk is
// full the write fails and the damaged file stays where it was (no copy, no missing file, the
// settings read before the damage still held), and once there is room again it goes aside.
TEST (SettingsFileFailures, ADamagedFileStaysInPlaceWhenItsReplacementCannotBeWritten)
{
    for (const auto& operation : operations)
    {
        LargeFiles files;
        auto& controller = files.controller;
        auto& preferences = files.preferences;

        ASSERT_TRUE (settingsFile().replaceWithText ("<Kestrune><presets><preset _No_=\"1026\""));
        ASSERT_TRUE (globalFile().replaceWithText ("<Kestrune><sliderMode>"));
        const FolderContent damaged;

        {
            // Even a new empty document is cut short.
            const kzvtest::ScopedFileSizeLimit fullDisk (40);
            EXPECT_FALSE (operation.run (*controller, preferences)) << operation.name;
        }

        EXPECT_TRUE (FolderContent() == damaged) << operation.name << ": " << FolderContent().names;
        juce::String large;
        EXPECT_TRUE (controller->getSetting ("large", "value", large)) << operation.name;

        if (operation.replacesADamagedFile)
        {
            EXPECT_TRUE (operation.run (*controller, preferences)) << operation.name;
            EXPECT_TRUE (kzvtest::namesIn (platform::makerDataFolder()).contains (".damaged")) << operation.name;
        }
    }
}

// Another process keeps the folder (a write that hangs, a host stopped in a debugger). A setting
// and the preferences are held at once, with no wait, and written once the folder is free, over
// what the other process wrote meanwhile. A preset, whose store must know whether it wrote,
// waits a bounded time and reports failure, changing nothing.
TEST (SettingsFileFailures, WritesThatFindTheFolderKeptAreMadeOnceItIsFree)
{
    freshMakerFolder();
    ProcessSettings process;
    auto controller = makeController (ManualClock(), process);
    GlobalParamList preferences;
    ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "25"));
    preferences.setFileName ("global.conf");

    int toParent[2], toChild[2];
    ASSERT_EQ (::pipe (toParent), 0);
    ASSERT_EQ (::pipe (toChild), 0);
    const auto lockPath = platform::lockFileOf (platform::makerDataFolder()).getFullPathName();

    // Writes a setting of its own before it lets go.
    fileTest::ChildProcess holder ([&] {
        const platform::FileLock lock (juce::File (lockPath), 0);
        const char held = lock.isLocked() ? 'y' : 'n';
        [[maybe_unused]] const auto sent = ::write (toParent[1], &held, 1);
        char go = 0;
        [[maybe_unused]] const auto received = ::read (toChild[0], &go, 1);
        ProcessSettings other;
        return makeController (ManualClock(), other)->setSetting ("other", "key", "kept") ? 0 : 1;
    });

    holder.release();
    char held = 0;
    ASSERT_EQ (::read (toParent[0], &held, 1), 1);
    ASSERT_EQ (held, 'y');

    const FolderContent before;
    const auto waited = platform::FileLock::millisecondsWaitedOnThisThread();
    EXPECT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
    preferences.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
    EXPECT_TRUE (preferences.saveAndStamp());
    EXPECT_EQ (platform::FileLock::millisecondsWaitedOnThisThread(), waited) << "no wait for the folder";

    EXPECT_FALSE (controller->storeUserPreset (25, "Waiting"));
    EXPECT_TRUE (FolderContent() == before) << "nothing written while the folder is kept";

    juce::String fps;
    ASSERT_TRUE (controller->getSetting ("refreshRate", "fps", fps));
    EXPECT_EQ (fps, "60") << "the document holds the setting at once";

    const char go = 'g';
    ASSERT_EQ (::write (toChild[1], &go, 1), 1);
    EXPECT_EQ (holder.wait(), 0);

    for (const int end : { toParent[0], toParent[1], toChild[0], toChild[1] })
        ::close (end);

    ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (10000));
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "60");
    EXPECT_EQ (settingInFile ("other", "key"), "kept") << "the other writer's setting stays";
    EXPECT_EQ (preferenceInFile ("mouseSensitivity"), "150");

    EXPECT_TRUE (controller->storeUserPreset (25, "Stored"));
}

// New files get the user's usual modes; a file the user narrowed keeps its mode. Nothing ever
// widens them. The data folder and its lock file are the user's alone, whatever the umask: no
// one else may reach the folder's lock (nor the folder, whose lock is the waiters' turnstile)
// and keep every writer out.
TEST (SettingsFileFailures, ModesComeFromTheUmaskAndAreNeverWidened)
{
    struct Case
    {
        mode_t umask;
        mode_t folder, file, lock;
    };

    for (const auto& c : { Case { 022, 0700, 0644, 0600 }, Case { 077, 0700, 0600, 0600 },
                           Case { 027, 0700, 0640, 0600 }, Case { 0, 0700, 0666, 0600 } })
    {
        freshMakerFolder();

        {
            const kzvtest::ScopedUmask mask (c.umask);
            ProcessSettings process;
            auto controller = makeController (ManualClock(), process);
            ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "25"));
            ASSERT_TRUE (controller->storeUserPreset (25, "Mine"));
            GlobalParamList preferences;
            preferences.setFileName ("global.conf");
        }

        EXPECT_EQ (kzvtest::permissionsOf (platform::makerDataFolder()), c.folder) << std::oct << c.umask;
        EXPECT_EQ (kzvtest::permissionsOf (settingsFile()), c.file) << std::oct << c.umask;
        EXPECT_EQ (kzvtest::permissionsOf (globalFile()), c.file) << std::oct << c.umask;
        EXPECT_EQ (kzvtest::permissionsOf (platform::lockFileOf (platform::makerDataFolder())), c.lock)
            << std::oct << c.umask;
    }

    // The user narrowed them; the writes keep that, whatever the umask says.
    ASSERT_EQ (::chmod (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::chmod (globalFile().getFullPathName().toRawUTF8(), 0640), 0);

    const kzvtest::ScopedUmask open (0);
    ProcessSettings process;
    auto controller = makeController (ManualClock(), process);
    ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
    ASSERT_TRUE (controller->storeUserPreset (26, "Narrow"));
    GlobalParamList preferences;
    preferences.setFileName ("global.conf");
    preferences.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
    ASSERT_TRUE (preferences.saveAndStamp());

    EXPECT_EQ (kzvtest::permissionsOf (settingsFile()), 0600);
    EXPECT_EQ (kzvtest::permissionsOf (globalFile()), 0640);
}

// Dotfiles kept elsewhere and linked in: settings, presets and preferences are written through
// the links to their targets, the links stay, and other instances read what was written.
TEST (SettingsFileFailures, LinkedFilesAreWrittenThroughToTheirTargets)
{
    freshMakerFolder().createDirectory();
    const auto elsewhere = kzvtest::scratchFolder().getNonexistentChildFile ("dotfiles", {});
    elsewhere.createDirectory();
    const auto settingsTarget = elsewhere.getChildFile ("zq.conf");
    const auto globalTarget = elsewhere.getChildFile ("maker.conf");

    // One link followed by another, and one to a file not made yet.
    ASSERT_TRUE (settingsTarget.replaceWithText ("<Kestrune><ui_scale scale=\"1.25\"/></Kestrune>"));
    const auto middle = elsewhere.getChildFile ("middle.conf");
    ASSERT_TRUE (settingsTarget.createSymbolicLink (middle, true));
    ASSERT_TRUE (middle.createSymbolicLink (settingsFile(), true));
    ASSERT_TRUE (globalTarget.createSymbolicLink (globalFile(), true));

    {
        ProcessSettings process;
        auto controller = makeController (ManualClock(), process);
        ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
        ASSERT_TRUE (controller->storeUserPreset (25, "Linked"));
        ASSERT_TRUE (controller->storeRulerSettings());

        GlobalParamList preferences;
        preferences.setFileName ("global.conf");
        preferences.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
        ASSERT_TRUE (preferences.saveAndStamp());
    }

    EXPECT_TRUE (settingsFile().isSymbolicLink());
    EXPECT_TRUE (middle.isSymbolicLink());
    EXPECT_TRUE (globalFile().isSymbolicLink());
    EXPECT_FALSE (settingsTarget.isSymbolicLink());
    EXPECT_FALSE (globalTarget.isSymbolicLink());

    const auto written = readXmlFile (settingsTarget);
    ASSERT_NE (written.root, nullptr);
    EXPECT_EQ (findChildElement (*written.root, "ui_scale")->getStringAttribute ("scale"), "1.25");
    EXPECT_EQ (findChildElement (*written.root, "refreshRate")->getStringAttribute ("fps"), "60");
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Linked"));

    const auto global = readXmlFile (globalTarget);
    ASSERT_NE (global.root, nullptr);
    EXPECT_EQ (findChildElement (*global.root, "mouseSensitivity")->getAllSubText(), "150");

    // Another process reads them through the links.
    ProcessSettings other;
    auto reader = makeController (ManualClock(), other);
    juce::String fps;
    ASSERT_TRUE (reader->getSetting ("refreshRate", "fps", fps));
    EXPECT_EQ (fps, "60");

    GlobalParamList otherPreferences;
    otherPreferences.setFileName ("global.conf");
    EXPECT_EQ (otherPreferences.getParameter (GlobalParamList::mouseSensitivity).getValue(), 150.0);

    EXPECT_EQ (kzvtest::namesIn (platform::makerDataFolder()), ".lock|KZV Vesk ZQ.conf|global.conf")
        << "nothing left beside the links";
    EXPECT_EQ (kzvtest::namesIn (elsewhere), "maker.conf|middle.conf|zq.conf") << "nor beside the targets";
}

// The data folder itself is a link (to a synced drive): everything works through it and lands
// in the folder it points to.
TEST (SettingsFileFailures, ALinkedDataFolderHoldsSettingsPresetsAndPreferences)
{
    freshMakerFolder();
    const auto real = kzvtest::scratchFolder().getNonexistentChildFile ("synced", {});
    real.createDirectory();
    ASSERT_TRUE (real.createSymbolicLink (platform::makerDataFolder(), true));

    {
        ProcessSettings process;
        auto controller = makeController (ManualClock(), process);
        ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
        ASSERT_TRUE (controller->storeUserPreset (25, "Synced"));

        GlobalParamList preferences;
        preferences.setFileName ("global.conf");
        preferences.getParameter (GlobalParamList::sliderMode).setValue (1.0, true);
        ASSERT_TRUE (preferences.saveAndStamp());
    }

    EXPECT_TRUE (platform::makerDataFolder().isSymbolicLink());
    EXPECT_EQ (kzvtest::namesIn (real), ".lock|KZV Vesk ZQ.conf|global.conf");

    ProcessSettings other;
    auto reader = makeController (ManualClock(), other);
    juce::String fps;
    ASSERT_TRUE (reader->getSetting ("refreshRate", "fps", fps));
    EXPECT_EQ (fps, "60");
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Synced"));

    GlobalParamList preferences;
    preferences.setFileName ("global.conf");
    EXPECT_EQ (preferences.getParameter (GlobalParamList::sliderMode).getText(), "linear");
}

// A host names the current program with a control character (a VST2 host renames programs with
// any bytes) and the user saves: the name rule takes the character out. What else XML cannot
// carry (a setting holding a non-character) is refused by the writer: JUCE would write it, no
// reader would take it, and the next instance would set the whole file aside with every preset
// in it. The file stays as it was, and the next instance reads it whole.
TEST (SettingsFileFailures, WhatXmlCannotCarryIsNeverWritten)
{
    freshMakerFolder();
    ProcessSettings process;
    auto controller = makeController (ManualClock(), process);
    ASSERT_TRUE (controller->storeUserPreset (25, "Mine"));
    ASSERT_TRUE (controller->setSetting ("refreshRate", "fps", "25"));

    controller->renameCurrentPreset (juce::String ("Bad") + juce::String::charToString (1) + "name");
    EXPECT_TRUE (controller->saveCurrentPresetToFile());
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Badname"));
    const auto before = fileTest::bytesOf (settingsFile());

    EXPECT_FALSE (controller->setSetting ("history", "files", juce::String::charToString (0xFFFE)));
    EXPECT_TRUE (fileTest::bytesOf (settingsFile()) == before);

    ProcessSettings next;
    auto reader = makeController (ManualClock(), next);
    juce::String fps;
    EXPECT_TRUE (reader->getSetting ("refreshRate", "fps", fps));
    EXPECT_EQ (fps, "25");
    EXPECT_TRUE (fileHoldsUserPreset (1000, "Badname"));
    EXPECT_EQ (kzvtest::namesIn (platform::makerDataFolder()), ".lock|KZV Vesk ZQ.conf") << "nothing set aside";
}

// Damaged copies of earlier versions or of many bad days fill every name an older writer
// tried: a damaged file is still set aside and the save goes through, and five copies are left.
TEST (SettingsFileFailures, AThousandDamagedCopiesNeverBlockASave)
{
    freshMakerFolder().createDirectory();

    for (int number = 0; number <= 999; ++number)
        ASSERT_TRUE (settingsFile()
                         .getSiblingFile (settingsFile().getFileName() + ".damaged"
                                          + (number == 0 ? juce::String() : "." + juce::String (number)))
                         .replaceWithText ("old copy"));

    ASSERT_TRUE (settingsFile().replaceWithText ("<Kestrune><presets><preset _No_=\"1000\""));

    ProcessSettings process;
    auto controller = makeController (ManualClock(), process);
    EXPECT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "60");

    const auto names = juce::StringArray::fromTokens (kzvtest::namesIn (platform::makerDataFolder()), "|", {});
    EXPECT_EQ (names.joinIntoString ("|"), ".lock|KZV Vesk ZQ.conf|KZV Vesk ZQ.conf.damaged.1000|KZV Vesk "
                                           "ZQ.conf.damaged.996|KZV Vesk ZQ.conf.damaged.997|KZV Vesk "
                                           "ZQ.conf.damaged.998|KZV Vesk ZQ.conf.damaged.999");
    EXPECT_EQ (settingsFile().getSiblingFile ("KZV Vesk ZQ.conf.damaged.1000").loadFileAsString(),
               "<Kestrune><presets><preset _No_=\"1000\"");
}

// The same on a file system that is really full, where one is at hand: KZV_SMALL_FILE_SYSTEM
// names a folder on a small one (mount -t tmpfs -o size=64k tmpfs <folder>), which the test
// fills up to the last few kilobytes.
TEST (SettingsFileFailures, AReallyFullFileSystemKeepsTheOldFiles)
{
    const char* const small = std::getenv ("KZV_SMALL_FILE_SYSTEM");

    if (small == nullptr)
        GTEST_SKIP() << "KZV_SMALL_FILE_SYSTEM names no folder on a small file system";

    const juce::File configHome = juce::File (small).getChildFile ("config");
    configHome.deleteRecursively();
    configHome.createDirectory();
    const juce::String previousHome = std::getenv ("XDG_CONFIG_HOME");
    ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

    {
        ProcessSettings process;
        auto controller = makeController (ManualClock(), process);
        GlobalParamList preferences;
        preferences.setFileName ("global.conf");
        ASSERT_TRUE (controller->setSetting ("large", "value", juce::String::repeatedString ("x", 9000)));
        ASSERT_TRUE (controller->storeUserPreset (25, "Kept"));
        ASSERT_LT (settingsFile().getSize(), 16 * 1024);

        auto global = readXmlFile (globalFile()).root;
        ASSERT_NE (global, nullptr);
        global->createNewChildElement ("otherProgram")->addTextElement (juce::String::repeatedString ("y", 6000));
        ASSERT_TRUE (writeXmlFile (*global, globalFile()));

        // Everything but a few kilobytes taken.
        const auto filler = configHome.getChildFile ("filler");
        {
            juce::FileOutputStream out (filler);
            const juce::MemoryBlock block (1024, true);

            while (out.write (block.getData(), block.getSize()) && out.getStatus().wasOk())
                out.flush();
        }
        ASSERT_EQ (
            ::truncate (filler.getFullPathName().toRawUTF8(), juce::jmax<off_t> (0, (off_t) filler.getSize() - 4096)),
            0);

        const FolderContent before;

        for (const auto& operation : operations)
            EXPECT_FALSE (operation.run (*controller, preferences)) << operation.name;

        EXPECT_TRUE (FolderContent() == before) << FolderContent().names;
        EXPECT_EQ (readXmlFile (settingsFile()).status, XmlFileContent::Status::parsed);
        EXPECT_TRUE (fileHoldsUserPreset (1000, "Kept"));

        filler.deleteFile();
        EXPECT_TRUE (controller->setSetting ("refreshRate", "fps", "60"));
    }

    ::setenv ("XDG_CONFIG_HOME", previousHome.toRawUTF8(), 1);
    configHome.deleteRecursively();
}
