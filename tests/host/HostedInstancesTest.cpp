#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

// Eight instances in one process, as a session with the plug-in on eight tracks: created and
// destroyed in random order while the others play, each keeping its own settings. The names
// the instances give themselves are not visible to a host; the processor tests check them.
namespace
{
using namespace hosted;

class HostedInstances : public HostedPluginTest
{};

struct Track
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    float gainPosition = 0.0f;
};

// Each track's output gain sits at its own host position.
float gainPositionOf (int track)
{
    return 0.1f + 0.1f * (float) track;
}
} // namespace

TEST_P (HostedInstances, EightComeAndGoInRandomOrderEachKeepingItsOwnSettings)
{
    constexpr int trackCount = 8;
    juce::Random random (8);
    std::vector<Track> tracks (trackCount);
    int nextSetting = 0;

    auto open = [&] (Track& track) {
        track.plugin = createInstance();
        ASSERT_NE (track.plugin, nullptr);
        track.gainPosition = gainPositionOf (nextSetting++ % trackCount);
        setHostValue (*track.plugin, outputGain, track.gainPosition);
        track.plugin->prepareToPlay (48000.0, 256);
    };

    auto checkAll = [&] {
        for (auto& track : tracks)
        {
            if (track.plugin == nullptr)
                continue;

            EXPECT_FLOAT_EQ (track.plugin->getParameters()[outputGain]->getValue(), track.gainPosition);
            const auto check = play<float> (*track.plugin, 512, { 256 }, [] (int channel, int frame) {
                return 0.1 * std::sin (0.05 * frame + channel);
            });
            EXPECT_TRUE (check.clean()) << check.firstFault;
            EXPECT_GT (check.peak, 0.0);
        }
    };

    for (auto& track : tracks)
        open (track);

    checkAll();

    // Sixty rounds of closing a random open track or opening a random closed one.
    auto randomTrack = [&] (bool isOpen) -> Track* {
        std::vector<Track*> candidates;

        for (auto& track : tracks)
            if ((track.plugin != nullptr) == isOpen)
                candidates.push_back (&track);

        return candidates.empty() ? nullptr : candidates[(size_t) random.nextInt ((int) candidates.size())];
    };

    for (int round = 0; round < 60; ++round)
    {
        if (auto* closing = random.nextBool() ? randomTrack (true) : nullptr)
        {
            closing->plugin->releaseResources();
            closing->plugin.reset();
            dispatchPendingMessages();
        }
        else if (auto* opening = randomTrack (false))
        {
            open (*opening);
        }

        if (round % 10 == 0)
            checkAll();
    }

    for (auto& track : tracks)
        if (track.plugin == nullptr)
            open (track);

    checkAll();

    // The session closes in yet another order.
    std::vector<int> order (trackCount);
    std::iota (order.begin(), order.end(), 0);
    std::shuffle (order.begin(), order.end(), std::mt19937 (88));

    for (const int track : order)
    {
        tracks[(size_t) track].plugin->releaseResources();
        tracks[(size_t) track].plugin.reset();
        dispatchPendingMessages();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedInstances, testing::ValuesIn (bothFormats()), formatName);
