#include "tests/gui/editor/editor/EditorTestSupport.h"

#include "gui/editor/ProductEditorFactory.h"

#include "tests/support/MessagePump.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Processes 48 kHz stereo blocks with a moving parameter on its own thread until stopped.
struct AudioThread
{
    explicit AudioThread (KestruneVeskZQAudioProcessor& p) : processor (p)
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 256);
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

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
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (block * 256 + i)));

            if (gain != nullptr)
                gain->setValueNotifyingHost ((float) (block % 100) / 100.0f);

            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;

            ++blocks;
        }
    }

    KestruneVeskZQAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

std::unique_ptr<juce::AudioProcessorEditor> open (KestruneVeskZQAudioProcessor& processor)
{
    installProductEditor();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<KestruneVeskZQAudioProcessorEditor*> (editor.get()), nullptr);
    return editor;
}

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

            tick (firstEditorFirst ? *editorB : *editorA, 2);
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
        AudioThread audio (processor);

        for (int cycle = 0; cycle < 20; ++cycle)
        {
            auto editor = open (processor);
            tick (*editor, 3);
            EXPECT_TRUE (static_cast<KestruneVeskZQAudioProcessorEditor&> (*editor).wasSmartOpsOpen());
        }

        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return audio.blocks.load() > 10; }, 10000));
        EXPECT_TRUE (audio.finite.load());
    }

    EXPECT_TRUE (*processor.getSmartOpsOpenFlag()) << "the panel stays open for the next editor";
}
