/*
 * Checks the float entry points of the processor, which widen the host's buffer to double, call
 * processDoubleBlock in chunks of at most the prepared size and narrow the outputs back.
 * AdapterProbe stands at the far end: it records what arrives and answers with a known function of
 * the input. Each test fills a buffer with rampBuffer, sends it through process and compares both
 * the recorded input and the returned samples exactly. Further tests cover missing channels, heap
 * use and results too small for a normal float.
 */
#include "tests/processor/ProcessorTestSupport.h"

#include "platform/ScopedFlushDenormals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// Records the double blocks the adapter hands over and answers each sample with
// 2 x + channel, so that the copy back can be told from the input.
class AdapterProbe : public KestruneAudioProcessor
{
public:
    // The mono side chain gives three inputs against two outputs, so channel 2 is one that goes in
    // and must not come back.
    AdapterProbe()
        : KestruneAudioProcessor (ProductParameters::createParameters(), {},
                                  BusesProperties()
                                      .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                      .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                                      .withInput ("Sidechain", juce::AudioChannelSet::mono(), true),
                                  {})
    {
    }

    void applyParameter (int) override {}

    void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed) override
    {
        // Switched off where allocations are counted, because the vectors below grow on the heap.
        if (recording)
        {
            blockLengths.push_back (buffer.getNumSamples());
            bypassedFlags.push_back (bypassed);
            channelCounts.push_back (buffer.getNumChannels());
            // Samples are appended per channel, so the chunks of one long host block line up as
            // one signal in here.
            seen.resize ((size_t) buffer.getNumChannels());

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    seen[(size_t) c].push_back (buffer.getSample (c, i));
        }

        // The side chain is overwritten too, so a copy back of one channel too many would show.
        // Channel 1, frame 0 goes in as 0.25 and is answered with 1.5.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, 2.0 * buffer.getSample (c, i) + c);
    }

    bool recording = true;
    std::vector<int> blockLengths;
    std::vector<bool> bypassedFlags;
    std::vector<int> channelCounts;
    std::vector<std::vector<double>> seen;
};

// Channel c, frame i holds (c + 1) / 8 + i / 4096: exact in single precision.
float rampValue (int channel, int frame)
{
    // Each value is a multiple of 1/4096 below 1 for the lengths used here, well within a float's
    // 24 bits. That lets the tests compare with equality instead of a tolerance.
    return (float) (channel + 1) / 8.0f + (float) frame / 4096.0f;
}

juce::AudioBuffer<float> rampBuffer (int channels, int frames)
{
    juce::AudioBuffer<float> buffer (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, rampValue (c, i));

    return buffer;
}

void process (AdapterProbe& processor, juce::AudioBuffer<float>& buffer, bool bypassed = false)
{
    juce::MidiBuffer midi;

    if (bypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
}
} // namespace

TEST (SinglePrecisionAdapter, WidensEveryInputChannelAndNarrowsTheOutputsBack)
{
    AdapterProbe processor;
    ASSERT_EQ (processor.getTotalNumInputChannels(), 3);
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 2);
    processor.prepareToPlay (48000.0, 512);

    auto buffer = rampBuffer (3, 100);
    process (processor, buffer);

    ASSERT_EQ (processor.channelCounts, std::vector<int> { 3 });
    ASSERT_EQ (processor.blockLengths, std::vector<int> { 100 });

    for (int c = 0; c < 3; ++c)
    {
        for (int i = 0; i < 100; ++i)
        {
            // Indexing is valid because the asserts above have established three channels of 100
            // frames.
            ASSERT_EQ (processor.seen[(size_t) c][(size_t) i], (double) rampValue (c, i)) << c << " " << i;

            // The outputs come back; the side chain keeps what the host put there.
            const float expected = c < 2 ? (float) (2.0 * rampValue (c, i) + c) : rampValue (c, i);
            ASSERT_EQ (buffer.getSample (c, i), expected) << c << " " << i;
        }
    }
}

TEST (SinglePrecisionAdapter, ChannelsTheHostBufferLacksReadAsSilence)
{
    AdapterProbe processor;
    processor.prepareToPlay (48000.0, 512);

    // Two channels for a processor with three inputs: the adapter still hands over three and fills
    // the last with zeros.
    auto buffer = rampBuffer (2, 64);
    process (processor, buffer);

    ASSERT_EQ (processor.channelCounts, std::vector<int> { 3 });
    EXPECT_EQ (processor.seen[2], std::vector<double> (64, 0.0));
    EXPECT_EQ (buffer.getSample (1, 10), (float) (2.0 * rampValue (1, 10) + 1));
}

TEST (SinglePrecisionAdapter, BlocksLongerThanPreparedRunInChunksOfThePreparedSize)
{
    // Here chunks lists the lengths of the expected calls in order: 200 frames prepared for 64
    // give three full chunks and a rest of 8. Without any prepareToPlay the chunk size is 512, so
    // 1000 frames give 512 and 488.
    struct Case
    {
        const char* what;
        int prepared;
        int frames;
        std::vector<int> chunks;
    };
    const Case cases[] = {
        { "longer than prepared", 64, 200, { 64, 64, 64, 8 } },
        { "exactly prepared", 64, 128, { 64, 64 } },
        { "shorter", 64, 10, { 10 } },
        { "no frames: still one call, for the pending changes", 64, 0, { 0 } },
        { "never prepared", 0, 1000, { 512, 488 } },
    };

    for (const auto& c : cases)
    {
        AdapterProbe processor;

        if (c.prepared > 0)
            processor.prepareToPlay (48000.0, c.prepared);

        auto buffer = rampBuffer (3, c.frames);
        // Bypassed, to see that the flag reaches every chunk and not just the first.
        process (processor, buffer, true);

        EXPECT_EQ (processor.blockLengths, c.chunks) << c.what;
        EXPECT_EQ (processor.bypassedFlags, std::vector<bool> (c.chunks.size(), true)) << c.what;

        // Channel 0 adds nothing, so the answer is twice the ramp. Checking each frame shows that
        // every chunk went back to its own place in the host's buffer.
        for (int i = 0; i < c.frames; ++i)
            ASSERT_EQ (buffer.getSample (0, i), (float) (2.0 * rampValue (0, i))) << c.what << " " << i;
    }
}

TEST (SinglePrecisionAdapter, AllocatesNothing)
{
    AdapterProbe processor;
    processor.recording = false;
    processor.prepareToPlay (44100.0, 256);

    // Longer than prepared on purpose: 1000 frames at 256 make four chunks a block (3 x 256 +
    // 232), so the chunking is counted too.
    auto buffer = rampBuffer (3, 1000);
    juce::MidiBuffer midi;
    // Counting starts here, after the buffers and the preparation have taken their memory.
    const ScopedAllocationCount count;

    for (int block = 0; block < 50; ++block)
        processor.processBlock (buffer, midi);

    EXPECT_EQ (count.allocations(), 0);
    EXPECT_EQ (count.deallocations(), 0);
}

TEST (SinglePrecisionAdapter, NarrowsResultsBelowSinglePrecisionToZero)
{
    // Answers with values that are normal in double precision, the first two far below the
    // smallest normal float.
    struct FaintProbe : AdapterProbe
    {
        void processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool) override
        {
            // The first two would survive as subnormal floats, since the smallest normal one is
            // about 1.2e-38. 1.0e-30 is small but normal and must come through.
            const double faint[] = { 1.0e-40, -3.0e-42, 1.0e-30 };

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, faint[i % 3]);
        }
    };

    FaintProbe processor;
    processor.prepareToPlay (48000.0, 512);
    // Were the thread flushing already, the zeros below would say nothing about the adapter.
    ASSERT_FALSE (platform::flushesDenormals());

    auto buffer = rampBuffer (3, 99);
    process (processor, buffer);

    // Only the two outputs, since the side chain is not copied back. A result of -0.0 also counts
    // as equal to 0.0f.
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 99; ++i)
        {
            const float expected = i % 3 == 2 ? 1.0e-30f : 0.0f;
            ASSERT_EQ (buffer.getSample (c, i), expected) << c << " " << i;
        }
    }

    // The adapter must leave the caller's floating-point mode as it found it.
    EXPECT_FALSE (platform::flushesDenormals());
}
