#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts the host's latency re-reads.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        latencyChanges += details.latencyChanged ? 1 : 0;
    }

    int latencyChanges = 0;
};

// A processor created while a wrapper of the type announces itself.
std::unique_ptr<TestProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<TestProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    return processor;
}

// A test processor that can show an editor.
struct ProcessorWithEditor : TestProcessor
{
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (100, 100); }
    };

    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
};

// A test processor whose preparations report a latency as a product's do: the applications on
// the way request the latency of an engine not yet complete, then the preparation reports the
// engine's.
struct PreparingProcessor : TestProcessor
{
    void prepareReporting (int onTheWay, int engineLatency)
    {
        setLatencyDeferred (onTheWay);
        reportPreparedLatency (engineLatency);
    }
};
} // namespace

TEST (LatencyReport, WhileAudioRunsAChangeWaitsForTheMessageThread)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    LatencyListener host;
    processor->addListener (&host);
    processor->prepareToPlay (48000.0, 512);

    processor->setLatencyDeferred (300);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "the host keeps the old latency for now";
    EXPECT_EQ (host.latencyChanges, 0);
    EXPECT_EQ (processor->getRequestedLatency(), 300);
    EXPECT_TRUE (processor->takeLatencyChangeNotice (false));
    EXPECT_TRUE (processor->takeLatencyChangeNotice (false)) << "only looked at";

    // No editor is open: the message thread reports it.
    processor->performDeferredWork();
    EXPECT_EQ (processor->getLatencySamples(), 300);
    EXPECT_GE (host.latencyChanges, 1);
    EXPECT_FALSE (processor->takeLatencyChangeNotice (false));

    // The same latency again changes nothing.
    host.latencyChanges = 0;
    processor->setLatencyDeferred (300);
    EXPECT_FALSE (processor->takeLatencyChangeNotice (false));
    processor->performDeferredWork();
    EXPECT_EQ (host.latencyChanges, 0);

    processor->removeListener (&host);
}

TEST (LatencyReport, WhenAudioIsStoppedOrUnderAaxTheChangeIsReportedAtOnce)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::WrapperType type;
        bool prepared;
    };
    const Case cases[] = {
        { "VST3, not prepared", juce::AudioProcessor::wrapperType_VST3, false },
        { "VST2, not prepared", juce::AudioProcessor::wrapperType_VST, false },
        { "AAX, prepared", juce::AudioProcessor::wrapperType_AAX, true },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (c.type);

        if (c.prepared)
            processor->prepareToPlay (48000.0, 512);

        processor->setLatencyDeferred (123);
        EXPECT_EQ (processor->getLatencySamples(), 123) << c.what;
        EXPECT_FALSE (processor->takeLatencyChangeNotice (false)) << c.what;
    }
}

TEST (LatencyReport, ReleasingResourcesReportsAChangeNotYetReported)
{
    // Once the audio has stopped the host may read the latency at any time (a VST3 host reads it
    // before it activates the plug-in again): it is the engine's from then on.
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    LatencyListener host;
    processor->addListener (&host);
    processor->prepareToPlay (48000.0, 512);
    processor->setLatencyDeferred (77);
    ASSERT_TRUE (processor->takeLatencyChangeNotice (false));

    processor->releaseResources();
    EXPECT_FALSE (processor->takeLatencyChangeNotice (false));
    EXPECT_EQ (processor->getRequestedLatency(), 77);
    EXPECT_EQ (processor->getLatencySamples(), 77);
    EXPECT_EQ (host.latencyChanges, 1);

    processor->performDeferredWork();
    EXPECT_EQ (processor->getLatencySamples(), 77);
    EXPECT_EQ (host.latencyChanges, 1) << "reported once";

    // Nothing waiting: a release reports nothing.
    processor->prepareToPlay (48000.0, 512);
    processor->releaseResources();
    EXPECT_EQ (host.latencyChanges, 1);

    processor->removeListener (&host);
}

TEST (LatencyReport, AnOpenEditorReportsTheChangeItself)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    ProcessorWithEditor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.isEditorOpen());
    EXPECT_TRUE (processor.takeEditorOpenAtPrepare());
    EXPECT_FALSE (processor.takeEditorOpenAtPrepare()) << "taken once";

    processor.setLatencyDeferred (64);
    processor.performDeferredWork();
    EXPECT_TRUE (processor.takeLatencyChangeNotice (false)) << "left to the editor";
    EXPECT_EQ (processor.getLatencySamples(), 0);

    editor.reset();
    processor.performDeferredWork();
    EXPECT_FALSE (processor.isEditorOpen());
    EXPECT_EQ (processor.getLatencySamples(), 64);
}

TEST (LatencyReport, TheMessageThreadPicksUpTheChangeOnItsOwn)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->prepareToPlay (48000.0, 512);
    processor->setLatencyDeferred (512);

    // Runs the message loop as a host does, until the host has the latency or two seconds pass.
    struct Watch : juce::Timer
    {
        explicit Watch (TestProcessor& p) : processor (p) { startTimer (5); }

        void timerCallback() override
        {
            if (processor.getLatencySamples() == 512 || juce::Time::getMillisecondCounter() > deadline)
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
        }

        TestProcessor& processor;
        const juce::uint32 deadline = juce::Time::getMillisecondCounter() + 2000;
    };

    const Watch watch (*processor);
    juce::MessageManager::getInstance()->runDispatchLoop();

    EXPECT_EQ (processor->getLatencySamples(), 512);
}

TEST (LatencyReport, TheHostKeepsTheLatestLatencyWhenAPreparationAndTheMessageThreadReportAtOnce)
{
    // A VST2 host prepares the plug-in again on its own thread while the audio runs (a new rate),
    // and the message thread reports the change the preparation left on the way meanwhile. Once
    // both are done, the host reads the prepared latency, and the processor's record of what the
    // host reads agrees: a record ahead of the host would keep later reports from mending it.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST);
    PreparingProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<long> reports { 0 };
    std::thread messageThread ([&] {
        while (! stop)
        {
            processor.reportRequestedLatency();
            ++reports;
        }
    });

    int wrongRounds = 0;
    int firstWrong = -1;

    for (int round = 0; round < 20000; ++round)
    {
        const int prepared = 210 + round % 2;
        processor.prepareReporting (prepared + 1000, prepared);

        // A report that began after the preparation has ended.
        const long seen = reports.load();

        while (reports.load() < seen + 2)
            std::this_thread::yield();

        if (processor.getLatencySamples() != prepared || processor.getHostLatency() != prepared)
        {
            firstWrong = firstWrong < 0 ? round : firstWrong;
            ++wrongRounds;
        }
    }

    stop = true;
    messageThread.join();

    EXPECT_EQ (wrongRounds, 0) << "first in round " << firstWrong;
}
