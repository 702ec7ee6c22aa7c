/*
 * Opens and closes product editors in various orders, with and without audio running, and checks
 * what outlives them. A helper thread plays the host's audio side while the test's own thread
 * creates editors, ticks their frames and destroys them. The two sides share the processor and a
 * few atomic flags and counters. The last test also keeps an operation running while first the
 * editor, then the audio and finally the processor go away.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "gui/editor/ProductEditorFactory.h"

#include "tests/smartops/LearnControllerTestSupport.h"
#include "tests/support/MessagePump.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Processes 48 kHz stereo blocks with a moving parameter on its own thread until stopped.
struct AudioThread
{
    // The processor is prepared before the thread starts, so the first block finds it ready. The
    // thread starts in the body, when the flags it reads are already initialised.
    explicit AudioThread (KestruneVeskZQAudioProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    // The join must come before releaseResources, or a block could still be in progress while the
    // resources go. The processor has to outlive this object.
    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto* gain = processor.getParameters()[0];

        for (int block = 0; ! stop; ++block)
        {
            // Refilled for each block, since processBlock writes its output into the same buffer.
            // Counting on from block * 256 keeps the sine continuous: block 1 starts at sample
            // 256.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (block * 256 + i)));

            // The value climbs from 0.00 to 0.99 in steps of 0.01 and starts again every 100
            // blocks. It is set before the callback lock is taken.
            if (gain != nullptr)
                gain->setValueNotifyingHost ((float) (block % 100) / 100.0f);

            {
                // As a plug-in wrapper calls it: under the callback lock.
                const juce::ScopedLock processing (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            // The flag only ever goes from true to false, so one bad sample in any block is still
            // seen at the end.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;

            // Counted after the check, so a test that has seen the count pass 10 knows those
            // blocks are already reflected in finite.
            ++blocks;
        }
    }

    KestruneVeskZQAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// The caller owns the editor and must destroy it before opening another on the same processor,
// because createEditorIfNeeded hands back an editor that is still active. The type check here is
// what the static casts in the tests rely on.
std::unique_ptr<juce::AudioProcessorEditor> open (KestruneVeskZQAudioProcessor& processor)
{
    installProductEditor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<KestruneVeskZQAudioProcessorEditor*> (editor.get()), nullptr);
    return editor;
}

// Result writers whose held run reads the engine front on every pass until the controller tells
// it to stop: a run that outlived the engine front would read freed memory (the sanitizers'
// run sees it).
class EngineReadingWriters : public learnTest::RecordingWriters
{
public:
    explicit EngineReadingWriters (KestruneVeskZQAudioProcessor& p) : processor (p) {}

    // Returns only once shouldStop says so. Running is cleared after the last read of the
    // processor, so a false value means that no further read follows from this run.
    juce::String writeStaticMatch (const std::vector<smartops::BandRecord>&, const smartops::OperationSettings&, bool,
                                   const smartops::StopCheck& shouldStop) const override
    {
        running = true;

        while (! shouldStop())
        {
            // The result is dropped; the call is made for its read of the engine front.
            processor.hasLearnCaptureRun();
            ++passes;
            std::this_thread::yield();
        }

        running = false;
        return fragment;
    }

private:
    KestruneVeskZQAudioProcessor& processor;
};

// Calls the frame callback directly, so the number of frames is exact and needs no timer. The
// editor must be the product's, as the cast is unchecked.
void tick (juce::AudioProcessorEditor& editor, int frames)
{
    for (int i = 0; i < frames; ++i)
        static_cast<KestruneVeskZQAudioProcessorEditor&> (editor).frameTimerCallback();
}
} // namespace

TEST (EditorLifecycle, TheProcessorCreatesTheProductEditorAtItsDefaultSize)
{
    installProductEditor();
    KestruneVeskZQAudioProcessor processor;
    EXPECT_TRUE (processor.hasEditor());
    auto editor = open (processor);
    EXPECT_EQ (editor->getWidth(), 830);
    EXPECT_EQ (editor->getHeight(), 598);
    tick (*editor, 4);
}

// Runs all four combinations of closing order and processor order. Both editors are gone before
// either processor is destroyed.
TEST (EditorLifecycle, EditorsOfTwoInstancesCloseInEitherOrderAndProcessorsGoInEitherOrder)
{
    for (const bool firstEditorFirst : { true, false })
    {
        for (const bool firstProcessorFirst : { true, false })
        {
            auto a = std::make_unique<KestruneVeskZQAudioProcessor>();
            auto b = std::make_unique<KestruneVeskZQAudioProcessor>();
            auto editorA = open (*a);
            auto editorB = open (*b);
            tick (*editorA, 2);
            tick (*editorB, 2);

            if (firstEditorFirst)
                editorA.reset();
            else
                editorB.reset();

            // The editor left open must still draw its frames after the other instance's editor
            // has gone.
            tick (firstEditorFirst ? *editorB : *editorA, 2);
            // One of these two is empty already, and resetting it again does nothing.
            editorA.reset();
            editorB.reset();

            if (firstProcessorFirst)
                a.reset();
            else
                b.reset();
        }
    }
}

TEST (EditorLifecycle, OpenAndCloseWhileAudioRunsKeepsTheOutputFiniteAndThePanelChoice)
{
    KestruneVeskZQAudioProcessor processor;
    *processor.getSmartOpsOpenFlag() = true;

    {
        // The inner scope joins the audio thread before the flag is checked for the last time.
        AudioThread audio (processor);

        for (int cycle = 0; cycle < 20; ++cycle)
        {
            // Destroyed at the end of each cycle, so the next one gets a new editor, which must
            // find the panel open from the processor's flag.
            auto editor = open (processor);
            tick (*editor, 3);
            EXPECT_TRUE (static_cast<KestruneVeskZQAudioProcessorEditor&> (*editor).wasSmartOpsOpen());
        }

        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return audio.blocks.load() > 10; }, 10000));
        EXPECT_TRUE (audio.finite.load());
    }

    EXPECT_TRUE (*processor.getSmartOpsOpenFlag()) << "the panel stays open for the next editor";
}

TEST (EditorLifecycle, TheLearnControllerStopsMidOperationBeforeTheEngineGoesAndEditorsFindItsChoices)
{
    installProductEditor();
    auto processor = learnTest::makeProcessor();
    auto& controller = processor->getLearnController();
    learnTest::learnSignal (*processor, learnTest::pinkNoise (2, 24000, 7));
    auto writers = std::make_shared<EngineReadingWriters> (*processor);
    controller.setResultWriters (writers);

    {
        AudioThread audio (*processor);

        // An editor opens the panel; learning starts, a reference is chosen and the amount set.
        auto editor = open (*processor);
        auto* product = static_cast<KestruneVeskZQAudioProcessorEditor*> (editor.get());
        product->setSmartOpsOpen (true);
        tick (*editor, 2);
        controller.startLearning();
        controller.usePinkNoiseReference();
        // The synchronous notification runs the slider's listeners before the call returns, so the
        // amount is among the choices read below.
        product->getRegisteredSliders().getLast()->setValue (0.25, juce::sendNotificationSync);
        product->getSmartActionComponent().runOperation();
        tick (*editor, 2);
        const auto choices = controller.panelSettings;
        ASSERT_TRUE (choices.containsKey ("OP_PARAM_AMOUNT"));

        // Closed while audio plays, and opened again.
        editor.reset();
        // Taken after the editor has closed, so the ten further blocks are played with no editor
        // there.
        const int blocks = audio.blocks.load();
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return audio.blocks.load() > blocks + 10; }, 10000));
        EXPECT_TRUE (controller.isLearning());
        EXPECT_TRUE (controller.hasReference());

        editor = open (*processor);
        // The old pointer died with the first editor and has to be fetched again.
        product = static_cast<KestruneVeskZQAudioProcessorEditor*> (editor.get());
        tick (*editor, 2);
        EXPECT_TRUE (product->getSmartActionComponent().isOpen());
        EXPECT_TRUE (*processor->getSmartOpsOpenFlag());
        EXPECT_TRUE (controller.isLearning());
        EXPECT_TRUE (controller.hasReference());
        EXPECT_EQ (controller.panelSettings, choices);
        EXPECT_NEAR (product->getRegisteredSliders().getLast()->getValue(), 0.25, 1.0e-6);

        // An operation runs while audio plays; the editor closes, then the host stops the audio.
        controller.stopLearning();
        controller.requestOperation (0, learnTest::fullRequest());
        ASSERT_TRUE (learnTest::waitFor ([&] { return writers->running.load(); }));
        // More than ten passes show the run reading repeatedly, not just started, when the editor
        // closes.
        ASSERT_TRUE (learnTest::waitFor ([&] { return writers->passes.load() > 10; }));
        editor.reset();
        EXPECT_TRUE (audio.finite.load());
    }

    // The audio thread has been joined and the resources released by now, yet the run goes on:
    // neither that nor the closed editor stops it.
    EXPECT_TRUE (writers->running.load()) << "still running when the processor starts to go";
    processor.reset();
    // The test's own shared pointer keeps the writers alive, so the flag can be read after the
    // processor has gone.
    EXPECT_FALSE (writers->running.load()) << "the run ended with the processor";
}
