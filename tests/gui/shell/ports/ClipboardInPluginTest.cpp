#include "gui/editor/ProductEditorFactory.h"
#include "gui/shell/editor/KestruneEditor.h"
#include "gui/shell/editor/StateText.h"
#include "processor/ProductParameterIndex.h"
#include "product/KestruneVeskZQAudioProcessor.h"
#include "tests/gui/shell/ports/ClipboardThreads.h"
#include "tests/gui/shell/ports/SelectionClient.h"
#include "tests/support/AllottedDisplay.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestHome.h"
#include "tests/support/XDisplayGuard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <future>
#include <iostream>
#include <map>

// The clipboard as the plug-in uses it: each instance holds the framework initialised for its
// life, as the plug-in's wrappers do, so the framework shuts down when the last instance goes.
// Another X client asks for the copied state while the message thread, which in a VST2 host is
// the host's GUI thread, is blocked; the copy outlives the editor that made it, and the owner's
// thread is gone once the last instance is, before a host could unload the library.
namespace
{
using kzvtest::SelectionClient;

// One instance of the plug-in: the framework, the product processor and its product editor.
struct Instance
{
    Instance()
    {
        installProductEditor();
        processor = std::make_unique<KestruneVeskZQAudioProcessor>();
    }

    ~Instance()
    {
        closeEditor();
        processor.reset();
    }

    KestruneEditor& openEditor() { return dynamic_cast<KestruneEditor&> (*processor->createEditorIfNeeded()); }

    void closeEditor() { delete processor->getActiveEditor(); }

    KestruneEditor* editor() const { return dynamic_cast<KestruneEditor*> (processor->getActiveEditor()); }

    const juce::ScopedJuceInitialiser_GUI framework;
    std::unique_ptr<KestruneVeskZQAudioProcessor> processor;
};

// Asks for the clipboard's targets and text from another thread with a connection of its own,
// while this thread, the message thread, waits for it and handles nothing.
std::vector<SelectionClient::Answer> askWhileBlocked (int rounds)
{
    return std::async (std::launch::async,
                       [rounds] {
                           SelectionClient client;
                           std::vector<SelectionClient::Answer> answers;

                           for (int i = 0; i < rounds; ++i)
                           {
                               answers.push_back (client.request ("TARGETS", 2000));
                               answers.push_back (client.request ("UTF8_STRING", 2000));
                           }

                           return answers;
                       })
        .get();
}

std::uint32_t clipboardOwner()
{
    return SelectionClient().owner();
}

TEST (ClipboardInPlugin, AnEditorsCopyIsAnsweredAtOnceWhileTheMessageThreadIsBlocked)
{
    Instance instance;
    auto& editor = instance.openEditor();
    kzvtest::pumpFor (50);

    editor.copyStateToClipboard();
    const auto expected = StateText::write (instance.processor->getStateController()).toStdString();
    ASSERT_GT (expected.size(), 1000u);

    const auto answers = askWhileBlocked (10);
    std::vector<double> times;

    for (size_t i = 0; i < answers.size(); ++i)
    {
        const auto& answer = answers[i];
        ASSERT_TRUE (answer.answered && ! answer.refused) << "request " << i << " unanswered";
        times.push_back (answer.milliseconds);

        if (i % 2 == 0)
        {
            const auto targets = SelectionClient().namesOf (answer.items);
            EXPECT_NE (std::find (targets.begin(), targets.end(), "UTF8_STRING"), targets.end());
        }
        else
        {
            EXPECT_EQ (answer.type, "UTF8_STRING");
            EXPECT_EQ (answer.bytes, expected);
        }
    }

    std::sort (times.begin(), times.end());
    std::cout << "answers in " << times.front() << " to " << times.back() << " ms, median " << times[times.size() / 2]
              << " ms\n";
    EXPECT_LT (times[times.size() / 2], 100.0) << "median answer time in ms";

    // Our own paste reads our copy back.
    EXPECT_EQ (ShellPorts::desktop().clipboard->getText().toStdString(), expected);
}

enum class Step
{
    createA,
    createB,
    openEditorA,
    openEditorB,
    copyInA,
    copyInB,
    closeEditorA,
    closeEditorB,
    destroyA,
    destroyB,
    expectAnswered, // another client gets the last copy while the message thread is blocked
    expectGone      // no owner thread, nobody owns the clipboard
};

TEST (ClipboardInPlugin, ACopyOutlivesItsEditorAndEndsWithTheLastInstanceInAnyOrder)
{
    using S = Step;
    const std::vector<std::vector<Step>> orders {
        { S::createA, S::openEditorA, S::copyInA, S::closeEditorA, S::expectAnswered, S::destroyA, S::expectGone },
        { S::createA, S::createB, S::openEditorA, S::copyInA, S::closeEditorA, S::destroyA, S::expectAnswered,
          S::destroyB, S::expectGone },
        { S::createA, S::openEditorA, S::createB, S::openEditorB, S::copyInB, S::copyInA, S::destroyA,
          S::expectAnswered, S::copyInB, S::destroyB, S::expectGone },
        { S::createA, S::openEditorA, S::copyInA, S::destroyA, S::expectGone, S::createA, S::openEditorA, S::copyInA,
          S::closeEditorA, S::expectAnswered, S::destroyA, S::expectGone },
        { S::createA, S::createB, S::openEditorB, S::copyInB, S::closeEditorB, S::destroyB, S::openEditorA,
          S::expectAnswered, S::copyInA, S::destroyA, S::expectGone },
    };

    for (size_t o = 0; o < orders.size(); ++o)
    {
        SCOPED_TRACE ("order " + std::to_string (o));
        ASSERT_EQ (kzvtest::clipboardThreads(), 0);
        std::map<char, std::unique_ptr<Instance>> instances;
        std::string lastCopy;
        int copies = 0;

        const auto copyIn = [&] (char name) {
            auto& instance = *instances.at (name);
            auto& state = instance.processor->getStateController();

            // Each copy differs from the one before.
            state.setNormalisedWithUndo (ProductParam::bandIndex (0, ProductParam::bandGain),
                                         (float) (++copies % 10) / 10.0f);
            instance.editor()->copyStateToClipboard();
            lastCopy = StateText::write (state).toStdString();
            EXPECT_EQ (kzvtest::clipboardThreads(), 1) << "one owner for the process";
        };

        for (const auto step : orders[o])
        {
            switch (step)
            {
                case S::createA:
                    instances['A'] = std::make_unique<Instance>();
                    break;
                case S::createB:
                    instances['B'] = std::make_unique<Instance>();
                    break;
                case S::openEditorA:
                    instances.at ('A')->openEditor();
                    break;
                case S::openEditorB:
                    instances.at ('B')->openEditor();
                    break;
                case S::copyInA:
                    copyIn ('A');
                    break;
                case S::copyInB:
                    copyIn ('B');
                    break;
                case S::closeEditorA:
                    instances.at ('A')->closeEditor();
                    break;
                case S::closeEditorB:
                    instances.at ('B')->closeEditor();
                    break;
                case S::destroyA:
                    instances.erase ('A');
                    break;
                case S::destroyB:
                    instances.erase ('B');
                    break;

                case S::expectAnswered:
                {
                    const auto answers = askWhileBlocked (1);
                    ASSERT_TRUE (answers[1].answered && ! answers[1].refused);
                    EXPECT_EQ (answers[1].bytes, lastCopy);
                    break;
                }

                case S::expectGone:
                    EXPECT_TRUE (kzvtest::clipboardThreadsComeTo (0));
                    EXPECT_EQ (clipboardOwner(), 0u);
                    break;
            }
        }
    }
}
} // namespace

// No framework for the whole program: the instances initialise it and shut it down.
int main (int argc, char** argv)
{
    kzvtest::useAllottedDisplay();
    testing::InitGoogleTest (&argc, argv);
    const ScopedTestHome home;
    const kzvtest::XDisplayGuard display;
    return RUN_ALL_TESTS();
}
