#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// The framework's own step of its message loop (not in its headers): dispatches one message, or
// returns false at once when none waits.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

// Lets the framework's message loop run for a while, as a host's does between its calls.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Plays frames of the signal through the plug-in in single-precision host blocks; returns the
// output channels.
std::vector<std::vector<float>> runBlocks (juce::AudioPluginInstance& plugin, int channels, int frames, int blockSize,
                                           const std::function<float (int channel, int frame)>& signal)
{
    std::vector<std::vector<float>> output ((size_t) plugin.getTotalNumOutputChannels(), std::vector<float> ((size_t) frames));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        buffer.setSize (channels, n, false, false, true);

        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < n; ++i)
                buffer.setSample (channel, i, channel < 2 ? signal (channel, start + i) : 0.0f);

        plugin.processBlock (buffer, midi);

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (int i = 0; i < n; ++i)
                output[channel][(size_t) (start + i)] = buffer.getSample ((int) channel, i);
    }

    return output;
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

TEST_P (HostedPlugin, ReportsTheDelayOfAnImpulseAsItsLatency)
{
    // The "Default" preset is flat: an impulse comes out unchanged, only later.
    for (const double rate : { 44100.0, 96000.0 })
    {
        plugin->prepareToPlay (rate, 512);

        // A VST3 host reads the latency before it activates the plug-in, which prepares then and
        // asks the host to read it again from its message thread.
        runMessageLoop (200);
        const int latency = plugin->getLatencySamples();
        EXPECT_GT (latency, 0) << rate;

        const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
        const auto output = runBlocks (*plugin, channels, 4096, 512, [] (int, int frame) { return frame == 100 ? 0.25f : 0.0f; });

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& out = output[(size_t) channel];
            const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_EQ ((int) (peak - out.begin()) - 100, latency) << rate << " Hz, channel " << channel;
            EXPECT_NEAR (*peak, 0.25f, 1e-3f) << rate << " Hz, channel " << channel;
        }

        plugin->releaseResources();
    }
}

TEST_P (HostedPlugin, ALatencyChangeWhileAudioRunsReachesTheHost)
{
    plugin->prepareToPlay (48000.0, 512);
    runMessageLoop (200);
    const int before = plugin->getLatencySamples();
    const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    const auto impulse = [] (int, int frame) { return frame == 100 ? 0.25f : 0.0f; };

    // The "Default" preset holds the fixed latency on: the automation switches it off while
    // audio runs, and the plug-in tells the host from its message thread.
    auto* fixedLatency = plugin->getParameters()[137];
    ASSERT_EQ (fixedLatency->getName (100), juce::String ("Fixed Latency"));
    fixedLatency->setValue (0.0f);
    runBlocks (*plugin, channels, 512, 512, impulse);

    for (int wait = 0; wait < 100 && plugin->getLatencySamples() == before; ++wait)
        runMessageLoop (10);

    const int after = plugin->getLatencySamples();
    EXPECT_LT (after, before);

    const auto output = runBlocks (*plugin, channels, 4096, 512, impulse);
    const auto peak = std::max_element (output[0].begin(), output[0].end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ ((int) (peak - output[0].begin()) - 100, after);
    plugin->releaseResources();
}

TEST_P (HostedPlugin, ProcessesAudioThroughTheEngine)
{
    // Band 4 of the "Default" preset boosted by 12 dB at 1200 Hz.
    const auto& parameters = plugin->getParameters();
    auto* gain = parameters[2 + 18 * 3];
    ASSERT_EQ (gain->getName (100), juce::String ("Band 4 Gain"));
    gain->setValue (30.0f / 36.0f); // -18 to 18 dB, linear
    EXPECT_EQ (gain->getCurrentValueAsText(), "12.0");

    plugin->prepareToPlay (48000.0, 512);
    const int latency = plugin->getLatencySamples();
    const int channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    const auto input = [] (int channel, int frame) { return (float) (0.2 * std::sin (0.157 * frame + channel)); };
    const auto output = runBlocks (*plugin, channels, 9600, 512, input);

    // Well after the start, the boosted sine (1200 Hz) is louder than the delayed input.
    double inEnergy = 0.0, outEnergy = 0.0;

    for (int i = 4800; i < 9600; ++i)
    {
        inEnergy += std::pow (input (0, i - latency), 2.0);
        outEnergy += std::pow (output[0][(size_t) i], 2.0);
    }

    EXPECT_GT (outEnergy, 4.0 * inEnergy);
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
