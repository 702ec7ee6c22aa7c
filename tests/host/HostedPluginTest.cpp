/*
 * Drives the built plug-in purely through JUCE's AudioPluginInstance interface and checks what a
 * host sees: its identity, its parameter list, its audio and its bus layouts. The parameterised
 * tests run once for each entry of bothFormats(), while the bus layout test loads only the VST3
 * build through a fixture of its own. Both kinds of test work on an instance held in plugin. The
 * audio test sets its parameter first, then prepares, reads the latency, plays and releases.
 */
#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The built plug-ins loaded as a host loads them: found, described and instantiated by JUCE's
// own hosting classes through their exported entry points, in both formats.
namespace
{
using namespace hosted;

// Adds nothing to the shared fixture but a suite name, which the instantiation below binds to the
// formats.
class HostedPlugin : public HostedPluginTest
{};

class HostedVst3Plugin : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (format, KZV_VST3_PLUGIN_PATH, description);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the test can use plugin
        // without a null check.
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override { plugin.reset(); }

    // Declared first so that it is built before the format and the instance and destroyed after
    // them; JUCE must be initialised for as long as they live.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_P (HostedPlugin, DescribesTheProduct)
{
    EXPECT_EQ (description.name, "KZV Vesk ZQ");
    EXPECT_EQ (description.manufacturerName, "Kestrune");
    EXPECT_TRUE (description.version == "2.1.6" || description.version == "2.1.6.0") << description.version;
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (plugin->getName(), "KZV Vesk ZQ");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

TEST_P (HostedPlugin, PresentsTheModelParametersInModelOrder)
{
    // Fatal because the fixed positions below index into this list; the wrapper's own parameters
    // are counted on top of the model's.
    ASSERT_EQ (plugin->getParameters().size(), modelParameterCount + GetParam().wrapperParameters);

    // The parameter at host position p is model parameter p, and its host id is p.
    struct Case
    {
        int position;
        const char* name;
        const char* text;
    };
    // Each band takes 18 positions, so band 6 starts at 5 * 18 = 90: its gain is at 92 and its
    // type at 95. Positions from 108 on lie past the six bands.
    const Case cases[] = {
        { 0, "Band 1 selected", "Off" }, { 1, "Band 1 Active", "On" },        { 92, "Band 6 Gain", "0.0" },
        { 95, "Band 6 Type", "High S" }, { 125, "Master bypass", "Off" },     { 130, "Quality", "Precise-" },
        { 137, "Fixed Latency", "On" },  { 138, "Analyzer Speed", "Normal" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (parameter (c.position).getName (100), juce::String (c.name)) << c.position;
        EXPECT_EQ (parameter (c.position).getCurrentValueAsText(), juce::String (c.text)) << c.position;
    }

    for (int position = 0; position < modelParameterCount; ++position)
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter (position));
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (position));
    }
}

TEST_P (HostedPlugin, ProcessesAudioThroughTheEngine)
{
    // Band 4 of the "Default" preset boosted by 12 dB at 1200 Hz.
    const auto& parameters = plugin->getParameters();
    // Offset 2 within the fourth band: 2 + 18 * 3 = 56. The name check guards this arithmetic.
    auto* gain = parameters[2 + 18 * 3];
    ASSERT_EQ (gain->getName (100), juce::String ("Band 4 Gain"));
    // (12 + 18) / 36 = 0.833, the normalised value for 12 dB.
    gain->setValue (30.0f / 36.0f); // -18 to 18 dB, linear
    EXPECT_EQ (gain->getCurrentValueAsText(), "12.0");

    plugin->prepareToPlay (48000.0, 512);
    const int latency = plugin->getLatencySamples();
    // 0.157 radians per frame at 48000 Hz is about 1199 Hz, on the band's frequency.
    const auto input = [] (int channel, int frame) { return 0.2 * std::sin (0.157 * frame + channel); };
    std::vector<std::vector<double>> output;
    play<float> (*plugin, 9600, { 512 }, input, &output);

    // Well after the start, the boosted sine (1200 Hz) is louder than the delayed input.
    double inEnergy = 0.0, outEnergy = 0.0;

    // Skips the first 0.1 s, so the start-up does not count. The input is a formula, so it can be
    // evaluated at any delayed frame.
    for (int i = 4800; i < 9600; ++i)
    {
        inEnergy += std::pow (input (0, i - latency), 2.0);
        outEnergy += std::pow (output[0][(size_t) i], 2.0);
    }

    // Four times the energy is about 6 dB; a full 12 dB boost gives nearly 16 times, so the bound
    // leaves a wide margin.
    EXPECT_GT (outEnergy, 4.0 * inEnergy);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (bothFormats()), formatName);

TEST_F (HostedVst3Plugin, NegotiatesTheProductsBusLayouts)
{
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // The side chain is input bus 1, so it must be added after the main input, although it comes
    // last in the arguments.
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out, juce::AudioChannelSet sidechain) {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.inputBuses.add (sidechain);
        result.outputBuses.add (out);
        return result;
    };

    struct Case
    {
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // Main input and output match in every accepted row, and a stereo side chain is accepted only
    // beside a stereo main bus.
    const Case cases[] = {
        { layout (stereo, stereo, mono), true }, { layout (stereo, stereo, stereo), true },
        { layout (mono, mono, mono), true },     { layout (mono, mono, stereo), false },
        { layout (mono, stereo, mono), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout), c.accepted)
            << c.layout.getMainInputChannelSet().getDescription() << " / "
            << c.layout.getMainOutputChannelSet().getDescription() << " / "
            << c.layout.getChannelSet (true, 1).getDescription();
    }
}
