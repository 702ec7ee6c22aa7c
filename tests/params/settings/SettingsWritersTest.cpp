#include "params/settings/DeferredWrites.h"
#include "params/settings/GlobalParamList.h"
#include "params/settings/LeftoverFiles.h"
#include "params/settings/ProcessSettings.h"

#include "tests/params/StateTestSupport.h"
#include "tests/params/settings/FileTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <iostream>
#include <random>
#include <set>

using namespace presetTest;
using namespace stateTest;

// Several writers of one data folder at once: other processes (hosts that run each plug-in in
// a process of its own, two hosts open together) and other copies of the code in one process
// (the VST2 and the VST3 build loaded by one host, each with its own ProcessSettings).
namespace
{
constexpr int writesEach = 400;
constexpr int presetEvery = 50;

juce::String sectionOf (const juce::String& writer, int write)
{
    // A reader takes at most 512 attributes on one element.
    return writer + juce::String (write / 100);
}

juce::String presetName (const juce::String& writer, int write)
{
    return writer + " " + juce::String (write);
}

// One instance writing its own keys, and storing a new user preset now and then, as a user
// does while another instance elsewhere does the same. The number of writes that failed.
int writeAsOneInstance (ProcessSettings& process, const juce::String& writer)
{
    ManualClock clock;
    auto controller = makeController (clock, process);
    int failures = 0;

    for (int i = 0; i < writesEach; ++i)
    {
        if (! controller->setSetting (sectionOf (writer, i), "key" + juce::String (i), juce::String (i)))
            ++failures;

        if (i % presetEvery == presetEvery - 1
            && ! controller->storeUserPreset (controller->findFreeUserSlot(), presetName (writer, i)))
            ++failures;
    }

    // Settings that found the folder kept by the other writer are written as soon as it is free,
    // by the process's deferred writes; a process ends once they are done.
    if (! DeferredWrites::shared().waitUntilIdle (30000))
        ++failures;

    return failures;
}

// Every key of every writer holds its value, and every preset is there under a number of its own.
void expectEverythingKept (const juce::StringArray& writers)
{
    const auto root = readSettingsFile();
    ASSERT_NE (root, nullptr) << "the file reads strictly";

    int missing = 0;

    for (const auto& writer : writers)
        for (int i = 0; i < writesEach; ++i)
            if (settingInFile (sectionOf (writer, i), "key" + juce::String (i)) != juce::String (i))
                ++missing;

    EXPECT_EQ (missing, 0) << "settings lost of " << writers.size() * writesEach;

    std::set<int> numbers;
    const auto* presets = findChildElement (*root, "presets");
    ASSERT_NE (presets, nullptr);

    for (const auto& writer : writers)
    {
        for (int i = presetEvery - 1; i < writesEach; i += presetEvery)
        {
            const auto name = presetName (writer, i);
            int found = 0;

            for (const auto* preset : presets->getChildIterator())
            {
                if (preset->getStringAttribute ("_Name_") == name && ! preset->getBoolAttribute ("_Deleted_"))
                {
                    ++found;
                    numbers.insert (preset->getIntAttribute ("_No_"));
                }
            }

            EXPECT_EQ (found, 1) << name;
        }
    }

    EXPECT_EQ (numbers.size(), (size_t) (writers.size() * (writesEach / presetEvery))) << "one number each";
}
} // namespace

TEST (SettingsWriters, TwoProcessesWritingAtOnceLoseNothing)
{
    freshMakerFolder();

    fileTest::ChildProcess first ([] {
        ProcessSettings process;
        return juce::jmin (writeAsOneInstance (process, "first"), 100);
    });

    fileTest::ChildProcess second ([] {
        ProcessSettings process;
        return juce::jmin (writeAsOneInstance (process, "second"), 100);
    });

    ASSERT_TRUE (first.started() && second.started());
    first.release();
    second.release();

    EXPECT_EQ (first.wait(), 0) << "writes reported failed";
    EXPECT_EQ (second.wait(), 0) << "writes reported failed";
    expectEverythingKept ({ "first", "second" });
}

TEST (SettingsWriters, TwoPluginFormatsInOneProcessLoseNothing)
{
    freshMakerFolder();
    ProcessSettings vst2, vst3;

    auto first = std::async (std::launch::async, [&vst2] { return writeAsOneInstance (vst2, "first"); });
    auto second = std::async (std::launch::async, [&vst3] { return writeAsOneInstance (vst3, "second"); });

    EXPECT_EQ (first.get(), 0) << "writes reported failed";
    EXPECT_EQ (second.get(), 0) << "writes reported failed";
    expectEverythingKept ({ "first", "second" });
}

// The maker's other programs keep their own elements in "global.conf"; an instance saving its
// preferences meanwhile never writes over one of them.
TEST (SettingsWriters, PreferencesSavedWhileAnotherProgramWritesKeepItsElements)
{
    freshMakerFolder();
    const juce::File global (makeAppDataPath ("global.conf"));
    constexpr int elements = 150;

    fileTest::ChildProcess otherProgram ([&global] {
        int failures = 0;

        for (int i = 0; i < elements; ++i)
        {
            if (! global.getParentDirectory().isDirectory())
                global.getParentDirectory().createDirectory();

            const auto lock = lockFolderOf (global);
            auto update = lock.isLocked() ? readXmlFileForUpdate (global, "Kestrune", true) : XmlFileUpdate {};

            if (update.root == nullptr)
            {
                ++failures;
                continue;
            }

            update.root->createNewChildElement ("other" + juce::String (i))->addTextElement (juce::String (i));

            if (! writeXmlFile (*update.root, global, nullptr, update.replaced))
                ++failures;
        }

        return juce::jmin (failures, 100);
    });

    otherProgram.release();
    int failures = 0;

    {
        GlobalParamList preferences;
        preferences.setFileName ("global.conf");

        for (int i = 0; i < elements; ++i)
        {
            preferences.getParameter (GlobalParamList::mouseSensitivity).setValue (1 + i % 200, true);

            if (! preferences.saveAndStamp())
                ++failures;
        }
    }

    EXPECT_EQ (otherProgram.wait(), 0);
    EXPECT_EQ (failures, 0);

    const auto content = readXmlFile (global);
    ASSERT_NE (content.root, nullptr);

    for (int i = 0; i < elements; ++i)
        EXPECT_NE (findChildElement (*content.root, "other" + juce::String (i)), nullptr) << i;

    EXPECT_EQ (findChildElement (*content.root, "mouseSensitivity")->getAllSubText(),
               juce::String (1 + (elements - 1) % 200));
}

// The host killed at any moment while the files are written: each file is always a whole
// document (the one before or the one after), and what the interrupted write left goes at the
// next start.
TEST (SettingsWriters, AWriterKilledAtAnyPointLeavesWholeFilesAndNothingAfterTheNextStart)
{
    freshMakerFolder();
    const auto folder = platform::makerDataFolder();
    const juce::File global (makeAppDataPath ("global.conf"));
    const juce::StringArray ourFiles { settingsName, "global.conf" };

    // Large enough to take several writes of the file system each.
    constexpr int fill = 150000;
    std::mt19937 random (20240611);
    int leftoversFound = 0;
    constexpr int kills = 120;

    for (int kill = 0; kill < kills; ++kill)
    {
        fileTest::ChildProcess writer ([kill] {
            ProcessSettings process;
            ManualClock clock;
            auto controller = makeController (clock, process);
            GlobalParamList preferences;
            preferences.setFileName ("global.conf");

            for (int i = 0;; ++i)
            {
                const auto digit = (juce::juce_wchar) ('0' + (kill + i) % 10);
                controller->setSetting ("kill", "fill",
                                        juce::String::repeatedString (juce::String::charToString (digit), fill));
                controller->storeUserPreset (25 + i % 3, "Preset " + juce::String (i));
                controller->deleteCurrentUserPreset();
                preferences.getParameter (GlobalParamList::mouseSensitivity).setValue (1 + i % 200, true);
                preferences.saveAndStamp();
            }

            return 0;
        });

        ASSERT_TRUE (writer.started());
        writer.release();
        std::this_thread::sleep_for (
            std::chrono::microseconds (std::uniform_int_distribution<int> (0, 60000) (random)));
        writer.kill();
        ASSERT_EQ (writer.wait(), 128 + SIGKILL);

        // Whole: each file there reads strictly, and the long value is one of those written.
        for (const auto& name : ourFiles)
        {
            const auto content = readXmlFile (folder.getChildFile (name));
            ASSERT_NE (content.status, XmlFileContent::Status::damaged) << name << " after kill " << kill;
            ASSERT_NE (content.status, XmlFileContent::Status::unreadable) << name << " after kill " << kill;
        }

        const auto value = settingInFile ("kill", "fill");
        ASSERT_TRUE (value == "<missing>" || (value.length() == fill && value.containsOnly (value.substring (0, 1))))
            << "kill " << kill;

        for (const auto& child :
             folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            for (const auto& name : ourFiles)
                if (isLeftoverNameOf (child.getFileName(), name))
                    ++leftoversFound;

        // The next start.
        removeLeftoverTemporaryFiles (folder, ourFiles, 1000);

        for (const auto& child :
             folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        {
            const auto name = child.getFileName();
            ASSERT_TRUE (name == ".lock" || ourFiles.contains (name)) << name << " left after kill " << kill;
        }
    }

    RecordProperty ("leftovers_removed", leftoversFound);
    std::cout << "temporary files left by " << kills << " kills and removed at the next start: " << leftoversFound
              << std::endl;
}
