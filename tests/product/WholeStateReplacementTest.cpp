#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A host that replaces the whole state of a running instance (a state block, a program it
// selects) hears the new settings from the next block's first sample, as from an instance
// prepared afresh with them: no glide from the settings before. A change of one value keeps its
// smoothing.
namespace
{
using namespace productTest;

constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneFrequency = 1000.0;

// 5 ms: five whole periods of the tone.
constexpr int window = 240;

Signal tone (int frames)
{
    Signal signal (2, std::vector<double> ((size_t) frames));

    for (auto& channel : signal)
        for (int i = 0; i < frames; ++i)
            channel[(size_t) i] = 0.05 * std::sin (2.0 * pi * toneFrequency * i / rate);

    return signal;
}

// The tone's gain through the processor, in dB, over each 5 ms after the processor's latency.
std::vector<double> toneGains (KestruneVeskZQAudioProcessor& processor, int frames)
{
    const int latency = processor.getLatencySamples();
    const auto input = tone (frames + latency);
    const auto output = render (processor, input, blockSize);
    std::vector<double> gains;

    for (int start = 0; start + window <= frames; start += window)
    {
        double in = 0.0, out = 0.0;

        for (int i = start; i < start + window; ++i)
        {
            in += input[0][(size_t) i] * input[0][(size_t) i];
            out += output[0][(size_t) (i + latency)] * output[0][(size_t) (i + latency)];
        }

        gains.push_back (10.0 * std::log10 (out / in));
    }

    return gains;
}

// A bell of the given gain at the tone's frequency, the automatic gain compensation off.
Settings bellAtTheTone (const char* gain)
{
    return { { bandIndex (0, bandActive), "On" },
             { bandIndex (0, bandType), "Bell" },
             { bandIndex (0, bandFreq), "1000" },
             { bandIndex (0, bandGain), gain },
             { eqAutoGain, "Off" } };
}

// A running instance at its defaults, with a tenth of a second of the tone behind it.
std::unique_ptr<KestruneVeskZQAudioProcessor> makeRunning()
{
    auto processor = makePrepared ({}, rate, blockSize);
    render (*processor, tone (4800), blockSize);
    return processor;
}

// From the second window on (the first holds the tone's jump as the switch comes), the running
// instance's gains are those of the fresh one.
void expectGainsOfTheFreshInstance (const std::vector<double>& gains, const std::vector<double>& fresh)
{
    ASSERT_EQ (gains.size(), fresh.size());

    for (size_t w = 1; w < gains.size(); ++w)
        EXPECT_NEAR (gains[w], fresh[w], 0.02) << "from " << w * 5 << " ms";
}
} // namespace

TEST (WholeStateReplacement, ARestoredStateSoundsFromTheFirstBlockAsInAFreshInstance)
{
    KestruneVeskZQAudioProcessor source;
    applySettings (source, bellAtTheTone ("12"));
    const auto block = saveState (source);

    auto running = makeRunning();
    restoreState (*running, block);
    const auto gains = toneGains (*running, 4800);

    KestruneVeskZQAudioProcessor fresh;
    restoreState (fresh, block);
    prepare (fresh, rate, blockSize);
    const auto freshGains = toneGains (fresh, 4800);

    expectGainsOfTheFreshInstance (gains, freshGains);

    for (size_t w = 1; w < gains.size(); ++w)
        EXPECT_NEAR (gains[w], 12.0, 0.05) << "from " << w * 5 << " ms";
}

TEST (WholeStateReplacement, AProgramTheHostSelectsSoundsFromTheFirstBlockAsInAFreshInstance)
{
    // Static and dynamic programs, on bands, the wide band and the cut filters.
    for (const int program : { 9, 10, 11, 21, 1 })
    {
        SCOPED_TRACE (program);
        auto running = makeRunning();
        running->setCurrentProgram (program);
        const auto gains = toneGains (*running, 4800);

        KestruneVeskZQAudioProcessor fresh;
        fresh.setCurrentProgram (program);
        prepare (fresh, rate, blockSize);
        expectGainsOfTheFreshInstance (gains, toneGains (fresh, 4800));
    }
}

TEST (WholeStateReplacement, AChangeOfOneValueStillGlides)
{
    auto processor = makePrepared (bellAtTheTone ("0"), rate, blockSize);
    render (*processor, tone (4800), blockSize);

    setText (*processor, bandIndex (0, bandGain), "12");
    const auto gains = toneGains (*processor, 9600);

    EXPECT_LT (gains[1], 11.5) << "the gain rises towards its new value";
    EXPECT_NEAR (gains.back(), 12.0, 0.05) << "and gets there";
}
