#include "tests/host/HostTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

// Automation as hosts play it and as busy hosts mix it with their own threads: every parameter
// moving every 32 frames, and changes, program changes and state saves from other threads while
// the audio runs. The output stays finite and free of denormals, and afterwards the instance
// comes back to its defaults and works as before.
namespace
{
using namespace hosted;

// A mix of noise and tones at a sensible level.
double music (int channel, int frame)
{
    return 0.2 * std::sin (0.0123 * frame * (channel + 1)) + 0.1 * std::sin (0.37 * frame + channel)
           + 0.05 * std::sin (2.1 * frame);
}

class HostedAutomation : public HostedPluginTest
{
protected:
    void SetUp() override
    {
        HostedPluginTest::SetUp();
        ASSERT_NE (plugin, nullptr);
        defaults = saveState (*plugin);
    }

    // Back on the saved defaults and prepared afresh, an impulse comes out unchanged after the
    // reported latency: nothing the automation did stuck.
    void expectBackToNormal()
    {
        plugin->setStateInformation (defaults.getData(), (int) defaults.getSize());
        EXPECT_TRUE (saveState (*plugin) == defaults);

        plugin->releaseResources();
        plugin->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
        plugin->prepareToPlay (48000.0, 512);
        dispatchPendingMessages();

        const int latency = plugin->getLatencySamples();
        std::vector<std::vector<double>> output;
        const auto check = play<float> (
            *plugin, 4096, { 512 }, [] (int, int frame) { return frame == 100 ? 0.25 : 0.0; }, &output);
        EXPECT_TRUE (check.clean()) << check.firstFault;

        for (const auto& channel : output)
        {
            const int peak = peakFrame (channel);
            EXPECT_EQ (peak - 100, latency);
            EXPECT_NEAR (channel[(size_t) peak], 0.25, 1e-3);
        }

        plugin->releaseResources();
    }

    juce::MemoryBlock defaults;
};
} // namespace

TEST_P (HostedAutomation, EveryParameterMovingEvery32FramesKeepsTheOutputClean)
{
    constexpr int blockSize = 32;
    constexpr int blocks = 750; // half a second at 48 kHz
    juce::Random random (32);

    for (const auto precision : { juce::AudioProcessor::singlePrecision, juce::AudioProcessor::doublePrecision })
    {
        plugin->setProcessingPrecision (precision);
        plugin->prepareToPlay (48000.0, blockSize);
        OutputCheck total;

        for (int block = 0; block < blocks; ++block)
        {
            for (int p = 0; p < modelParameterCount; ++p)
                setHostValue (*plugin, p, random.nextFloat());

            const auto check =
                playInPreparedPrecision (*plugin, blockSize, { blockSize }, [block] (int channel, int frame) {
                    return music (channel, block * blockSize + frame);
                });

            total.nonFinite += check.nonFinite;
            total.denormals += check.denormals;

            if (total.firstFault.isEmpty() && check.firstFault.isNotEmpty())
                total.firstFault = "block " + juce::String (block) + ": " + check.firstFault;
        }

        EXPECT_TRUE (total.clean()) << (precision == juce::AudioProcessor::doublePrecision ? "double: " : "single: ")
                                    << total.nonFinite << " non-finite, " << total.denormals << " denormal; first "
                                    << total.firstFault;
        plugin->releaseResources();
    }

    expectBackToNormal();
}

TEST_P (HostedAutomation, ChangesFromOtherThreadsWhileAudioRunsKeepTheOutputClean)
{
    static constexpr int blockSize = 64;
    constexpr long minimumBlocks = 200, minimumChanges = 2000;
    plugin->prepareToPlay (48000.0, blockSize);

    std::atomic<bool> running { true };
    std::atomic<long> blocksPlayed { 0 }, changesMade { 0 };
    OutputCheck audio;

    // The host's audio thread.
    std::thread audioThread ([&] {
        for (int block = 0; running; ++block)
        {
            const auto check = play<float> (*plugin, blockSize, { blockSize }, [block] (int channel, int frame) {
                return music (channel, block * blockSize + frame);
            });

            audio.nonFinite += check.nonFinite;
            audio.denormals += check.denormals;

            if (audio.firstFault.isEmpty())
                audio.firstFault = check.firstFault;

            ++blocksPlayed;
        }
    });

    // A control surface, say: random parameters at random values, in bursts. It pauses now and
    // then because JUCE's VST2 host takes one unfair lock for parameter calls and the audio
    // alike, so a thread that never paused would starve the audio thread of the test host.
    std::thread controlThread ([&] {
        juce::Random random (64);

        while (running)
        {
            setHostValue (*plugin, random.nextInt (modelParameterCount), random.nextFloat());

            if (++changesMade % 64 == 0)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The host's message thread: its own loop, a program change now and then and the state
    // saved, as an automatic backup does while the music plays; for a second and a half, and on
    // a busy machine until the other threads have done enough (within a minute).
    juce::Random random (128);
    const auto start = juce::Time::getMillisecondCounter();
    const auto enough = [&] {
        const auto elapsed = juce::Time::getMillisecondCounter() - start;
        return elapsed > 60000 || (elapsed > 1500 && blocksPlayed >= minimumBlocks && changesMade >= minimumChanges);
    };

    for (int round = 0; ! enough(); ++round)
    {
        runMessageLoop (20);

        if (round % 5 == 0)
            plugin->setCurrentProgram (random.nextInt (factoryPresetCount));

        if (round % 7 == 0)
        {
            EXPECT_GT (saveState (*plugin).getSize(), 8u);
        }
    }

    running = false;
    controlThread.join();
    audioThread.join();

    EXPECT_GE (blocksPlayed.load(), minimumBlocks);
    EXPECT_GE (changesMade.load(), minimumChanges);
    EXPECT_TRUE (audio.clean()) << audio.nonFinite << " non-finite, " << audio.denormals << " denormal; first "
                                << audio.firstFault;

    // The host plays on and runs its loop before it loads the defaults, so what JUCE's VST3 host
    // still queues from the control thread (handed to the plug-in with a block), and what the
    // plug-in tells it back, arrives before the restore rather than after it.
    play<float> (*plugin, blockSize, { blockSize }, [] (int, int) { return 0.0; });
    dispatchPendingMessages();

    plugin->releaseResources();
    expectBackToNormal();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedAutomation, testing::ValuesIn (bothFormats()), formatName);
