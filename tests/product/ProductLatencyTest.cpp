#include "tests/product/ProductTestSupport.h"

#include <gtest/gtest.h>

using namespace productTest;

namespace
{
const char* const qualityTexts[] = { "Eco", "Precise", "Insane", "Precise-", "Insane-" };
constexpr int impulseFrame = 100;
constexpr double impulseLevel = 0.1;

// Transparent, but for the lookahead: the wide band's dynamics look ahead, with a threshold the
// impulse never reaches, so they delay and never act.
Settings latencySettings (const char* qualityText, bool lookahead, bool fixed)
{
    auto settings = transparentSettings();
    settings.insert (settings.end(), { { quality, qualityText },
                                       { wideDynActive, lookahead ? "On" : "Off" },
                                       { wideDynLookahead, lookahead ? "On" : "Off" },
                                       { wideDynThreshold, "0" },
                                       { fixedLatency, fixed ? "On" : "Off" } });
    return settings;
}

// Where an impulse comes out, on both channels; -1 when they differ.
int measuredDelay (KestruneVeskZQAudioProcessor& processor, int blockSize)
{
    Signal input (2, std::vector<double> (4096, 0.0));
    input[0][impulseFrame] = input[1][impulseFrame] = impulseLevel;

    const auto output = render (processor, input, blockSize);
    const int left = peakFrame (output[0]);
    const int right = peakFrame (output[1]);
    EXPECT_NEAR (output[0][(size_t) left], impulseLevel, 1e-3 * impulseLevel) << "the impulse passes";

    return left == right ? left - impulseFrame : -1;
}

const Signal silentBlock (2, std::vector<double> (512, 0.0));

// Sets a parameter from its text as a host's automation does, through its adaptor.
void hostSets (KestruneVeskZQAudioProcessor& processor, int index, const juce::String& text)
{
    auto* adaptor = processor.getParameters()[index];
    adaptor->setValue (adaptor->getValueForText (text));
}

// Counts the times the host is asked to read the latency again.
struct LatencyWatch : juce::AudioProcessorListener
{
    explicit LatencyWatch (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~LatencyWatch() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        rereads += details.latencyChanged ? 1 : 0;
    }

    juce::AudioProcessor& processor;
    int rereads = 0;
};

// Where in a host's stop and restart the message thread's deferred work runs: on Linux the
// framework runs it on a thread of its own, at any time.
enum class DeferredWork
{
    never,
    afterTheBlock,
    afterRelease,
    afterActivation
};

const char* describe (DeferredWork when)
{
    switch (when)
    {
        case DeferredWork::never:
            return "no deferred work";
        case DeferredWork::afterTheBlock:
            return "deferred work after the block";
        case DeferredWork::afterRelease:
            return "deferred work after the release";
        case DeferredWork::afterActivation:
            return "deferred work after the activation";
    }

    return "";
}

// Stops the audio as a host does.
void stopAsAHostDoes (KestruneVeskZQAudioProcessor& processor, DeferredWork when)
{
    if (when == DeferredWork::afterTheBlock)
        processor.performDeferredWork();

    processor.releaseResources();

    if (when == DeferredWork::afterRelease)
        processor.performDeferredWork();
}

// Starts the audio again as a VST3 host does, which reads the latency before it activates the
// plug-in (the framework's host does): returns the latency read then. The host hears of a
// change the activation makes only later, from another thread, so none may be needed.
int startAsAHostDoes (KestruneVeskZQAudioProcessor& processor, double rate, DeferredWork when)
{
    const int hostReads = processor.getLatencySamples();
    const LatencyWatch watch (processor);
    prepare (processor, rate, 512);

    if (when == DeferredWork::afterActivation)
        processor.performDeferredWork();

    EXPECT_EQ (watch.rereads, 0) << "the activation changed the latency the host read";
    return hostReads;
}
} // namespace

TEST (ProductLatency, TheLatencyReportedToTheHostIsTheDelayOfAnImpulse)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        int withoutLookahead = -1;

        for (const char* qualityText : qualityTexts)
        {
            for (const bool lookahead : { false, true })
            {
                for (const bool fixed : { false, true })
                {
                    auto processor = makePrepared (latencySettings (qualityText, lookahead, fixed), rate, 512);
                    const int reported = processor->getLatencySamples();

                    EXPECT_EQ (measuredDelay (*processor, 512), reported)
                        << rate << " Hz, " << qualityText << ", lookahead " << lookahead << ", fixed latency " << fixed;

                    // Lookahead and fixed latency add the same delay; without both the latency is
                    // that of the oversampling alone, the same in every quality.
                    if (! lookahead && ! fixed)
                    {
                        if (withoutLookahead < 0)
                            withoutLookahead = reported;

                        EXPECT_EQ (reported, withoutLookahead) << rate << " Hz, " << qualityText;
                    }
                    else
                    {
                        EXPECT_GT (reported, withoutLookahead) << rate << " Hz, " << qualityText;
                    }
                }
            }
        }
    }
}

TEST (ProductLatency, AChangeWhileAudioRunsReachesTheHostFromTheMessageThread)
{
    auto processor = makePrepared (latencySettings ("Precise", false, false), 48000.0, 512);
    const int before = processor->getLatencySamples();
    ASSERT_EQ (measuredDelay (*processor, 512), before);

    // The host's automation switches the fixed latency on while audio runs.
    auto* adaptor = processor->getParameters()[fixedLatency];
    adaptor->setValue (1.0f);
    render (*processor, Signal (2, std::vector<double> (512, 0.0)), 512);

    EXPECT_EQ (processor->getLatencySamples(), before) << "not from the audio thread";
    EXPECT_TRUE (processor->takeLatencyChangeNotice (false));
    const int requested = processor->getRequestedLatency();
    EXPECT_GT (requested, before);

    processor->performDeferredWork();
    EXPECT_EQ (processor->getLatencySamples(), requested);
    EXPECT_FALSE (processor->takeLatencyChangeNotice (false));
    EXPECT_EQ (measuredDelay (*processor, 512), requested);
}

TEST (ProductLatency, OddHostBlocksKeepTheSameDelay)
{
    for (const int blockSize : { 1, 31, 33, 100, 1024 })
    {
        auto processor = makePrepared (latencySettings ("Insane", true, false), 96000.0, blockSize);
        EXPECT_EQ (measuredDelay (*processor, blockSize), processor->getLatencySamples()) << blockSize;
    }
}

TEST (ProductLatency, AHostReadsTheDelayBeforeActivatingAfterAutomationWhileAudioRan)
{
    for (const double rate : { 48000.0, 192000.0 })
    {
        for (const bool fixedBefore : { false, true })
        {
            for (const auto when : { DeferredWork::never, DeferredWork::afterTheBlock, DeferredWork::afterRelease,
                                     DeferredWork::afterActivation })
            {
                auto processor = makePrepared (latencySettings ("Precise-", false, fixedBefore), rate, 512);

                // The automation reaches the plug-in with the audio: the fixed latency is applied
                // there, the quality is left to the message thread.
                hostSets (*processor, quality, "Insane-");
                hostSets (*processor, fixedLatency, fixedBefore ? "Off" : "On");
                render (*processor, silentBlock, 512);
                stopAsAHostDoes (*processor, when);

                const int hostReads = startAsAHostDoes (*processor, rate, when);
                EXPECT_EQ (hostText (*processor, quality), "Insane-");
                EXPECT_EQ (measuredDelay (*processor, 512), hostReads)
                    << rate << " Hz, fixed latency " << ! fixedBefore << ", " << describe (when);
            }
        }
    }
}

TEST (ProductLatency, AHostReadsTheDelayOfAStateRestoredWhileTheAudioWasStopped)
{
    for (const bool lookaheadRestored : { false, true })
    {
        for (const auto when : { DeferredWork::never, DeferredWork::afterRelease, DeferredWork::afterActivation })
        {
            // A session whose lookahead and fixed latency differ from the running ones is loaded
            // between two runs of the audio.
            const auto session =
                saveState (*makePrepared (latencySettings ("Insane", lookaheadRestored, lookaheadRestored)));
            auto processor =
                makePrepared (latencySettings ("Eco", ! lookaheadRestored, ! lookaheadRestored), 48000.0, 512);
            render (*processor, silentBlock, 512);
            stopAsAHostDoes (*processor, when);
            restoreState (*processor, session);
            EXPECT_TRUE (saveState (*processor) == session) << "a save gives the restored session back";

            const int hostReads = startAsAHostDoes (*processor, 48000.0, when);
            EXPECT_EQ (hostText (*processor, quality), "Insane");
            EXPECT_EQ (measuredDelay (*processor, 512), hostReads)
                << "lookahead and fixed latency " << lookaheadRestored << ", " << describe (when);
        }
    }
}

TEST (ProductLatency, AStateRestoredWhileAudioRunsIsInTheEngineBeforeTheNextBlock)
{
    const auto session = saveState (*makePrepared (latencySettings ("Insane", true, true)));
    auto processor = makePrepared (latencySettings ("Eco", false, false), 48000.0, 512);
    const int before = processor->getLatencySamples();

    restoreState (*processor, session);
    EXPECT_FALSE (processor->getStateController().isDspUpdatePending (fixedLatency));
    EXPECT_EQ (processor->getEngineFront().getQualityMode(), QualityMode::insane);
    EXPECT_GT (processor->getRequestedLatency(), before);

    // The host is told by the message thread, while the audio runs.
    EXPECT_TRUE (processor->takeLatencyChangeNotice (false)) << "deferred for the message thread";
    EXPECT_EQ (processor->getLatencySamples(), before);
}

TEST (ProductLatency, AnActivationLeavesNoNoticeOfALatencyItReportedItself)
{
    // The quality, the fixed latency and the rate all change while the audio is stopped: the
    // activation passes through latencies of the old settings at the new rate.
    auto processor = makePrepared (latencySettings ("Eco", false, false), 48000.0, 512);
    processor->releaseResources();
    hostSets (*processor, quality, "Insane");
    hostSets (*processor, fixedLatency, "On");
    prepare (*processor, 96000.0, 512);

    EXPECT_FALSE (processor->takeLatencyChangeNotice (false)) << "nothing left for the message thread";
    EXPECT_EQ (processor->getRequestedLatency(), processor->getLatencySamples());
    EXPECT_EQ (measuredDelay (*processor, 512), processor->getLatencySamples());
}
