#include "tests/product/ProductTestSupport.h"

#include "dsp/engine/ServedRates.h"

#include <gtest/gtest.h>

#include <limits>
#include <malloc.h>

using namespace productTest;

namespace
{
constexpr double infinity = std::numeric_limits<double>::infinity();

// Bytes the heap holds for the program (small blocks and mapped ones).
long long heapInUse()
{
    const auto info = mallinfo2();
    return (long long) info.uordblks + (long long) info.hblkhd;
}

// What a host's preparation left behind must stay far below what an engine sized for the rate
// would take (gigabytes at 1e9 Hz).
constexpr long long preparationAllowance = 32ll * 1024 * 1024;

// A lively setting: every stage works on the signal, so a pass-through is not the engine's.
Settings livelySettings()
{
    auto settings = transparentSettings();
    settings.insert (settings.end(), { { bandIndex (0, bandActive), "On" },
                                       { bandIndex (0, bandGain), "12" },
                                       { wideDynActive, "On" },
                                       { wideDynLookahead, "On" },
                                       { masterGain, "-6" } });
    return settings;
}

struct HostValues
{
    const char* what;
    double rate;
    int blockSize;
};

// Rates the engine does not serve: the audio passes through as it came, the latency and the tail
// are 0, and nothing is allocated for the rate.
const HostValues unserved[] = {
    { "infinite rate", infinity, 512 },
    { "negative infinite rate", -infinity, 512 },
    { "NaN rate", std::numeric_limits<double>::quiet_NaN(), 512 },
    { "zero rate", 0.0, 512 },
    { "negative rate", -48000.0, 512 },
    { "1e9 Hz", 1.0e9, 512 },
    { "just above the highest rate", std::nextafter (servedRates::highest, infinity), 512 },
    { "just below the lowest rate", std::nextafter (servedRates::lowest, 0.0), 512 },
    { "smallest denormal rate", std::numeric_limits<double>::denorm_min(), 512 },
    { "largest double rate", std::numeric_limits<double>::max(), 512 },
    { "infinite rate, block size 0", infinity, 0 },
    { "NaN rate, negative block size", std::numeric_limits<double>::quiet_NaN(), -1 },
    { "1e9 Hz, largest block size", 1.0e9, std::numeric_limits<int>::max() },
};

TEST (HostValues, RatesTheEngineDoesNotServePassTheAudioThroughWithFiniteTailAndNoLatency)
{
    const auto input = noise (2, 3000, 5);

    for (const auto& values : unserved)
    {
        SCOPED_TRACE (values.what);
        auto processor = makePrepared (livelySettings());
        ASSERT_GT (processor->getLatencySamples(), 0);

        const auto heapBefore = heapInUse();
        prepare (*processor, values.rate, values.blockSize);
        EXPECT_LT (heapInUse() - heapBefore, preparationAllowance);

        EXPECT_FALSE (processor->isRateServed());
        EXPECT_EQ (processor->getLatencySamples(), 0);
        EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
        EXPECT_EQ (render (*processor, input, 512), input);

        // A quality change while unserved neither prepares the engine at the rate nor reports
        // its latency.
        setText (*processor, quality, "Eco");
        setText (*processor, quality, "Insane");
        EXPECT_EQ (render (*processor, input, 100), input);
        EXPECT_EQ (processor->getLatencySamples(), 0);
        EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);

        // Single precision, in place and through the conversion buffer alike.
        juce::AudioBuffer<float> block (2, 700);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 700; ++i)
                block.setSample (c, i, (float) input[(size_t) c][(size_t) i]);

        const juce::AudioBuffer<float> original (block);
        processBlock (*processor, block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 700; ++i)
                ASSERT_EQ (block.getSample (c, i), original.getSample (c, i)) << c << " " << i;
    }
}

// Back at a served rate the engine runs again as if the unserved preparation had not been.
TEST (HostValues, AServedRateAfterAnUnservedOneProcessesAgain)
{
    const auto input = noise (2, 4000, 9);
    auto reference = makePrepared (livelySettings(), 96000.0);
    prepare (*reference, 48000.0, 512);
    const auto expected = render (*reference, input);

    auto processor = makePrepared (livelySettings(), 96000.0);
    prepare (*processor, infinity, 512);
    prepare (*processor, 48000.0, 512);

    EXPECT_TRUE (processor->isRateServed());
    EXPECT_EQ (processor->getLatencySamples(), reference->getLatencySamples());
    EXPECT_EQ (processor->getTailLengthSeconds(), reference->getTailLengthSeconds());
    EXPECT_GT (largestDifference (expected, input), 0.01);
    EXPECT_LT (largestDifference (render (*processor, input), expected), 1e-12);
}

// The edges of the range are served: the output is finite and the tail is the latency in
// seconds.
TEST (HostValues, TheEdgesOfTheRangeAreServed)
{
    for (const double rate : { servedRates::lowest, servedRates::highest })
    {
        SCOPED_TRACE (rate);
        auto processor = makePrepared (livelySettings(), rate);
        EXPECT_TRUE (processor->isRateServed());

        const int latency = processor->getLatencySamples();
        EXPECT_GT (latency, 0);
        EXPECT_NEAR (processor->getTailLengthSeconds(), latency / rate, 1e-15);

        const auto input = noise (2, 6000, 3);
        const auto output = render (*processor, input);

        for (const auto& channel : output)
            for (const double sample : channel)
                ASSERT_TRUE (std::isfinite (sample));

        EXPECT_GT (largestDifference (output, input), 0.01) << "the engine works on the signal";
    }
}

// A host's block size is a hint: none makes the processor allocate beyond its largest
// conversion buffer, and blocks of any length are processed whole.
TEST (HostValues, NoBlockSizeAllocatesWithoutBound)
{
    const auto input = noise (2, 70000, 11);
    auto reference = makePrepared (livelySettings(), 48000.0, 512);
    prepare (*reference, 48000.0, 512);
    const auto expected = render (*reference, input, 70000);

    for (const int blockSize : { std::numeric_limits<int>::max(), 0, -1, std::numeric_limits<int>::min(), 1 })
    {
        SCOPED_TRACE (blockSize);
        auto processor = makePrepared (livelySettings(), 48000.0, 512);

        const auto heapBefore = heapInUse();
        prepare (*processor, 48000.0, blockSize);
        EXPECT_LT (heapInUse() - heapBefore, preparationAllowance);
        EXPECT_TRUE (processor->isRateServed());

        EXPECT_LT (largestDifference (render (*processor, input, 70000), expected), 1e-12);

        // A single-precision block longer than the conversion buffer goes through it in parts.
        juce::AudioBuffer<float> block (2, 70000);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 70000; ++i)
                block.setSample (c, i, (float) input[(size_t) c][(size_t) i]);

        processBlock (*processor, block);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 70000; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i)));
    }
}
} // namespace
