#include "tests/processor/ProcessorTestSupport.h"
#include "tests/product/ProductTestSupport.h"
#include "tests/support/ModePrinting.h"
#include "tests/support/RealtimeThread.h"

#include "processor/DataIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace productTest;

namespace
{
constexpr double rate = 48000.0;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Renders the input, then enough silence to let the latency pass; returns the output frames
// that correspond to the input frames.
Signal renderAligned (KestruneVeskZQAudioProcessor& processor, Signal input, int blockSize)
{
    const int latency = processor.getLatencySamples();
    const int frames = (int) input[0].size();

    for (auto& channel : input)
        channel.resize ((size_t) (frames + latency), 0.0);

    auto output = render (processor, input, blockSize);

    for (auto& channel : output)
        channel.erase (channel.begin(), channel.begin() + latency);

    return output;
}

// Checks that the transparent engine passed every frame but those of the silenced range,
// which come out as silence.
void expectSilencedRange (const Signal& input, const Signal& output, int first, int last, const char* what)
{
    for (size_t c = 0; c < output.size(); ++c)
    {
        for (int i = 0; i < (int) output[c].size(); ++i)
        {
            const bool silenced = i >= first && i <= last;
            const double expected = silenced ? 0.0 : input[c][(size_t) i];
            ASSERT_NEAR (output[c][(size_t) i], expected, 1e-12) << what << ": channel " << c << " frame " << i;
        }
    }
}
} // namespace

TEST (ProductBlockPath, ABlockOf100FramesRunsAsSubBlocksOf32_32_32And4)
{
    // A NaN silences exactly the sub-block it arrives in, so it shows where sub-blocks begin.
    struct Case
    {
        int nanFrame;
        int first;
        int last;
    };
    const Case cases[] = { { 0, 0, 31 }, { 37, 32, 63 }, { 95, 64, 95 }, { 96, 96, 99 }, { 99, 96, 99 } };

    for (const auto& c : cases)
    {
        auto processor = makePrepared (transparentSettings(), rate, 100);
        auto input = noise (2, 100, 7);
        input[1][(size_t) c.nanFrame] = notANumber;

        const auto output = renderAligned (*processor, input, 100);
        input[1][(size_t) c.nanFrame] = 0.0;
        expectSilencedRange (input, output, c.first, c.last, "stereo");
        EXPECT_EQ (processor->getFrameCounter(), 100 + processor->getLatencySamples());
    }
}

TEST (ProductBlockPath, OutOfRangeSamplesSilenceOnlyTheirSubBlockOnTheStereoAndTheMonoPath)
{
    struct Case
    {
        const char* what;
        Layout layout;
        int channels;
        double bad;
    };
    const Case cases[] = {
        { "stereo, NaN", Layout::stereo, 2, notANumber },
        { "stereo, infinity", Layout::stereo, 2, std::numeric_limits<double>::infinity() },
        { "stereo, 100000", Layout::stereo, 2, 100000.0 },
        { "mono, NaN", Layout::mono, 1, notANumber },
        { "mono, -infinity", Layout::mono, 1, -std::numeric_limits<double>::infinity() },
        { "mono, -100000", Layout::mono, 1, -100000.0 },
    };

    for (const auto& c : cases)
    {
        auto processor = makePrepared (transparentSettings(), rate, 512, c.layout);
        auto input = noise (c.channels, 512, 3);
        input[0][5 + 32] = c.bad;

        const auto output = renderAligned (*processor, input, 512);
        input[0][5 + 32] = 0.0;
        expectSilencedRange (input, output, 32, 63, c.what);
    }

    // Just below the limit passes untouched.
    auto processor = makePrepared (transparentSettings(), rate, 512, Layout::mono);
    auto input = noise (1, 512, 3);
    input[0][40] = 99999.0;
    expectSilencedRange (input, renderAligned (*processor, input, 512), 1, 0, "mono, 99999");
}

TEST (ProductBlockPath, ABadSideChainNeverPoisonsTheDetectors)
{
    // A compressor listening to the side chain: a NaN there would stay in its level detector.
    Settings settings = transparentSettings();
    settings.insert (settings.end(), { { sidechainMode, "Ext SC" },
                                       { wideDynActive, "On" },
                                       { wideDynThreshold, "-40" },
                                       { wideDynRatio, "4" },
                                       { wideDynAttack, "1" } });

    for (const auto layout : { Layout::stereoWithMonoSidechain, Layout::monoWithSidechain })
    {
        auto processor = makePrepared (settings, rate, 256, layout);
        const int channels = processor->getTotalNumInputChannels();
        auto input = noise (channels, 4096, 11);
        input[(size_t) channels - 1][300] = notANumber;

        for (const auto& channel : render (*processor, input, 256))
            for (const double sample : channel)
                ASSERT_TRUE (std::isfinite (sample)) << (int) layout;
    }
}

TEST (ProductBlockPath, ABlockOfNoFramesStillAppliesPendingChanges)
{
    auto processor = makePrepared (transparentSettings(), rate, 512);
    auto* gain = processor->getParameters()[masterGain];

    // The host's automation path flags the change for the next block.
    gain->setValue (gain->getValueForText ("6.0"));
    ASSERT_TRUE (processor->getStateController().isDspUpdatePending (masterGain));

    juce::AudioBuffer<double> empty (2, 0);
    processBlock (*processor, empty);
    EXPECT_FALSE (processor->getStateController().isDspUpdatePending (masterGain));
    EXPECT_EQ (processor->getFrameCounter(), 0);

    const auto input = noise (2, 64, 5);
    const auto output = renderAligned (*processor, input, 64);
    EXPECT_NEAR (output[0][10], input[0][10] * std::pow (10.0, 6.0 / 20.0), 1e-12);
}

TEST (ProductBlockPath, AMonoSideChainFeedsBothDetectorChannelsOfAStereoInput)
{
    // "Dual Mono" detects each channel on its own side-chain channel: both must hear the side chain.
    Settings settings = transparentSettings();
    settings.insert (settings.end(), { { channels, "Dual Mono" },
                                       { sidechainMode, "Ext SC" },
                                       { wideDynActive, "On" },
                                       { wideDynThreshold, "-30" },
                                       { wideDynRatio, "inf" },
                                       { wideDynAttack, "0.1" } });

    const auto quiet = noise (2, 9600, 21, 0.01);

    for (const bool loudSidechain : { false, true })
    {
        auto processor = makePrepared (settings, rate, 480, Layout::stereoWithMonoSidechain);
        ASSERT_EQ (processor->getTotalNumInputChannels(), 3);

        auto input = quiet;
        input.push_back (loudSidechain ? noise (1, 9600, 22, 0.5)[0] : std::vector<double> (9600, 0.0));
        const auto output = render (*processor, input, 480);

        for (size_t c = 0; c < 2; ++c)
        {
            double inEnergy = 0.0, outEnergy = 0.0;

            for (size_t i = 4800; i < 9600; ++i)
            {
                inEnergy += quiet[c][i - (size_t) processor->getLatencySamples()]
                            * quiet[c][i - (size_t) processor->getLatencySamples()];
                outEnergy += output[c][i] * output[c][i];
            }

            if (loudSidechain)
                EXPECT_LT (outEnergy, 0.1 * inEnergy) << "channel " << c << " is compressed by the side chain";
            else
                EXPECT_NEAR (outEnergy, inEnergy, 1e-9 * inEnergy) << "channel " << c;
        }
    }
}

TEST (ProductBlockPath, SwitchingTheMainInputToMonoFlagsEveryParameterAndTakesTheMonoPath)
{
    auto processor = makePrepared (transparentSettings(), rate, 512, Layout::stereo);
    render (*processor, noise (2, 2048, 1), 512);
    EXPECT_FALSE (processor->isMonoInput());
    EXPECT_FALSE (processor->getEngineFront().isMonoEngineInUse());

    ASSERT_TRUE (processor->setBusesLayout (makeLayout (Layout::mono)));
    juce::AudioBuffer<double> buffer (1, 32);
    buffer.clear();
    processBlock (*processor, buffer);

    EXPECT_TRUE (processor->isMonoInput());
    EXPECT_TRUE ((bool) processor->getData (DataId::monoInput));
    EXPECT_TRUE (processor->getEngineFront().isMonoEngineInUse());

    int pending = 0;

    for (int index = 0; index < numParameters; ++index)
        pending += processor->getStateController().isDspUpdatePending (index) ? 1 : 0;

    // The flags came after the block's scan; since then only the priority list (with the
    // band filter groups it applies) and one parameter of the rotation were taken.
    EXPECT_GT (pending, numParameters / 2);

    // Once: the next block flags nothing more.
    processor->applyAllPendingParameters();
    processBlock (*processor, buffer);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_FALSE (processor->getStateController().isDspUpdatePending (index)) << index;
}

TEST (ProductBlockPath, TheHostsBypassedEntryIsNotedAndPassesTheBypassOn)
{
    auto processor = makePrepared (transparentSettings(), rate, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    processBlock (*processor, buffer, true);
    EXPECT_TRUE (processor->isHostBypassed());
    EXPECT_TRUE ((bool) processor->getData (DataId::hostBypassed));

    processBlock (*processor, buffer, false);
    EXPECT_FALSE (processor->isHostBypassed());
}

TEST (ProductBlockPath, TheSideChainIsEnabledOnlyWithAnActiveSecondInput)
{
    struct Case
    {
        Layout layout;
        bool enabled;
    };

    for (const auto& c : { Case { Layout::stereo, false }, Case { Layout::stereoWithMonoSidechain, true },
                           Case { Layout::stereoWithStereoSidechain, true }, Case { Layout::monoWithSidechain, true },
                           Case { Layout::mono, false } })
    {
        auto processor = makePrepared (transparentSettings(), rate, 512, c.layout);
        EXPECT_EQ (processor->isSidechainEnabled(), c.enabled) << (int) c.layout;

        juce::AudioBuffer<double> buffer (processor->getTotalNumInputChannels(), 32);
        buffer.clear();
        processBlock (*processor, buffer);
        EXPECT_EQ ((bool) processor->getData (DataId::sidechainEnabled), c.enabled) << (int) c.layout;
    }
}

TEST (ProductBlockPath, OfflineRenderingInTheHighestQualityRaisesTheMode)
{
    processorTest::writeSettingsFile ("rendering", { { "always_highest_quality", "yes" } });

    struct Case
    {
        const char* text;
        QualityMode offline;
        QualityMode realtime;
    };
    const Case cases[] = {
        { "Eco", QualityMode::insaneMinus, QualityMode::eco },
        { "Precise", QualityMode::insane, QualityMode::precise },
        { "Insane", QualityMode::insaneMinus, QualityMode::insane },
        { "Precise-", QualityMode::insaneMinus, QualityMode::preciseMinus },
        { "Insane-", QualityMode::insaneMinus, QualityMode::insaneMinus },
    };

    for (const auto& c : cases)
    {
        for (const bool offline : { false, true })
        {
            for (const auto layout : { Layout::stereo, Layout::mono })
            {
                KestruneVeskZQAudioProcessor processor;
                setText (processor, quality, c.text);
                processor.setNonRealtime (offline);
                prepare (processor, rate, 512, layout);
                EXPECT_TRUE (processor.isAlwaysHighestQuality());

                // A mono bus flags every parameter, the quality among them: it must stay raised.
                processor.applyAllPendingParameters();
                EXPECT_EQ (processor.getEngineFront().getQualityMode(), offline ? c.offline : c.realtime)
                    << c.text << (offline ? " offline" : " real time") << ((layout == Layout::mono) ? ", mono" : "");
            }
        }
    }
}

TEST (ProductBlockPath, TheQualityMovesTheAttackLimits)
{
    KestruneVeskZQAudioProcessor processor;
    prepare (processor, rate, 512);
    const int attacks[] = { 15, 33, 51, 69, 87, 105, 120 };

    setText (processor, quality, "Insane");

    for (const int index : attacks)
    {
        EXPECT_DOUBLE_EQ (parameterOf (processor, index).getLimitLow(), 0.01) << index;
        EXPECT_DOUBLE_EQ (parameterOf (processor, index).getLimitHigh(), 500.0) << index;
        EXPECT_DOUBLE_EQ (parameterOf (processor, index).getLimitDefault(), 10.0) << index;
    }

    setText (processor, bandIndex (2, bandDynAttack), "0.05");
    EXPECT_NEAR (parameterOf (processor, bandIndex (2, bandDynAttack)).getValue(), 0.05, 1e-6);

    setText (processor, quality, "Precise");

    for (const int index : attacks)
        EXPECT_DOUBLE_EQ (parameterOf (processor, index).getLimitLow(), 0.1) << index;

    EXPECT_DOUBLE_EQ (parameterOf (processor, bandIndex (2, bandDynAttack)).getValue(), 0.1) << "clamped to the limits";

    setText (processor, quality, "Insane-");
    EXPECT_DOUBLE_EQ (parameterOf (processor, 120).getLimitLow(), 0.01);
}

TEST (ProductBlockPath, AQualityChangeDuringABlockWaitsForTheMessageThread)
{
    auto processor = makePrepared (transparentSettings(), rate, 512);
    ASSERT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::preciseMinus);

    // The host sets it from another thread while a block runs, which holds the callback lock.
    auto* qualityAdaptor = processor->getParameters()[quality];
    {
        const platform::ScopedLock block (processor->getCallbackLock());
        std::thread ([&] { qualityAdaptor->setValue (qualityAdaptor->getValueForText ("Insane")); }).join();
    }

    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::preciseMinus);
    render (*processor, noise (2, 512, 2), 512);

    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::preciseMinus)
        << "preparing the engine allocates";
    EXPECT_FALSE (processor->getStateController().isDspUpdatePending (quality));

    processor->performDeferredWork();
    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::insane);
    EXPECT_DOUBLE_EQ (parameterOf (*processor, 120).getLimitLow(), 0.01);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_FALSE (processor->getStateController().isDspUpdatePending (index))
            << "every setting went to the new engine: " << index;

    // Still transparent: every setting reached the engine prepared afresh.
    const auto input = noise (2, 1024, 9);
    const auto output = renderAligned (*processor, input, 512);
    EXPECT_LT (largestDifference (input, output), 1e-12);
}

TEST (ProductBlockPath, AQualityTheHostSetsBetweenBlocksIsInTheEngineBeforeTheNextBlock)
{
    // From a thread that does not run in real time (a host's main thread, a render's), with no
    // block under way: the thread that sets it prepares the engine.
    auto processor = makePrepared (transparentSettings(), rate, 512);
    render (*processor, noise (2, 512, 2), 512);

    auto* qualityAdaptor = processor->getParameters()[quality];
    std::thread ([&] { qualityAdaptor->setValue (qualityAdaptor->getValueForText ("Eco")); }).join();

    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::eco);
    EXPECT_FALSE (processor->getStateController().isDspUpdatePending (quality));
    EXPECT_DOUBLE_EQ (parameterOf (*processor, 120).getLimitLow(), 0.1);

    // A real-time thread, which may be the host's audio thread between its blocks, leaves it
    // to the message thread as a block does.
    if (! kzvtest::runOnRealtimeThread ([&] { qualityAdaptor->setValue (qualityAdaptor->getValueForText ("Insane")); }))
        GTEST_SKIP() << "the system refuses a real-time thread here";

    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::eco);
    render (*processor, noise (2, 512, 2), 512);
    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::eco);
    processor->performDeferredWork();
    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::insane);
}

TEST (ProductBlockPath, OfflineABlockTakesAQualityChangeItself)
{
    // A render never depends on when the message thread runs.
    auto processor = makePrepared (transparentSettings(), rate, 512);
    processor->setNonRealtime (true);
    processor->setAlwaysHighestQuality (false);

    // Set while a block runs: the next block finds it.
    auto* qualityAdaptor = processor->getParameters()[quality];
    {
        const platform::ScopedLock block (processor->getCallbackLock());
        std::thread ([&] { qualityAdaptor->setValue (qualityAdaptor->getValueForText ("Eco")); }).join();
    }

    render (*processor, noise (2, 512, 2), 512);
    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::eco);
}

TEST (ProductBlockPath, TheEngineAQualityStartsPlaysTheSettingsGivenWithItFromItsFirstBlock)
{
    // Every band off in "Eco", from the defaults' active bands in "Precise-", as a host gives a
    // whole configuration, value by value, the quality among the last. The band types go to the
    // engine ahead of every other value: band 6 turns from a shelf into a bell with its new gain,
    // still active, and the auto gain moves off unity until the band is off. However the setting
    // arrives, the engine the quality starts passes the input through, delayed, from its first
    // frame.
    constexpr double highRate = 96000.0;

    enum class Path
    {
        hostBetweenBlocks,
        hostDuringABlock,
        editor,
        offlineDuringABlock
    };

    struct Case
    {
        const char* what;
        Path path;
    };

    for (const auto& c : { Case { "a host's values between blocks", Path::hostBetweenBlocks },
                           Case { "a host's values during a block", Path::hostDuringABlock },
                           Case { "the editor's values", Path::editor },
                           Case { "a host's values during an offline block", Path::offlineDuringABlock } })
    {
        SCOPED_TRACE (c.what);
        auto processor = std::make_unique<KestruneVeskZQAudioProcessor>();
        prepare (*processor, highRate, 512);

        if (c.path == Path::offlineDuringABlock)
        {
            processor->setNonRealtime (true);
            processor->setAlwaysHighestQuality (false);
        }

        Settings settings;

        for (int band = 0; band < bandCount; ++band)
        {
            settings.push_back ({ bandIndex (band, bandActive), "Off" });
            settings.push_back ({ bandIndex (band, bandType), "Bell" });
            settings.push_back ({ bandIndex (band, bandGain), band % 2 == 0 ? "4" : "-4" });
        }

        for (const Setting s :
             { Setting { fixedLatency, "Off" }, Setting { quality, "Eco" }, Setting { masterGain, "0" } })
            settings.push_back (s);

        const auto giveFromHost = [&] {
            std::thread ([&] {
                for (const auto& setting : settings)
                    setFromHost (*processor, setting.index, setting.text);
            }).join();
        };

        if (c.path == Path::hostBetweenBlocks)
        {
            giveFromHost();
        }
        else if (c.path == Path::editor)
        {
            applySettings (*processor, settings);
        }
        else
        {
            {
                const platform::ScopedLock block (processor->getCallbackLock());
                giveFromHost();
            }

            // In real time the next block leaves the quality to the message thread.
            if (c.path == Path::hostDuringABlock)
            {
                render (*processor, noise (2, 512, 3), 512);
                processor->performDeferredWork();
            }
        }

        const auto input = noise (2, (int) (0.25 * highRate), 5);
        const auto output = render (*processor, input, 512);
        ASSERT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::eco);

        // The host is told the new latency from the message thread; the engine has it now.
        const int latency = processor->getEngineFront().getLatencySamples();
        int differing = 0;

        for (size_t channel = 0; channel < output.size(); ++channel)
            for (int i = 0; i < (int) output[channel].size(); ++i)
                differing +=
                    output[channel][(size_t) i] != (i < latency ? 0.0 : input[channel][(size_t) (i - latency)]);

        EXPECT_EQ (differing, 0);

        // Dry and processed signals equal since the engine started: the loudness matcher's ratio
        // is exactly 1 on every frame, which holds its gain at unity but for the rounding of its
        // smoother's steady state.
        EXPECT_NEAR (processor->getEngineFront().getLoudnessMatchDb(), 0.0, 1.0e-5);
    }
}

TEST (ProductBlockPath, TheTailIsTheLatency)
{
    for (const char* fixed : { "Off", "On" })
    {
        auto settings = transparentSettings();
        settings.push_back ({ fixedLatency, fixed });

        for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
        {
            auto processor = makePrepared (settings, sampleRate, 512);
            const double tail = processor->getTailLengthSeconds();
            EXPECT_DOUBLE_EQ (tail, processor->getLatencySamples() / sampleRate) << sampleRate;
            EXPECT_GT (processor->getLatencySamples(), 0);

            // Counted in samples by truncation, as a VST2 host is told it, it is the whole latency.
            EXPECT_EQ ((int) (tail * sampleRate), processor->getLatencySamples())
                << sampleRate << " Hz, fixed latency " << fixed;
        }
    }
}

TEST (ProductBlockPath, SinglePrecisionBlocksRunThroughTheEngine)
{
    auto single = makePrepared (transparentSettings(), rate, 256);
    const int latency = single->getLatencySamples();
    juce::AudioBuffer<float> buffer (2, 256);

    const auto input = noise (2, 1024 + latency, 31);
    std::vector<float> output;

    for (int start = 0; start + 256 <= (int) input[0].size(); start += 256)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, (float) input[(size_t) c][(size_t) (start + i)]);

        processBlock (*single, buffer);

        for (int i = 0; i < 256; ++i)
            output.push_back (buffer.getSample (0, i));
    }

    for (size_t i = (size_t) latency; i < output.size(); ++i)
        ASSERT_EQ (output[i], (float) input[0][i - (size_t) latency]) << i;
}

TEST (ProductBlockPath, SinglePrecisionBlocksComputeWhatTheDoublePathComputesNarrowed)
{
    // The single-precision path reads and writes the host's samples directly where it can and
    // takes the widening adapter otherwise (a host block beyond the prepared size): either way
    // every output sample is the double path's for the same (single-precision) input, narrowed.
    struct Case
    {
        const char* what;
        Layout layout;
        const char* sidechain;
        int hostBlock;
        bool bypassed;
    };
    const Case cases[] = {
        { "stereo", Layout::stereo, "Int SC", 512, false },
        { "stereo, external side chain without a side-chain bus", Layout::stereo, "Ext SC", 100, false },
        { "stereo with a stereo side chain", Layout::stereoWithStereoSidechain, "Ext SC", 512, false },
        { "stereo with a mono side chain", Layout::stereoWithMonoSidechain, "Ext SC", 77, false },
        { "mono", Layout::mono, "Int SC", 512, false },
        { "mono with a side chain", Layout::monoWithSidechain, "Ext SC", 300, false },
        { "stereo, bypassed by the host", Layout::stereo, "Int SC", 512, true },
        { "stereo, blocks beyond the prepared size", Layout::stereo, "Int SC", 1500, false },
    };
    constexpr int prepared = 512;
    constexpr int frames = 6000;

    for (const auto& c : cases)
    {
        auto settings = transparentSettings();
        settings.insert (settings.end(), { { bandIndex (2, bandActive), "On" },
                                           { bandIndex (2, bandGain), "6" },
                                           { bandIndex (2, bandDynActive), "On" },
                                           { bandIndex (2, bandDynThreshold), "-30" },
                                           { filterMode, "Musical" },
                                           { sidechainMode, c.sidechain } });

        auto single = makePrepared (settings, rate, prepared, c.layout);
        auto twin = makePrepared (settings, rate, prepared, c.layout);
        const int channels = std::max (single->getTotalNumInputChannels(), single->getTotalNumOutputChannels());
        const int outputs = single->getTotalNumOutputChannels();

        // The input as single precision holds it, so that both paths see the same samples.
        auto input = noise (channels, frames, 5, 0.5);

        for (auto& channel : input)
            for (auto& sample : channel)
                sample = (double) (float) sample;

        const auto expected = render (*twin, input, c.hostBlock, c.bypassed);
        juce::AudioBuffer<float> buffer (channels, c.hostBlock);

        for (int start = 0; start < frames; start += c.hostBlock)
        {
            const int n = std::min (c.hostBlock, frames - start);
            buffer.setSize (channels, n, false, false, true);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, (float) input[(size_t) ch][(size_t) (start + i)]);

            processBlock (*single, buffer, c.bypassed);

            for (int ch = 0; ch < outputs; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), (float) expected[(size_t) ch][(size_t) (start + i)])
                        << c.what << ": channel " << ch << " frame " << start + i;
        }
    }
}

TEST (ProductBlockPath, SinglePrecisionResultsTooFaintForSinglePrecisionNarrowToZero)
{
    // -6 dB on samples just above the smallest normal single-precision number: the double
    // results are normal, but narrowed they would be denormals, which cost hosts dearly
    // further down the chain. Both the direct path and the adapter (blocks beyond the prepared
    // size) give zero instead.
    for (const int hostBlock : { 256, 1500 })
    {
        auto settings = transparentSettings();
        settings.push_back ({ masterGain, "-6" });
        auto processor = makePrepared (settings, rate, 512);
        juce::AudioBuffer<float> buffer (2, hostBlock);
        int zeros = 0;

        for (int start = 0; start < 8000; start += hostBlock)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < hostBlock; ++i)
                    buffer.setSample (c, i, ((start + i) % 2 == 0 ? 1.5f : -1.5f) * std::numeric_limits<float>::min());

            processBlock (*processor, buffer);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < hostBlock; ++i)
                {
                    const float sample = buffer.getSample (c, i);
                    ASSERT_NE (std::fpclassify (sample), FP_SUBNORMAL) << hostBlock << ": " << start + i;
                    zeros += sample == 0.0f ? 1 : 0;
                }
        }

        // Once the gain has settled, every result is one of them.
        EXPECT_GT (zeros, 4000) << hostBlock;
    }
}
