#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

// Audio as hosts deliver it: every common rate, block sizes around the plug-in's 32-frame
// sub-blocks, blocks whose size changes from call to call, both precisions and every layout the
// format can negotiate. Whatever comes in, what goes out is finite and free of denormals.
namespace
{
using namespace hosted;

struct Layout
{
    const char* name;
    juce::AudioChannelSet main;
    juce::AudioChannelSet sidechain; // disabled: the side chain off
};

// The layouts a VST3 host negotiates through the framework. The VST2 wrapper flattens the
// buses into three input pins (left, right, side chain) and two output pins, which the host
// cannot renegotiate: there the side chain is on, fed or silent.
const Layout vst3Layouts[] = {
    { "stereo, side chain mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
    { "stereo, side chain stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
    { "stereo, side chain off", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled() },
    { "mono, side chain mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
    { "mono, side chain off", juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled() },
};

struct BlockPattern
{
    std::string name;
    int maximum;            // what the host prepares the plug-in for
    std::vector<int> sizes; // repeated until the signal ends
};

// Mostly short blocks, some long ones and now and then an empty one, as hosts send around loop
// points and automation breakpoints.
std::vector<int> varyingSizes (int maximum)
{
    juce::Random random (20240611);
    std::vector<int> sizes;

    for (int i = 0; i < 97; ++i)
    {
        const int kind = random.nextInt (10);
        sizes.push_back (kind == 0 ? 0 : kind < 7 ? 1 + random.nextInt (64) : 65 + random.nextInt (maximum - 64));
    }

    return sizes;
}

std::vector<BlockPattern> blockPatterns()
{
    std::vector<BlockPattern> patterns;

    for (const int size : { 1, 31, 32, 33, 257, 4096 })
        patterns.push_back ({ std::to_string (size) + "-frame blocks", size, { size } });

    patterns.push_back ({ "varying blocks", 4096, varyingSizes (4096) });
    return patterns;
}

// Deterministic white noise in [-1, 1).
double noise (int channel, int frame)
{
    auto x = (juce::uint32) (frame * 747796405u + (juce::uint32) channel * 2891336453u + 12345u);
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    return (double) x / 2147483648.0 - 1.0;
}

// A quarter of the frames a loud mix of noise and a sweep, a quarter the same 100 dB down (the
// dynamics and detectors near silence), then silence (the decay of every filter and of the
// dynamics' release). The side chain carries its own material.
Signal testSignal (int frames, double rate, int sidechainChannel)
{
    return [frames, rate, sidechainChannel] (int channel, int frame) {
        const int quarter = frames / 4;

        if (frame >= 2 * quarter)
            return 0.0;

        const double t = frame / rate;
        const double sweep = std::sin (2.0 * juce::MathConstants<double>::pi * (20.0 + 5000.0 * t) * t);
        const double level = frame < quarter ? 0.5 : 0.5e-5;
        const double material =
            channel == sidechainChannel ? noise (channel, frame) : 0.6 * noise (channel, frame) + 0.4 * sweep;
        return level * material;
    };
}

using ProcessingCase = std::tuple<FormatCase, double>;

class HostedProcessing : public testing::TestWithParam<ProcessingCase>
{
protected:
    void SetUp() override
    {
        format = std::get<0> (GetParam()).makeFormat();
        plugin = loadPlugin (*format, std::get<0> (GetParam()).path, description);
        ASSERT_NE (plugin, nullptr);
    }

    void TearDown() override { plugin.reset(); }

    // One run: the layout (when the format negotiates one), a factory preset, the side chain as
    // the detector when there is one, then audio in the given precision and blocks.
    void run (juce::AudioProcessor::ProcessingPrecision precision, const Layout* layout, int program,
              const BlockPattern& pattern, const juce::String& what)
    {
        plugin->setProcessingPrecision (precision);

        if (layout != nullptr)
        {
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout->main);
            buses.inputBuses.add (layout->sidechain);
            buses.outputBuses.add (layout->main);
            ASSERT_TRUE (plugin->setBusesLayout (buses)) << what;
        }

        plugin->setCurrentProgram (program);
        const bool sidechainOn = layout == nullptr || ! layout->sidechain.isDisabled();
        setHostValue (*plugin, sidechainMode, sidechainOn ? 0.5f : 0.0f); // "Ext SC" or "Int SC"

        const double rate = std::get<1> (GetParam());
        plugin->prepareToPlay (rate, pattern.maximum);

        const int sidechainChannel = sidechainOn ? plugin->getChannelCountOfBus (true, 0) : -1;
        const auto check =
            playInPreparedPrecision (*plugin, frames, pattern.sizes, testSignal (frames, rate, sidechainChannel));
        EXPECT_TRUE (check.clean()) << what << ": " << check.nonFinite << " non-finite, " << check.denormals
                                    << " denormal samples; first " << check.firstFault;
        EXPECT_GT (check.peak, 0.01) << what << ": no audio came out";

        plugin->releaseResources();
    }

    static constexpr int frames = 9000;

    juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string processingCaseName (const testing::TestParamInfo<ProcessingCase>& info)
{
    return std::string (std::get<0> (info.param).name) + "_" + std::to_string ((int) std::get<1> (info.param)) + "Hz";
}
} // namespace

TEST_P (HostedProcessing, GivesFiniteOutputWithoutDenormalsForEveryBlockPatternLayoutAndPrecision)
{
    ASSERT_TRUE (plugin->supportsDoublePrecisionProcessing());

    std::vector<const Layout*> layouts;

    if (std::get<0> (GetParam()).isVst3)
        for (const auto& layout : vst3Layouts)
            layouts.push_back (&layout);
    else
        layouts.push_back (nullptr);

    // Each run plays another factory preset, so that the runs of a rate cover all of them.
    int run = 0;

    for (const auto precision : { juce::AudioProcessor::singlePrecision, juce::AudioProcessor::doublePrecision })
    {
        for (const auto* layout : layouts)
        {
            for (const auto& pattern : blockPatterns())
            {
                const int program = (run++ * 7) % factoryPresetCount;
                const auto what =
                    juce::String (precision == juce::AudioProcessor::doublePrecision ? "double" : "single")
                    + " precision, " + (layout != nullptr ? layout->name : "three input pins") + ", " + pattern.name
                    + ", preset \"" + plugin->getProgramName (program) + "\"";
                this->run (precision, layout, program, pattern, what);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, HostedProcessing,
                          testing::Combine (testing::ValuesIn (bothFormats()),
                                            testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0)),
                          processingCaseName);
