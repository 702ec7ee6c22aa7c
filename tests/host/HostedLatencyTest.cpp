#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// The latency a host compensates must be the delay the audio really has: an impulse through a
// flat setting comes out unchanged, exactly the reported number of frames later.
namespace
{
using namespace hosted;

class HostedLatency : public HostedPluginTest
{
protected:
    // Brings the instance to a quality and fixed-latency setting and prepares it afresh at the
    // rate, as a host does when it starts playback; returns the latency the host then sees.
    int prepareWith (double rate, int qualityChoice, bool fixedLatencyOn)
    {
        plugin->prepareToPlay (rate, blockSize);

        // The settings reach the plug-in with the audio, as a host's automation does.
        setHostValue (*plugin, quality, (float) qualityChoice / 4.0f);
        setHostValue (*plugin, fixedLatency, fixedLatencyOn ? 1.0f : 0.0f);
        play<float> (*plugin, blockSize, { blockSize }, silence);

        plugin->releaseResources();
        plugin->prepareToPlay (rate, blockSize);

        // A VST3 host reads the latency before it activates the plug-in, which prepares then and
        // asks the host to read it again from its message thread.
        dispatchPendingMessages();
        return plugin->getLatencySamples();
    }

    // The frames by which an impulse comes out later on every output channel; -1 when the
    // impulse came out changed.
    int measureImpulseDelay()
    {
        constexpr int impulseFrame = 100;
        constexpr double height = 0.25;
        std::vector<std::vector<double>> output;
        const auto check = play<float> (
            *plugin, frames, { blockSize }, [] (int, int frame) { return frame == impulseFrame ? height : 0.0; },
            &output);

        EXPECT_TRUE (check.clean()) << check.firstFault;
        int delay = -1;

        for (const auto& channel : output)
        {
            const int peak = peakFrame (channel);

            if (std::abs (channel[(size_t) peak] - height) > 1e-3 || (delay >= 0 && peak - impulseFrame != delay))
                return -1;

            delay = peak - impulseFrame;
        }

        return delay;
    }

    static constexpr int blockSize = 512;
    static constexpr int frames = 8192;
    const Signal silence = [] (int, int) { return 0.0; };
};

const char* const qualityNames[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };
constexpr int defaultQuality = 3;
} // namespace

TEST_P (HostedLatency, IsTheDelayOfAnImpulseAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        const int latency = prepareWith (rate, defaultQuality, true);
        EXPECT_GT (latency, 0) << rate;
        EXPECT_EQ (measureImpulseDelay(), latency) << rate << " Hz";
        plugin->releaseResources();
    }
}

TEST_P (HostedLatency, IsTheDelayOfAnImpulseInEveryQuality)
{
    for (const double rate : { 48000.0, 192000.0 })
    {
        for (int choice = 0; choice < 5; ++choice)
        {
            for (const bool fixed : { true, false })
            {
                const int latency = prepareWith (rate, choice, fixed);
                ASSERT_EQ (hostText (*plugin, quality), qualityNames[choice]);
                EXPECT_EQ (measureImpulseDelay(), latency)
                    << rate << " Hz, " << qualityNames[choice] << (fixed ? ", fixed latency" : "");
                plugin->releaseResources();
            }
        }
    }
}

TEST_P (HostedLatency, ChangesWhileAudioRunsReachTheHost)
{
    const int before = prepareWith (48000.0, defaultQuality, true);

    // The automation switches the fixed latency off while audio runs, and the plug-in tells the
    // host: a VST3 host from the message thread, a VST2 host in its next call.
    ASSERT_EQ (parameter (fixedLatency).getName (100), juce::String ("Fixed Latency"));
    setHostValue (*plugin, fixedLatency, 0.0f);
    play<float> (*plugin, blockSize, { blockSize }, silence);

    const int after = waitForLatencyChange (*plugin, before);
    EXPECT_LT (after, before);
    EXPECT_EQ (measureImpulseDelay(), after);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedLatency, testing::ValuesIn (bothFormats()), formatName);
