#include "tests/host/HostTestSupport.h"
#include "tests/product/FactoryPresetNames.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <set>
#include <vector>

// Every parameter and program as the host lists them: names, units, the texts at both ends of
// the range and at the default, step counts, the one bypass, and the 85 programs.
namespace
{
using namespace hosted;

struct ExpectedParameter
{
    juce::String name;
    juce::String unit;
    juce::String lowest;      // the text at normalised 0
    juce::String highest;     // the text at normalised 1
    juce::String defaultText; // the "Default" preset's value
    int steps = 0;            // 0: continuous
};

ExpectedParameter onOff (const juce::String& name, bool on)
{
    return { name, {}, "Off", "On", on ? "On" : "Off", 2 };
}

ExpectedParameter choice (const juce::String& name, const juce::StringArray& choices, int defaultIndex)
{
    return { name, {}, choices[0], choices[choices.size() - 1], choices[defaultIndex], choices.size() };
}

ExpectedParameter continuous (const juce::String& name, const juce::String& unit, const juce::String& lowest,
                              const juce::String& highest, const juce::String& defaultText)
{
    return { name, unit, lowest, highest, defaultText, 0 };
}

// The product's 139 parameters in model order, each with the "Default" preset's value.
std::vector<ExpectedParameter> expectedParameters()
{
    const char* const bandQ[] = { "0.50", "0.60", "0.60", "0.70", "0.41", "1.07" };
    const char* const bandFrequency[] = { "50", "120", "340", "1200", "3200", "6000" };
    const char* const bandAttack[] = { "20", "10", "5.0", "4.0", "2.0", "1.0" };
    const char* const bandRelease[] = { "200", "180", "160", "100", "50", "25" };
    const juce::StringArray bandTypes { "Low S", "Bell", "High S" };
    const juce::StringArray slopes { "6dB/oct",  "12dB/oct", "18dB/oct", "24dB/oct",
                                     "48dB/oct", "72dB/oct", "96dB/oct", "120dB/oct" };

    std::vector<ExpectedParameter> expected;

    for (int b = 0; b < 6; ++b)
    {
        const juce::String band = "Band " + juce::String (b + 1);
        expected.push_back (onOff (band + " selected", false));
        expected.push_back (onOff (band + " Active", true));
        expected.push_back (continuous (band + " Gain", "dB", "-18.0", "18.0", "0.0"));
        expected.push_back (continuous (band + " Q", {}, "0.10", "12.00", bandQ[b]));
        expected.push_back (continuous (band + " Frequency", "Hz", "10", "40000", bandFrequency[b]));
        expected.push_back (choice (band + " Type", bandTypes, b == 5 ? 2 : 1));
        expected.push_back (continuous ("Band SC " + juce::String (b + 1) + " Q", {}, "0.10", "12.00", bandQ[b]));
        expected.push_back (continuous (band + " SC Frequency", "Hz", "10", "40000", bandFrequency[b]));
        expected.push_back (choice (band + " SC Type", { "Unlinked", "Linked" }, 1));
        expected.push_back (choice (band + " Dyn Mode", { "Above T", "Below T" }, 0));
        expected.push_back (onOff (band + " Lookahead", false));
        expected.push_back (choice (band + " Dyn", { "Off", "On", "Sticky" }, 0));
        expected.push_back (continuous (band + " Threshold", "dB", "-50.0", "0.0", "0.0"));
        expected.push_back (continuous (band + " Ratio", ":1", "0.5", "inf", "2.0"));
        expected.push_back (onOff (band + " Split", true));
        expected.push_back (continuous (band + " Attack", "ms", "0.01", "500", bandAttack[b]));
        expected.push_back (choice (band + " Release Type", { "Static", "Dynamic" }, 1));
        expected.push_back (continuous (band + " Release", "ms", "10", "3000", bandRelease[b]));
    }

    for (const juce::String filter : { "HP", "LP" })
    {
        expected.push_back (onOff (filter + " Selected", false));
        expected.push_back (onOff (filter + " Active", false));
        expected.push_back (continuous (filter + " Frequency", "Hz", "10", "40000", filter == "HP" ? "15" : "30000"));
        expected.push_back (choice (filter + " Type", slopes, 3));
    }

    expected.push_back (continuous ("Wide Band Gain", "dB", "-18.0", "18.0", "0.0"));
    expected.push_back (onOff ("Wide Band Dyn", false));
    expected.push_back (continuous ("Wide Band Threshold", "dB", "-50.0", "0.0", "0.0"));
    expected.push_back (continuous ("Wide Band Ratio", ":1", "0.5", "inf", "1.5"));
    expected.push_back (continuous ("Wide Band Attack", "ms", "0.01", "500", "8.0"));
    expected.push_back (choice ("Wide Band Dyn Mode", { "Above T", "Below T" }, 0));
    expected.push_back (onOff ("Wide Band Lookahead", false));
    expected.push_back (choice ("Wide Band Release Type", { "Static", "Dynamic" }, 1));
    expected.push_back (continuous ("Wide Band Release", "ms", "10", "3000", "200"));

    expected.push_back (onOff ("Master bypass", false));
    expected.push_back (onOff ("Dynamic delta", false));
    expected.push_back (continuous ("Dry Mix", "%", "0.0", "100.0", "0.0"));
    expected.push_back (continuous ("Output Gain", "dB", "-20.0", "20.0", "0.0"));
    expected.push_back (onOff ("EQ Auto Gain", true));

    expected.push_back (choice ("Quality", { "Eco", "Precise", "Insane", "Precise-", "Insane-" }, 3));
    expected.push_back (choice (
        "Channels",
        { "Mono", "Stereo", "Sum", "Diff", "Left", "Right", "Dual Mono", "Sum (SC: Diff)", "Diff (SC: Sum)" }, 1));
    expected.push_back (choice (
        "Analyzer Mode", { "Analyzer: In", "Analyzer: Out", "Analyzer: SC", "Analyzer: Off", "Display: Hidden" }, 3));
    expected.push_back (choice ("Display EQ Range", { "-/+ 12 dB", "-/+ 24 dB" }, 0));
    expected.push_back (choice ("Display FFT Floor", { "48 dB", "96 dB" }, 0));
    expected.push_back (choice ("Sidechain Mode", { "Int SC", "Ext SC", "Int SC (Flat)" }, 0));
    expected.push_back (choice ("Curves", { "Musical", "Surgical" }, 0));
    expected.push_back (onOff ("Fixed Latency", true));
    expected.push_back (choice ("Analyzer Speed", { "Fast", "Normal", "Original" }, 1));
    return expected;
}

static_assert (factoryPresetCount == factoryPresets::count);

// A VST3 host reads every text through a normalised value, a float: a time on the step
// between two of its precisions (1 ms, 10 ms) may come back just below it, "1.00" for "1.0".
// Numbers are compared by value there; every other text must be exact.
bool sameText (const juce::String& actual, const juce::String& expected, bool throughNormalisedValue)
{
    if (actual == expected)
        return true;

    const auto isNumber = [] (const juce::String& text) {
        return text.containsOnly ("-.0123456789") && text.isNotEmpty();
    };

    return throughNormalisedValue && isNumber (actual) && isNumber (expected)
           && std::abs (actual.getDoubleValue() - expected.getDoubleValue())
                  <= 1e-6 * std::max (1.0, std::abs (expected.getDoubleValue()));
}

class HostedParameters : public HostedPluginTest
{};

class HostedVst2Parameters : public HostedPluginTest
{};
} // namespace

TEST_P (HostedParameters, AreTheProductsParametersWithTheirNamesUnitsRangesAndDefaults)
{
    const auto expected = expectedParameters();
    ASSERT_EQ ((int) expected.size(), modelParameterCount);
    ASSERT_EQ (plugin->getParameters().size(), modelParameterCount + GetParam().wrapperParameters);

    const bool vst3 = GetParam().isVst3;
    std::set<juce::String> names;

    for (int p = 0; p < modelParameterCount; ++p)
    {
        const auto& e = expected[(size_t) p];
        auto& hosted = parameter (p);
        SCOPED_TRACE (e.name.toStdString());

        EXPECT_EQ (hosted.getName (1024), e.name) << p;
        EXPECT_EQ (hosted.getName (4), e.name) << p; // never cut
        EXPECT_EQ (hosted.getLabel(), e.unit) << p;
        EXPECT_TRUE (hosted.isAutomatable()) << p;
        names.insert (hosted.getName (1024));

        // A fresh instance stands on the "Default" preset.
        EXPECT_TRUE (sameText (hosted.getCurrentValueAsText(), e.defaultText, vst3))
            << p << ": " << hosted.getCurrentValueAsText() << " for " << e.defaultText;

        if (vst3)
        {
            // VST3 hosts also see the default, the step count and any value's text.
            EXPECT_TRUE (sameText (hosted.getText (hosted.getDefaultValue(), 1024), e.defaultText, true))
                << p << ": " << hosted.getText (hosted.getDefaultValue(), 1024) << " for " << e.defaultText;
            EXPECT_EQ (hosted.getText (0.0f, 1024), e.lowest) << p;
            EXPECT_EQ (hosted.getText (1.0f, 1024), e.highest) << p;
            EXPECT_EQ (hosted.getNumSteps(),
                       e.steps != 0 ? e.steps : juce::AudioProcessor::getDefaultNumParameterSteps())
                << p;
            EXPECT_EQ (hosted.isDiscrete(), e.steps != 0) << p;
        }
    }

    EXPECT_EQ ((int) names.size(), modelParameterCount);
}

TEST_P (HostedVst2Parameters, ShowTheEndsOfTheirRangesWhenTheHostSetsThem)
{
    // A VST2 host sees only the current value's text. The plug-in shows the value within its
    // limits: attack times below 0.1 ms are for the "Insane" qualities, and band 6, a shelf,
    // has a Q from 0.3 to 1.6; both are in force once the plug-in has applied its settings.
    plugin->prepareToPlay (48000.0, 512);

    auto expected = expectedParameters();

    for (const int attack : { 15, 33, 51, 69, 87, 105, 120 })
        expected[(size_t) attack].lowest = "0.10";

    constexpr int band6Q = 5 * 18 + 3;
    expected[(size_t) band6Q].lowest = "0.30";
    expected[(size_t) band6Q].highest = "1.60";

    for (int p = 0; p < modelParameterCount; ++p)
    {
        const auto& e = expected[(size_t) p];
        setHostValue (*plugin, p, 0.0f);
        EXPECT_EQ (hostText (*plugin, p), e.lowest) << e.name;
        setHostValue (*plugin, p, 1.0f);
        EXPECT_EQ (hostText (*plugin, p), e.highest) << e.name;
    }

    plugin->releaseResources();
}

TEST_P (HostedParameters, OfferTheMasterBypassAsTheOneBypass)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    int bypassNamed = 0;

    for (auto* p : plugin->getParameters())
        bypassNamed += p->getName (1024).containsIgnoreCase ("bypass") ? 1 : 0;

    EXPECT_EQ (bypassNamed, 1);

    if (GetParam().isVst3)
    {
        // The host's bypass is the model's "Master bypass" itself.
        EXPECT_EQ (bypass->getParameterIndex(), masterBypass);
        EXPECT_EQ (bypass->getName (1024), juce::String ("Master bypass"));
        setHostValue (*plugin, masterBypass, 1.0f);
        EXPECT_EQ (bypass->getValue(), 1.0f);
    }
    else
    {
        // A VST2 host switches the plug-in's bypass, which is "Master bypass".
        bypass->setValue (1.0f);
        EXPECT_EQ (hostText (*plugin, masterBypass), "On");
        bypass->setValue (0.0f);
        EXPECT_EQ (hostText (*plugin, masterBypass), "Off");
    }
}

TEST_P (HostedParameters, ListThe85ProgramsByTheirPresetNames)
{
    ASSERT_EQ (plugin->getNumPrograms(), programCount);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    // VST2 carries program names of at most 24 characters.
    const int nameLength = GetParam().isVst3 ? 1024 : 24;

    for (int program = 0; program < programCount; ++program)
    {
        // The user slots are empty in a fresh data folder.
        const juce::String expected = program < factoryPresetCount ? factoryPresets::names[program] : "N/A";
        EXPECT_EQ (plugin->getProgramName (program), expected.substring (0, nameLength)) << program;
    }

    if (GetParam().isVst3)
    {
        // The wrapper's program parameter comes after the model's.
        auto& programParameter = parameter (modelParameterCount);
        EXPECT_EQ (programParameter.getNumSteps(), programCount);
        EXPECT_EQ (programParameter.getText (0.0f, 1024), "Default");
    }
}

TEST_P (HostedParameters, ProgramChangesRecallThePresetsValues)
{
    struct Case
    {
        int program;
        const char* id;
        double value;
        int position;
        const char* text;
    };
    const Case cases[] = {
        { 1, "bandActive_1", 0.0, 1, "Off" },                // "Minimum": every band inactive
        { 1, "hpType_master", 0.0, 111, "6dB/oct" },         // and both cut filters at 6 dB/oct
        { 24, "channelsParam", 8.0, 131, "Diff (SC: Sum)" }, // "Dynamic Widener"
        { 16, "gain_master", 4.0, 128, "4.0" },              // "Old School Wideband Limiter"
        { 0, "bandActive_1", 1.0, 1, "On" },                 // back to "Default"
    };

    plugin->prepareToPlay (48000.0, 512);

    const auto savedValue = [this] (const char* id) {
        const auto block = pluginStateBlock (*plugin, GetParam());
        const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        return state != nullptr ? state->getDoubleAttribute (id, -1.0) : -1.0;
    };

    for (const auto& c : cases)
    {
        plugin->setCurrentProgram (c.program);
        play<float> (*plugin, 512, { 512 }, [] (int, int) { return 0.0; });

        EXPECT_EQ (plugin->getCurrentProgram(), c.program);
        EXPECT_EQ (savedValue (c.id), c.value) << plugin->getProgramName (c.program) << ", " << c.id;

        // A VST2 host reads the values from the plug-in. (A VST3 host keeps its own copy, which
        // the framework's wrapper does not update while it hands over a program change.)
        if (! GetParam().isVst3)
        {
            EXPECT_EQ (hostText (*plugin, c.position), juce::String (c.text))
                << plugin->getProgramName (c.program) << ", " << c.id;
        }
    }

    // An empty user slot holds nothing to recall.
    setHostValue (*plugin, bandGain1, 0.75f);
    play<float> (*plugin, 512, { 512 }, [] (int, int) { return 0.0; });
    const double gain = savedValue ("bandGain_1");
    EXPECT_DOUBLE_EQ (gain, 9.0);
    plugin->setCurrentProgram (programCount - 1);
    play<float> (*plugin, 512, { 512 }, [] (int, int) { return 0.0; });
    EXPECT_EQ (savedValue ("bandGain_1"), gain);

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedParameters, testing::ValuesIn (bothFormats()), formatName);
INSTANTIATE_TEST_SUITE_P (Formats, HostedVst2Parameters, testing::Values (vst2Format()), formatName);
