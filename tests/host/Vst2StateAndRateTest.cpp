#include "RawVst2Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// What a VST 2.4 host hears after it hands the plug-in a state or a new rate: the settings of the
// state at the rate the host runs, from the first block on. Some hosts (Audacity among them)
// create an instance, resume it at 44.1 kHz and later send the project's rate, and the state,
// while it is resumed; the interface asks for a suspend around such a change, and both ways must
// sound the same.
namespace
{
using namespace rawvst2;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr double toneFrequency = 1000.0;
constexpr double toneAmplitude = 0.05;

// 5 ms at 48 kHz: five whole periods of the tone, so a window's level is the tone's.
constexpr int window = 240;

double tone (int channel, int frame)
{
    return channel < 2 ? toneAmplitude * std::sin (2.0 * pi * toneFrequency * frame / rate) : 0.0;
}

// Every parameter at the default program's value.
const auto defaults = productStateBlock ("");

// A bell of +12 dB at the tone's frequency on band 1, the automatic gain compensation off.
const auto bellAtTheTone =
    productStateBlock (R"(bandActive_1="1" bandType_1="1" bandGain_1="12" bandFreq_1="1000" eqAutoGainParam="0")");

class Vst2StateAndRate : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (host.effect(), nullptr); }

    void setState (const std::vector<char>& block)
    {
        auto copy = block;
        host.dispatch (op::setChunk, 0, (std::intptr_t) copy.size(), copy.data());
    }

    int latency() const { return host.effect()->initialDelay; }

    // The tone's gain through the plug-in, in dB, over each 5 ms of the first `frames` after
    // the plug-in's latency, measured against the input it delays.
    std::vector<double> gainsPerWindow (int frames, int blockSize)
    {
        const int delay = latency();
        const auto output = host.process (frames + delay, blockSize, tone);
        std::vector<double> gains;

        for (int start = 0; start + window <= frames; start += window)
        {
            double in = 0.0, out = 0.0;

            for (int i = start; i < start + window; ++i)
            {
                in += tone (0, i) * tone (0, i);
                out += (double) output[0][(size_t) (i + delay)] * output[0][(size_t) (i + delay)];
            }

            gains.push_back (10.0 * std::log10 (out / in));
        }

        return gains;
    }

    // Every window's gain from the second on (the first holds the filters' start) is +12 dB.
    static void expectTwelveDecibelsThroughout (const std::vector<double>& gains)
    {
        ASSERT_GT (gains.size(), 2u);

        for (size_t w = 1; w < gains.size(); ++w)
            EXPECT_NEAR (gains[w], 12.0, 0.05) << "from " << w * 5 << " ms";
    }

    Host host;
};
} // namespace

TEST_F (Vst2StateAndRate, ABellSetWithANewRateSoundsAtThatRateWhicheverWayTheRateComes)
{
    struct Case
    {
        const char* what;
        bool suspendAroundTheChange;
        int firstBlockSize; // the block size of the first resume; the host runs 8192 later
    };

    const Case cases[] = { { "rate and block size sent while resumed", false, 8192 },
                           { "rate and a larger block size sent while resumed", false, 512 },
                           { "suspended around the change, as VST 2.4 asks", true, 8192 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // A fresh resume at the project's rate tells the latency the plug-in has there.
        host.resume (rate, 8192);
        const int latencyAtRate = latency();

        setState (defaults);
        host.resume (44100.0, c.firstBlockSize);
        host.process (4410, c.firstBlockSize, tone);
        setState (bellAtTheTone);

        if (c.suspendAroundTheChange)
            host.dispatch (op::mainsChanged, 0, 0);

        host.dispatch (op::setSampleRate, 0, 0, nullptr, (float) rate);
        host.dispatch (op::setBlockSize, 0, 8192);

        if (c.suspendAroundTheChange)
            host.dispatch (op::mainsChanged, 0, 1);

        EXPECT_EQ (latency(), latencyAtRate) << "the host reads the latency at the new rate";
        expectTwelveDecibelsThroughout (gainsPerWindow (9600, 8192));
    }
}

TEST_F (Vst2StateAndRate, AStateSetIntoARunningInstanceSoundsFromItsFirstBlock)
{
    // The host set the state while the plug-in ran on at the old settings, and processes next:
    // the gain does not glide up from where it was.
    for (const int blockSize : { 8192, 1024, 64 })
    {
        SCOPED_TRACE (blockSize);
        setState (defaults);
        host.resume (rate, blockSize);
        host.process (4800, blockSize, tone);

        setState (bellAtTheTone);
        expectTwelveDecibelsThroughout (gainsPerWindow (9600, blockSize));

        // Back to the defaults the same way: the tone passes unchanged at once.
        setState (defaults);
        const auto gains = gainsPerWindow (4800, blockSize);

        for (size_t w = 1; w < gains.size(); ++w)
            EXPECT_NEAR (gains[w], 0.0, 0.01) << "from " << w * 5 << " ms";
    }
}

namespace
{
constexpr int qualityParameter = 130;
constexpr const char* qualityNames[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };

// A tone whose frequency is a fraction of whatever rate runs, on the main input.
double anyRateTone (int channel, int frame)
{
    return channel < 2 ? 0.25 * std::sin (2.0 * pi * 0.0213 * frame + channel) : 0.0;
}

// The frames in which two renders differ.
int framesThatDiffer (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    int differing = 0;

    for (size_t frame = 0; frame < a[0].size(); ++frame)
        for (size_t channel = 0; channel < a.size(); ++channel)
            if (a[channel][frame] != b[channel][frame])
            {
                ++differing;
                break;
            }

    return differing;
}
} // namespace

TEST_F (Vst2StateAndRate, AStateRestoredBeforeTheFirstBlockRendersAsOneSetBeforeTheResume)
{
    // A destructive render in Audacity: the instance is resumed at 44.1 kHz with its defaults,
    // then given the state and the project's rate, and renders 8192 frames a block.
    constexpr int frames = 3 * 8192;

    for (const double projectRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int quality = 0; quality < 5; ++quality)
        {
            SCOPED_TRACE (std::to_string ((int) projectRate) + " Hz, " + qualityNames[quality]);
            const auto state = productStateBlock ("qualityParam=\"" + std::to_string (quality) + "\"");

            // The VST 2.4 order: the state, then the resume at the project's rate.
            host.suspend();
            setState (state);
            host.resume (projectRate, 8192);
            const int expectedLatency = latency();
            const auto expected = host.process (frames, 8192, anyRateTone);

            host.suspend();
            setState (defaults);
            host.resume (44100.0, 8192);
            setState (state);
            host.dispatch (op::setSampleRate, 0, 0, nullptr, (float) projectRate);
            host.dispatch (op::setBlockSize, 0, 8192);
            EXPECT_EQ (latency(), expectedLatency);

            const auto rendered = host.process (frames, 8192, anyRateTone);
            EXPECT_EQ (framesThatDiffer (rendered, expected), 0);

            // With every band at rest the input passes through, delayed, once the oversampling
            // filters, which start from silence, have taken in the tone; "Precise" and "Insane"
            // colour it on the way.
            if (quality == 1 || quality == 2)
                continue;

            double largestError = 0.0;

            for (int frame = expectedLatency + 2048; frame < frames; ++frame)
                for (int channel = 0; channel < 2; ++channel)
                    largestError = std::max (largestError, std::abs (rendered[(size_t) channel][(size_t) frame]
                                                                     - anyRateTone (channel, frame - expectedLatency)));

            EXPECT_LT (largestError, 1.0e-6);
        }
    }
}

TEST_F (Vst2StateAndRate, AQualityChangedBetweenBlocksTakesEffectInTheNextBlock)
{
    // The engine starts afresh in another quality: its delays begin empty, so the output falls
    // silent for the latency's length. That gap marks the block that took the change.
    constexpr int blockSize = 512;
    constexpr int blocksBefore = 49;

    struct Case
    {
        const char* what;
        bool byState;
    };

    for (const auto& c : { Case { "a host's value", false }, Case { "a state", true } })
    {
        SCOPED_TRACE (c.what);
        host.suspend();
        setState (defaults);
        host.resume (44100.0, blockSize);
        const int delay = latency();
        ASSERT_GT (delay, 0);

        const auto before = host.process (blocksBefore * blockSize, blockSize, anyRateTone);
        ASSERT_NE (before[0].back(), 0.0f);

        // "Eco", from the default "Precise-".
        if (c.byState)
            setState (productStateBlock (R"(qualityParam="0")"));
        else
            host.effect()->setParameter (host.effect(), qualityParameter, 0.0f);

        const auto after = host.process (2 * blockSize, blockSize, anyRateTone);
        int silent = 0;

        while (silent < (int) after[0].size() && after[0][(size_t) silent] == 0.0f)
            ++silent;

        // Silent from the first frame of the block after the change, for the latency and the
        // filters' first response to the tone; the new engine sounds within that block.
        EXPECT_GE (silent, delay) << "the gap begins with the first block after the change";
        EXPECT_LT (silent, blockSize);
    }
}
