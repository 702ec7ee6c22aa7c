#include "tests/smartops/LearnControllerTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

using namespace learnTest;

namespace
{
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder = kzvtest::scratchFolder().getNonexistentChildFile ("kzv-shutdown", "", false);
};

juce::File writeLongWav (const juce::File& file, int seconds)
{
    juce::AudioBuffer<float> buffer (1, seconds * 44100);
    PinkNoise noise (23, 0.2);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, (float) noise.next());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    return file;
}

// Ends the test program loudly when a step does not finish in time: a hang fails instead of
// blocking the run.
class Watchdog
{
public:
    explicit Watchdog (int seconds)
        : thread ([this, seconds] {
              std::unique_lock<std::mutex> lock (mutex);

              if (! condition.wait_for (lock, std::chrono::seconds (seconds), [this] { return done; }))
              {
                  std::cerr << "hung: the processors did not go" << std::endl;
                  std::abort();
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            done = true;
        }

        condition.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::thread thread;
};

// One instance as a host runs it: its audio thread processes pink noise until told to stop.
struct RunningInstance
{
    explicit RunningInstance (int index) : processor (makeProcessor())
    {
        processor->setInstanceName ("Track " + juce::String (index), false);
        writers->holdRuns = true;
        writers->fragment = "<KZVVeskZQ bandGain_1=\"3.00\"/>";
        processor->getLearnController().setResultWriters (writers);
        learnSignal (*processor, pinkNoise (2, 24000, (unsigned) index));

        audio = std::thread ([this, index] {
            PinkNoise noise ((unsigned) index + 100);
            juce::AudioBuffer<double> buffer (2, 256);

            while (! stopAudio)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const double sample = noise.next();
                    buffer.setSample (0, i, sample);
                    buffer.setSample (1, i, sample);
                }

                productTest::processBlock (*processor, buffer);
            }
        });
    }

    // A host stops processing before it deletes the instance.
    void destroy()
    {
        stopAudio = true;
        audio.join();
        processor.reset();
    }

    std::unique_ptr<KestruneVeskZQAudioProcessor> processor;
    std::shared_ptr<RecordingWriters> writers = std::make_shared<RecordingWriters>();
    std::atomic<bool> stopAudio { false };
    std::thread audio;
};
} // namespace

// Four instances, one running an operation, one learning, one analysing a file and one doing all
// three, while a panel walks the live controllers and another instance takes references from
// them; the instances go in random order.
TEST (LearnControllerShutdown, ProcessorsGoInAnyOrderWhileTheyWork)
{
    TemporaryFolder folder;
    const auto longFile = writeLongWav (folder.folder.getChildFile ("long.wav"), 30);

    for (const unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        const Watchdog watchdog (120);
        std::vector<std::unique_ptr<RunningInstance>> instances;

        for (int i = 0; i < 4; ++i)
            instances.push_back (std::make_unique<RunningInstance> (i));

        for (const int i : { 0, 3 })
        {
            auto& controller = instances[(size_t) i]->processor->getLearnController();
            controller.usePinkNoiseReference();
            controller.requestOperation (0, fullRequest());
            ASSERT_TRUE (waitFor ([&] { return instances[(size_t) i]->writers->running.load(); }));
        }

        for (const int i : { 1, 3 })
            instances[(size_t) i]->processor->getLearnController().startLearning();

        for (const int i : { 2, 3 })
            ASSERT_TRUE (instances[(size_t) i]->processor->getLearnController().startFileAnalysis (longFile));

        std::atomic<bool> stop { false };

        // The panel's walk: every live controller learns a little, under the set's lock.
        std::thread panel ([&] {
            while (! stop)
            {
                const platform::ScopedLock lock (LearnController::liveLearnControllersLock());

                for (auto* controller : LearnController::liveLearnControllers())
                {
                    if (controller->isLearning())
                        controller->updateLearning (0);
                    else
                        controller->startLearning();
                }
            }
        });

        // An instance that outlives them all takes them as references.
        ScriptedInstance observer;
        std::thread referencing ([&] {
            while (! stop)
                for (const auto& name : observer.controller.getOtherInstanceNames())
                    if (observer.controller.canUseInstanceAsReference (name))
                        observer.controller.setReferenceFromInstance (name);
        });

        std::vector<size_t> order { 0, 1, 2, 3 };
        std::shuffle (order.begin(), order.end(), std::mt19937 (seed));

        for (const auto index : order)
        {
            const auto& writers = instances[index]->writers;
            instances[index]->destroy();

            // A held run gave up between its passes.
            EXPECT_FALSE (writers->running.load());
        }

        stop = true;
        panel.join();
        referencing.join();

        const platform::ScopedLock lock (LearnController::liveLearnControllersLock());
        EXPECT_EQ (LearnController::liveLearnControllers().size(), 1u); // the observer's
    }
}

// A controller goes while its file analysis runs: the analysis stops before the tables it
// writes go.
TEST (LearnControllerShutdown, AControllerGoesDuringAFileAnalysis)
{
    TemporaryFolder folder;
    const auto longFile = writeLongWav (folder.folder.getChildFile ("long.wav"), 30);
    const Watchdog watchdog (60);

    auto instance = std::make_unique<ScriptedInstance>();
    ASSERT_TRUE (instance->controller.startFileAnalysis (longFile));
    ASSERT_TRUE (waitFor ([&] { return instance->controller.getFileAnalysisProgress() >= 1; }));
    instance.reset();
}

// The processor's destructor waits for an operation in progress, which gives up at its next
// pass: nothing is applied.
TEST (LearnControllerShutdown, AProcessorGoesDuringAnOperation)
{
    const Watchdog watchdog (60);
    RunningInstance instance (7);
    auto& controller = instance.processor->getLearnController();
    controller.usePinkNoiseReference();
    controller.requestOperation (0, fullRequest());
    ASSERT_TRUE (waitFor ([&] { return instance.writers->running.load(); }));
    ASSERT_TRUE (waitFor ([&] { return instance.writers->passes.load() > 3; }));

    instance.destroy();
    EXPECT_FALSE (instance.writers->running.load());
    EXPECT_EQ (instance.writers->callsOf (0), 1);
}
