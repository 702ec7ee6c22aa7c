#include "tests/product/ProductTestSupport.h"

#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>

using namespace productTest;

namespace
{
// Host block lengths in turn: single sub-blocks, partial ones, long blocks, an empty one and
// one longer than the prepared size (the float adapter splits it).
constexpr int blockLengths[] = { 32, 32, 100, 512, 7, 0, 32, 1500, 31, 64 };

struct RunCase
{
    Layout layout;
    bool singlePrecision;
    bool withEditor;
};

// An open editor lets the analyser run.
struct ProcessorWithEditor : KestruneVeskZQAudioProcessor
{
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 100); }
    };

    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
    bool hasEditor() const override { return true; }
};

// Plays many blocks and, before every one, moves a few random parameters to random values
// through the host's adaptors (the lock-free automation path), so that every group of
// applyParameter runs on the audio thread: band types and links, quality, channel modes,
// lookahead and fixed latency among them.
template <typename Sample>
void playWithRandomChanges (KestruneVeskZQAudioProcessor& processor, int blocks, unsigned seed, long& allocations,
                            long& deallocations)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> anyParameter (0, numParameters - 1);
    std::uniform_real_distribution<float> anyValue (0.0f, 1.0f);
    std::normal_distribution<double> signal (0.0, 0.2);

    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<Sample> buffer (channels, 1500);
    const auto& adaptors = processor.getParameters();

    for (int block = 0; block < blocks; ++block)
    {
        for (int change = 0; change < 3; ++change)
            adaptors[anyParameter (generator)]->setValue (anyValue (generator));

        const int frames = blockLengths[(size_t) block % std::size (blockLengths)];
        buffer.setSize (channels, frames, false, false, true);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, (Sample) signal (generator));

        {
            juce::MidiBuffer midi;
            const platform::ScopedLock processing (processor.getCallbackLock());
            const ScopedAllocationCount count;
            processor.processBlock (buffer, midi);
            allocations += count.allocations();
            deallocations += count.deallocations();
        }

        // The message thread's share: quality changes, rulers, side-chain copies, latency.
        if (block % 20 == 19)
            processor.performDeferredWork();
    }
}
} // namespace

TEST (ProcessorRealTime, BlocksAllocateNothingWhileEveryParameterChangesAtRandom)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const RunCase runs[] = {
        { Layout::stereoWithMonoSidechain, false, true },
        { Layout::stereoWithStereoSidechain, true, false },
        { Layout::stereo, false, false },
        { Layout::mono, true, true },
        { Layout::monoWithSidechain, false, false },
    };

    unsigned seed = 1;

    for (const auto& run : runs)
    {
        ProcessorWithEditor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (run.withEditor ? processor.createEditorIfNeeded()
                                                                           : nullptr);
        prepare (processor, 48000.0, 512, run.layout);
        ASSERT_EQ (processor.isEditorOpen(), run.withEditor);

        long allocations = 0, deallocations = 0;

        if (run.singlePrecision)
            playWithRandomChanges<float> (processor, 3000, seed++, allocations, deallocations);
        else
            playWithRandomChanges<double> (processor, 3000, seed++, allocations, deallocations);

        EXPECT_EQ (allocations, 0) << "layout " << (int) run.layout;
        EXPECT_EQ (deallocations, 0) << "layout " << (int) run.layout;
    }
}
