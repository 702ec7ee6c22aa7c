#include "tests/processor/ProcessorTestSupport.h"
#include "tests/product/FactoryPresetNames.h"

#include "params/settings/ProcessSettings.h"
#include "platform/DataFolder.h"
#include "processor/HostProgramName.h"

#include <gtest/gtest.h>

#include <string>

// A host renames the current program, the user saves the preset, and the next instance (in
// another process: its own settings document) reads the file: through every name a host may
// send, the file stays one that its strict reader reads, and the preset comes back.
namespace
{
constexpr int gain1 = 2; // "bandGain_1"

juce::String utf8 (const char* bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes));
}

// A processor as the VST2 wrapper creates it.
std::unique_ptr<TestProcessor> makeVst2Processor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
    auto processor = std::make_unique<TestProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The host's bytes as the VST2 wrapper hands them to changeProgramName: a juce::String made
// from the char pointer, one character per byte.
juce::String asVst2WrapperHandsThem (const std::string& hostBytes)
{
    return juce::String (hostBytes.c_str());
}

std::unique_ptr<juce::XmlElement> readSettingsStrictly()
{
    auto content = readXmlFile (processorTest::settingsFile());
    EXPECT_EQ (content.status, XmlFileContent::Status::parsed) << "the strict reader takes the file";
    return std::move (content.root);
}

juce::String storedName (const juce::XmlElement& root, int number)
{
    if (const auto* presets = findChildElement (root, "presets"))
        for (const auto* preset : presets->getChildIterator())
            if (preset->getIntAttribute ("_No_") == number)
                return preset->getStringAttribute ("_Name_");

    return "<none>";
}

juce::Array<juce::File> setAsideCopies()
{
    return platform::makerDataFolder().findChildFiles (juce::File::findFiles, false, "*.damaged*");
}

struct Case
{
    const char* what;
    std::string hostBytes;
    juce::String shown; // what the program is called afterwards
};
} // namespace

TEST (ProgramName, AVst2HostsRenameTakesTheRulesNameAndTheNextInstanceReadsTheSavedFile)
{
    const std::string tenKilobytes (10240, 'n');

    const Case cases[] = {
        { "a control character", "Bass\x01 Lead", "Bass Lead" },
        { "a non-character (UTF-8)",
          "Pad\xef\xbf\xbe"
          "2",
          "Pad2" },
        { "a non-character of the block (UTF-8)", "\xef\xb7\x90Keys", "Keys" },
        { "10 kB", tenKilobytes, juce::String::repeatedString ("n", 32) },
        { "white space at both ends", "   Warm Pad \t ", "Warm Pad" },
        { "a unicode name (UTF-8)", "Vocal \xe2\x80\x93 Bright", utf8 ("Vocal \xe2\x80\x93 Bright") },
        { "a code page's bytes (not UTF-8)", "Caf\xe9 \x96 Bar", utf8 ("Caf\xc3\xa9  Bar") },
        { "DEL and C1 bytes alone", "Lo\x7f\x85wer", "Lower" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        platform::makerDataFolder().deleteRecursively();

        auto processor = makeVst2Processor();
        auto& state = processor->getStateController();
        const int slot = state.findFreeUserSlot();
        ASSERT_TRUE (state.storeUserPreset (slot, "Mine"));
        ASSERT_EQ (processor->getCurrentProgram(), slot);
        state.setNormalisedWithUndo (gain1, 0.8f);
        const auto gain = state.getManager().getParameter (gain1).getText();

        processor->changeProgramName (processor->getCurrentProgram(), asVst2WrapperHandsThem (c.hostBytes));
        EXPECT_EQ (processor->getProgramName (slot), c.shown);

        // The user saves the preset (the editor's overwrite does this).
        ASSERT_TRUE (state.saveCurrentPresetToFile());
        const auto number = state.getManager().presetIndexToNumber (slot);
        if (const auto saved = readSettingsStrictly())
        {
            EXPECT_EQ (storedName (*saved, number), c.shown);
        }
        const auto bytesOnDisk = processorTest::settingsFile().loadFileAsString();
        processor.reset();

        // The next instance, in another process, reads the file and finds the preset in it.
        ProcessSettings nextProcess;
        StateController next (ProductParameters::createParameters(), KestruneAudioProcessor::settingsFileName,
                              nextProcess);
        juce::String scale;
        next.setSetting ("ui_scale", "scale", "1.25");
        EXPECT_TRUE (next.getSetting ("ui_scale", "scale", scale));
        EXPECT_TRUE (setAsideCopies().isEmpty()) << "the settings file was not set aside";

        EXPECT_NE (next.findFreeUserSlot(), slot) << "the preset is in the file";
        next.getManager().selectPreset (slot, true);
        next.revertCurrentPreset();
        EXPECT_EQ (next.getCurrentPresetName(), c.shown);
        EXPECT_EQ (next.getManager().getParameter (gain1).getText(), gain);
        EXPECT_NE (processorTest::settingsFile().loadFileAsString(), bytesOnDisk) << "and wrote to it";
    }
}

TEST (ProgramName, ARenameToNothingChangesNothing)
{
    platform::makerDataFolder().deleteRecursively();
    auto processor = makeVst2Processor();
    processor->setCurrentProgram (3);
    auto& state = processor->getStateController();
    const auto name = processor->getProgramName (3);
    const auto steps = state.getHistory().getUndoCount();

    for (const std::string nothing : { "", "   ", "\x01\x02\x7f", "\xc2\x85" })
    {
        processor->changeProgramName (3, asVst2WrapperHandsThem (nothing));
        EXPECT_EQ (processor->getProgramName (3), name);
        EXPECT_FALSE (state.isModified());
        EXPECT_EQ (state.getHistory().getUndoCount(), steps) << "no step recorded";
    }
}

TEST (ProgramName, OnlyTheVst2WrappersBytesAreReadAsUtf8)
{
    const auto latin1 = asVst2WrapperHandsThem ("Vocal \xe2\x80\x93 Bright");
    ASSERT_EQ (latin1.length(), 16) << "one character per byte, as the wrapper hands them over";

    EXPECT_EQ (HostProgramName::fromVst2Wrapper (latin1), utf8 ("Vocal \xe2\x80\x93 Bright"));
    EXPECT_EQ (HostProgramName::fromVst2Wrapper ("Plain"), "Plain");
    EXPECT_EQ (HostProgramName::fromVst2Wrapper (asVst2WrapperHandsThem ("Caf\xe9")), utf8 ("Caf\xc3\xa9"));

    // A name that is no byte-per-character text is taken as it is.
    const auto wide = utf8 ("\xc3\xa2\xe2\x82\xac Euro");
    EXPECT_EQ (HostProgramName::fromVst2Wrapper (wide), wide);

    // Other wrappers hand over real text: a VST3 host's name is not read again.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    TestProcessor vst3;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    vst3.setCurrentProgram (2);
    vst3.changeProgramName (2, utf8 ("\xc3\xa2\xc2\x80\xc2\x93"));
    EXPECT_EQ (vst3.getProgramName (2), utf8 ("\xc3\xa2"));
}

TEST (ProgramName, TheFactoryPresetsNamesStayAsTheyAre)
{
    platform::makerDataFolder().deleteRecursively();
    TestProcessor processor;

    const auto& manager = processor.getStateController().getManager();

    for (int slot = 0; slot < factoryPresets::count; ++slot)
        EXPECT_EQ (manager.getPresetName (slot), factoryPresets::names[slot]) << slot;

    for (int slot = factoryPresets::count; slot < ParamManager::presetSlotCount; ++slot)
        EXPECT_EQ (manager.getPresetName (slot), juce::String::formatted ("USER%03d", slot - factoryPresets::count + 1))
            << slot;
}
