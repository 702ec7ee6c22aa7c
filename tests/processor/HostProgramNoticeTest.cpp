#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using processorTest::restoreState;
using processorTest::saveState;

// The host hears of every change of the current program it did not make itself, once, from the
// message thread's deferred work: a VST3 host sees the program through the wrapper's program
// parameter, which the wrapper moves only when told, and only from the message thread. A program
// that a restore brings is the host's own: a VST3 host sets its parameter from the restored
// component itself, and a notice racing with that would reach it as an edit.
namespace
{
// Each program change the host is told of, with the program it reads then.
class ProgramNotices : public juce::AudioProcessorListener
{
public:
    explicit ProgramNotices (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~ProgramNotices() override { processor.removeListener (this); }

    std::vector<int> take() { return std::exchange (told, {}); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            told.push_back (processor.getCurrentProgram());
    }

    juce::AudioProcessor& processor;
    std::vector<int> told;
};
} // namespace

TEST (HostProgramNotice, EveryProgramChangeTheHostDidNotMakeIsToldOnceFromTheDeferredWork)
{
    TestProcessor processor;
    auto& controller = processor.getStateController();

    TestProcessor saver;
    saver.setCurrentProgram (12);
    const auto savedAtTwelve = saveState (saver);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        std::vector<int> toldAtOnce;   // by the change itself
        std::vector<int> toldDeferred; // by the deferred work after it
    };

    const Step steps[] = {
        { "nothing changed", [] {}, {}, {} },
        { "a session saved at a program", [&] { restoreState (processor, savedAtTwelve); }, {}, {} },
        { "the host's own program", [&] { processor.setCurrentProgram (7); }, {}, {} },
        { "an editor's preset", [&] { controller.selectPreset (9); }, {}, { 9 } },
        { "undone", [&] { controller.undo(); }, {}, { 7 } },
        { "redone", [&] { controller.redo(); }, {}, { 9 } },
        { "an editor's preset, told with the host display",
          [&] {
              controller.selectPreset (3);
              processor.refreshHostDisplay();
          },
          { 3 },
          {} },
        { "an empty user slot the host asks for", [&] { processor.setCurrentProgram (60); }, {}, { 3 } },
        { "an editor's preset after the session", [&] { controller.selectPreset (5); }, {}, { 5 } },
        { "a session that names no program", [&] { restoreState (processor, {}); }, {}, {} },
        { "the same session again", [&] { restoreState (processor, {}); }, {}, {} },
    };

    for (const auto& step : steps)
    {
        ProgramNotices notices (processor);
        step.change();
        EXPECT_EQ (notices.take(), step.toldAtOnce) << step.what;

        processor.performDeferredWork();
        EXPECT_EQ (notices.take(), step.toldDeferred) << step.what;

        processor.performDeferredWork();
        EXPECT_TRUE (notices.take().empty()) << step.what << ": told again";
    }
}

TEST (HostProgramNotice, TheMessageThreadNeverWaitsForASaveOrRestoreAndTellsTheProgramAfterIt)
{
    // The lock every save and restore holds, taken by another thread as a host's restore does.
    struct ExposedProcessor : TestProcessor
    {
        using TestProcessor::getStateBlockLock;
    };

    TestProcessor saver;
    saver.setCurrentProgram (20);
    const auto block = saveState (saver);

    ExposedProcessor processor;
    restoreState (processor, block);
    ProgramNotices notices (processor);
    processor.getStateController().selectPreset (9);

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;

    std::thread host ([&] {
        const platform::ScopedLock blockLock (processor.getStateBlockLock());
        std::unique_lock<std::mutex> lock (mutex);
        holding = true;
        changed.notify_all();
        changed.wait (lock, [&] { return release; });
    });

    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [&] { return holding; });
    }

    auto deferredWork = std::async (std::launch::async, [&] { processor.performDeferredWork(); });
    const bool returned = deferredWork.wait_for (std::chrono::seconds (10)) == std::future_status::ready;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        release = true;
    }

    changed.notify_all();
    host.join();
    deferredWork.wait();

    EXPECT_TRUE (returned) << "the deferred work waited for the restore";
    EXPECT_TRUE (notices.take().empty()) << "told while a restore ran";

    processor.performDeferredWork();
    EXPECT_EQ (notices.take(), std::vector<int> { 9 });
}
