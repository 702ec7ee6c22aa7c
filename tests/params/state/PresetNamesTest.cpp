#include "params/settings/ProcessSettings.h"
#include "params/state/PresetName.h"
#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Every door through which a preset gets a name, at the state controller: a rename, a new user
// preset and the names read from the settings file (written by another process, an older
// version or an imported data folder). Each name is the rule's, and the file stays one that
// its strict reader reads.
using namespace presetTest;
using namespace stateTest;

namespace
{
juce::String utf8 (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}

bool sameBytes (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
}

class PresetNames : public testing::Test
{
protected:
    void SetUp() override { freshMakerFolder(); }

    ManualClock clock;
};

struct Named
{
    const char* what;
    juce::String given;
    juce::String made;
};

// Names the rule changes or refuses, as any door may be given them.
std::vector<Named> namesToTry()
{
    return {
        { "a control character", "Bass\x01 Lead", "Bass Lead" },
        { "a non-character", utf8 ("Pad\xef\xbf\xbe"), "Pad" },
        { "10 kB", juce::String::repeatedString ("Lead ", 2048), "Lead Lead Lead Lead Lead Lead Le" },
        { "white space at both ends", "  Warm Pad  ", "Warm Pad" },
        { "a unicode name", utf8 ("Vocal \xe2\x80\x93 Bright"), utf8 ("Vocal \xe2\x80\x93 Bright") },
        { "controls only", "\x01\x7f", "" },
    };
}
} // namespace

TEST_F (PresetNames, ARenameTakesTheRulesNameAndARenameToNothingIsNone)
{
    auto controller = makeController (clock);
    const int slot = controller->findFreeUserSlot();
    ASSERT_TRUE (controller->storeUserPreset (slot, "Mine"));

    for (const auto& name : namesToTry())
    {
        const auto before = controller->getCurrentPresetName();
        const auto steps = controller->getHistory().getUndoCount();
        controller->renameCurrentPreset (name.given);

        if (name.made.isEmpty())
        {
            EXPECT_EQ (controller->getCurrentPresetName(), before) << name.what;
            EXPECT_EQ (controller->getHistory().getUndoCount(), steps) << name.what << ": no step";
            continue;
        }

        EXPECT_TRUE (sameBytes (controller->getCurrentPresetName(), name.made)) << name.what;
        EXPECT_EQ (controller->getHistory().getUndoCount(), steps + 1) << name.what;
        ASSERT_TRUE (controller->saveCurrentPresetToFile()) << name.what;
        EXPECT_TRUE (fileHoldsUserPreset (1000, name.made)) << name.what << ": the file is read strictly";
    }
}

TEST_F (PresetNames, ANewUserPresetTakesTheRulesNameOrIsNotStored)
{
    for (const auto& name : namesToTry())
    {
        freshMakerFolder();
        auto controller = makeController (clock);
        const int current = controller->getManager().getCurrentPreset();

        const bool stored = controller->storeUserPreset (25, name.given);
        EXPECT_EQ (stored, name.made.isNotEmpty()) << name.what;

        if (! stored)
        {
            EXPECT_EQ (controller->getManager().getCurrentPreset(), current) << name.what;
            EXPECT_FALSE (settingsFile().exists()) << name.what << ": nothing written";
            continue;
        }

        EXPECT_TRUE (sameBytes (controller->getCurrentPresetName(), name.made)) << name.what;
        EXPECT_TRUE (fileHoldsUserPreset (1000, name.made)) << name.what;
    }
}

TEST_F (PresetNames, NamesReadFromTheFileTakeTheRuleAndTheFileStaysReadable)
{
    // Written by something other than this version: names its writer would not write, in the
    // forms the XML reader accepts (C1 and DEL as character references, a non-character of the
    // block as its UTF-8 bytes).
    const auto document =
        juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kestrune>\r\n  <presets>\r\n")
        + "    <preset _No_=\"1000\" _Name_=\"&#128;Lead&#159;\" bandGain_1=\"1.0\"/>\r\n"
        + "    <preset _No_=\"1001\" _Name_=\"   Pad&#9;\" bandGain_1=\"2.0\"/>\r\n"
        + "    <preset _No_=\"1002\" _Name_=\"" + juce::String::repeatedString ("Keys ", 2048)
        + "\" bandGain_1=\"3.0\"/>\r\n"
        + utf8 ("    <preset _No_=\"1003\" _Name_=\"Bass\xef\xb7\x90&#127;\" bandGain_1=\"4.0\"/>\r\n")
        + "    <preset _No_=\"1004\" _Name_=\"\" bandGain_1=\"5.0\"/>\r\n"
        + "    <preset _No_=\"1005\" bandGain_1=\"6.0\"/>\r\n"
        + utf8 ("    <preset _No_=\"1006\" _Name_=\"Vocal \xe2\x80\x93 Bright\" bandGain_1=\"7.0\"/>\r\n")
        + "  </presets>\r\n</Kestrune>\r\n";

    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (document, false, false, nullptr));
    ASSERT_NE (readSettingsFile(), nullptr) << "the strict reader takes the document as it is";

    const std::pair<int, juce::String> expected[] = {
        { 25, "Lead" },
        { 26, "Pad" },
        { 27, "Keys Keys Keys Keys Keys Keys Ke" },
        { 28, "Bass" },
        { 29, "USER005" }, // an empty name is refused: the slot keeps its own
        { 30, "USER006" },
        { 31, utf8 ("Vocal \xe2\x80\x93 Bright") },
    };

    // As a user preset is read back when it is reverted.
    {
        auto controller = makeController (clock);

        for (const auto& [slot, name] : expected)
        {
            controller->getManager().selectPreset (slot, true);
            controller->revertCurrentPreset();
            EXPECT_TRUE (sameBytes (controller->getCurrentPresetName(), name)) << slot;
            EXPECT_EQ (controller->getValue (gain), slot - 24.0) << slot;
        }

        // Saving one rewrites the whole file: the name it read is the one it writes, the other
        // elements keep theirs, and the file stays one its reader reads.
        controller->getManager().selectPreset (27, true);
        ASSERT_TRUE (controller->saveCurrentPresetToFile());
        EXPECT_TRUE (fileHoldsUserPreset (1002, "Keys Keys Keys Keys Keys Keys Ke"));
        EXPECT_TRUE (fileHoldsUserPreset (1006, utf8 ("Vocal \xe2\x80\x93 Bright")));
    }

    // As a presets element is read whole.
    {
        auto manager = makeManager();
        const auto root = readSettingsFile();
        ASSERT_NE (root, nullptr);
        manager->loadPresetsFromXml (*findChildElement (*root, "presets"));

        for (const auto& [slot, name] : expected)
            EXPECT_TRUE (sameBytes (manager->getPresetName (slot), name)) << slot;
    }

    // The next process reads the settings file without setting it aside.
    ProcessSettings nextProcess;
    StateController next (makeFactoryManager(), settingsName, nextProcess, clock.function());
    EXPECT_TRUE (next.setSetting ("ui_scale", "scale", "1.50"));
    EXPECT_EQ (settingInFile ("ui_scale", "scale"), "1.50");
    EXPECT_TRUE (
        settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged*").isEmpty());
}

TEST_F (PresetNames, AValidNameKeepsItsBytesThroughTheFile)
{
    auto controller = makeController (clock);
    juce::Random random (1000);

    for (int round = 0; round < 40; ++round)
    {
        std::vector<juce::juce_wchar> characters;
        const int length = 1 + random.nextInt (PresetName::maximumLength);

        while ((int) characters.size() < length)
        {
            const auto c = (juce::juce_wchar) random.nextInt (0x110000);
            const bool atAnEnd = characters.empty() || (int) characters.size() == length - 1;

            if (PresetName::isAllowedCharacter (c) && ! (atAnEnd && PresetName::isWhiteSpace (c)))
                characters.push_back (c);
        }

        characters.push_back (0);
        const juce::String name (juce::CharPointer_UTF32 (characters.data()));

        const int slot = 25 + round % 60;
        controller->getManager().selectPreset (slot, true);
        controller->renameCurrentPreset (name);
        ASSERT_TRUE (controller->saveCurrentPresetToFile());

        controller->revertCurrentPreset();
        EXPECT_TRUE (sameBytes (controller->getCurrentPresetName(), name)) << round;
        EXPECT_TRUE (fileHoldsUserPreset (controller->getManager().presetIndexToNumber (slot), name)) << round;
    }
}
