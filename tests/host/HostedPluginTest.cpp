#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <memory>

// The built plug-ins loaded as a host loads them: found, described and instantiated by JUCE's
// own hosting classes through their exported entry points, in both formats.
namespace
{
constexpr int modelParameterCount = 139;

struct FormatCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    const char* path;
    int wrapperParameters;   // added by the format's wrapper after the model's
};

std::ostream& operator<< (std::ostream& stream, const FormatCase& c) { return stream << c.name; }

std::string formatName (const testing::TestParamInfo<FormatCase>& format) { return format.param.name; }

// Finds the one plug-in in the file and creates an instance of it, as a host does.
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format, const juce::String& path,
                                                       juce::PluginDescription& description)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);

    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found in " << path;
        return {};
    }

    description = *found[0];
    juce::String error;
    auto plugin = format.createInstanceFromDescription (description, 44100.0, 512, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

class HostedPlugin : public testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        format = GetParam().makeFormat();
        plugin = loadPlugin (*format, GetParam().path, description);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        format.reset();
    }

    juce::AudioProcessorParameter& parameter (int hostPosition) const
    {
        return *plugin->getParameters()[hostPosition];
    }

    // Before the plug-ins: the framework's message thread is this test's thread.
    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

class HostedVst3Plugin : public testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (format, KZV_VST3_PLUGIN_PATH, description);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override { plugin.reset(); }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

const FormatCase formats[] = {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, KZV_VST3_PLUGIN_PATH, 1 },  // the program
    { "VST2", [] { return std::make_unique<juce::VSTPluginFormat>(); }, KZV_VST2_PLUGIN_PATH, 0 },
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
    ASSERT_EQ (plugin->getParameters().size(), modelParameterCount + GetParam().wrapperParameters);

    // The parameter at host position p is model parameter p, and its host id is p.
    struct Case { int position; const char* name; const char* text; };
    const Case cases[] = {
        { 0, "Band 1 selected", "Off" },
        { 1, "Band 1 Active", "On" },
        { 92, "Band 6 Gain", "0.0" },
        { 95, "Band 6 Type", "High S" },
        { 125, "Master bypass", "Off" },
        { 130, "Quality", "Precise-" },
        { 137, "Fixed Latency", "On" },
        { 138, "Analyzer Speed", "Normal" },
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

TEST_P (HostedPlugin, OffersThePresetsAsPrograms)
{
    EXPECT_EQ (plugin->getNumPrograms(), 85);
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
    EXPECT_EQ (plugin->getProgramName (0), "Default");
    EXPECT_EQ (plugin->getProgramName (1), "Minimum");
    EXPECT_EQ (plugin->getProgramName (24), "Dynamic Widener");
}

TEST_P (HostedPlugin, ProcessesBlocksInBothPrecisions)
{
    const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    ASSERT_GE (channels, 2);

    plugin->prepareToPlay (48000.0, 256);

    const auto run = [&] (auto sampleType)
    {
        using Sample = decltype (sampleType);
        juce::AudioBuffer<Sample> buffer (channels, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 8; ++block)
        {
            for (int channel = 0; channel < channels; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, (Sample) (0.5 * std::sin (0.05 * (block * 256 + i))));

            plugin->processBlock (buffer, midi);

            for (int channel = 0; channel < plugin->getTotalNumOutputChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << channel << " " << i;
        }
    };

    run (0.0f);

    if (plugin->supportsDoublePrecisionProcessing())
    {
        plugin->releaseResources();
        plugin->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        plugin->prepareToPlay (48000.0, 256);
        run (0.0);
    }

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (formats), formatName);

TEST_F (HostedVst3Plugin, UsesTheMasterBypassAsTheHostsBypass)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getParameterIndex(), 125);
    EXPECT_EQ (bypass->getName (100), juce::String ("Master bypass"));
}

TEST_F (HostedVst3Plugin, NegotiatesTheProductsBusLayouts)
{
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 1)->getName(), "Sidechain");

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out, juce::AudioChannelSet sidechain)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.inputBuses.add (sidechain);
        result.outputBuses.add (out);
        return result;
    };

    struct Case { juce::AudioProcessor::BusesLayout layout; bool accepted; };
    const Case cases[] = {
        { layout (stereo, stereo, mono), true },
        { layout (stereo, stereo, stereo), true },
        { layout (mono, mono, mono), true },
        { layout (mono, mono, stereo), false },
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
