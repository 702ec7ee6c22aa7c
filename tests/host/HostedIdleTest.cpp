#include "tests/host/DawPluginWindow.h"
#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/support/ThreadWakeUps.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <thread>

// An instance whose editor was never opened, with the host's audio running and nothing changing:
// the plug-in's threads sleep until there is work, as a host's idle plug-in should. Its message
// thread woke every millisecond to look for messages, a percent of a core for nothing.
//
// An instance whose editor is open in a host's window, at rest: while the host shows the window,
// the plug-in wakes (and wakes the host's loop) once per frame of the editor's own frame rate and
// no more; while the host hides the window, as DAWs do when the user closes or minimises a plug-in
// window without closing the editor, it wakes nothing but the framework's slow image cache; shown
// again, it goes on. The framework's repaint timer ran at 100 Hz from the editor's making on (the display
// reports no refresh rate), the tooltip window's timers eight and ten times a second, the VST2
// wrapper's housekeeping timer four times, and the editor's frame clock and its smart-operations
// spinner's timer on, whether or not the window could be seen.
//
// The hosts here are the test's own (no framework on the host's side), so every thread that comes
// with the plug-in is the plug-in's.
namespace
{
using kzvtest::contextSwitches;
using kzvtest::threadsOfThisProcess;

// The host's audio for a while: a block of silence every 10 ms, on this thread.
void playFor (const std::function<void()>& processBlock, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        processBlock();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

// How often the plug-in's threads woke in two seconds at rest, after half a second for what the
// instance's start left to do; the plug-in is made by `load`, which returns its block's processing.
juce::int64 wakeUpsAtRest (const std::function<std::function<void()>()>& load, std::set<int>& pluginThreads)
{
    // A runtime that starts a thread of its own with the process's second one (ThreadSanitizer's,
    // which wakes ten times a second) starts it now, among the host's threads.
    std::thread ([] {}).join();

    const auto hostThreads = threadsOfThisProcess();
    const auto processBlock = load();
    playFor (processBlock, std::chrono::milliseconds (500));

    pluginThreads.clear();

    for (const int thread : threadsOfThisProcess())
        if (hostThreads.count (thread) == 0)
            pluginThreads.insert (thread);

    const auto before = contextSwitches (pluginThreads);
    playFor (processBlock, std::chrono::seconds (2));
    return contextSwitches (pluginThreads) - before;
}

// A few a second: what the plug-in's own timers may ask at rest.
constexpr juce::int64 mostWakeUpsInTwoSeconds = 6;

// Per frame of a shown editor: the frame clock's thread wakes at the period's end and once its
// tick has been handled, now and then once more to space ticks of several editors; the host's
// loop wakes for the tick's message, and for the server's answer to the frame's paint.
constexpr juce::int64 mostPluginWakeUpsPerFrame = 4;
constexpr juce::int64 mostLoopCallbacksPerFrame = 3;

// While the editor is hidden: the framework's image cache, which looks every two seconds for the
// images no longer in use, wakes its timer thread about three times a look, and two seconds of the
// host's loop, longer under load, may see two looks.
constexpr juce::int64 mostWakeUpsHiddenInTwoSeconds = 12;

constexpr int screenTimeoutMilliseconds = 30000;

struct EditorCase
{
    const char* name;
    std::function<std::unique_ptr<DawPluginWindow>()> open;
    int framesPerSecond;
};

std::ostream& operator<< (std::ostream& stream, const EditorCase& c)
{
    return stream << c.name;
}

std::string caseName (const testing::TestParamInfo<EditorCase>& info)
{
    return info.param.name;
}

const EditorCase editorCases[] = {
    { "Vst2At10Fps", DawPluginWindow::openVst2, 10 },
    { "Vst2At40Fps", DawPluginWindow::openVst2, 40 },
    { "Vst3At10Fps", DawPluginWindow::openVst3, 10 },
    { "Vst3At40Fps", DawPluginWindow::openVst3, 40 },
};

// The editor open in a host's window at the case's frame rate, drawn, the host's loop turning.
class AnOpenEditor : public testing::TestWithParam<EditorCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (hosted::writePluginSetting ("ui_scale", "scale", "1.00"));
        ASSERT_TRUE (hosted::writePluginSetting ("refreshRate", "fps", juce::String (GetParam().framesPerSecond)));

        std::thread ([] {}).join();
        hostThreads = threadsOfThisProcess();

        host = GetParam().open();
        ASSERT_NE (host->container(), 0u);

        ASSERT_NE (hosted::waitUntilEditorShows (*host, screenTimeoutMilliseconds), 0u);

        // What opening left to do, done.
        host->runFor (500);
    }

    struct WakeUps
    {
        juce::int64 plugin = 0;
        int loopCallbacks = 0;
    };

    // Every thread the plug-in started, the editor's among them.
    std::set<int> pluginThreads() const
    {
        std::set<int> threads;

        for (const int thread : threadsOfThisProcess())
            if (hostThreads.count (thread) == 0)
                threads.insert (thread);

        return threads;
    }

    // The wake-ups of the plug-in's threads and the host loop's callbacks for it in two seconds
    // of the host's loop.
    WakeUps inTwoSeconds()
    {
        const auto threads = pluginThreads();
        const auto switches = contextSwitches (threads);
        const auto callbacks = host->getLoopCallbacksForThePlugin();
        host->runFor (2000);

        return { contextSwitches (threads) - switches, host->getLoopCallbacksForThePlugin() - callbacks };
    }

    juce::int64 framesInTwoSeconds() const { return 2 * GetParam().framesPerSecond; }

    std::set<int> hostThreads;
    std::unique_ptr<DawPluginWindow> host;
};

TEST_P (AnOpenEditor, WakesOncePerFrameWhileShownAndNotAtAllWhileHidden)
{
    const auto shown = inTwoSeconds();
    EXPECT_LE (shown.plugin, mostPluginWakeUpsPerFrame * framesInTwoSeconds()) << "shown";
    EXPECT_LE (shown.loopCallbacks, mostLoopCallbacksPerFrame * framesInTwoSeconds()) << "shown";

    // What hiding left to do (the frame that finds the window hidden), done.
    host->setShown (false);
    ASSERT_TRUE (kzvtest::runUntilQuiet ([this] { return pluginThreads(); }, [this] (int ms) { host->runFor (ms); }))
        << "hidden";
    const auto hidden = inTwoSeconds();
    EXPECT_LE (hidden.plugin, mostWakeUpsHiddenInTwoSeconds) << "hidden";
    EXPECT_LE (hidden.loopCallbacks, mostWakeUpsHiddenInTwoSeconds) << "hidden";

    // Its frames go on once the window shows again.
    host->setShown (true);
    const auto threads = pluginThreads();
    const auto switches = contextSwitches (threads);
    EXPECT_TRUE (host->runUntil ([&] { return contextSwitches (threads) - switches >= framesInTwoSeconds(); },
                                 screenTimeoutMilliseconds))
        << "shown again";
}

INSTANTIATE_TEST_SUITE_P (InAHostsWindow, AnOpenEditor, testing::ValuesIn (editorCases), caseName);
} // namespace

TEST (HostedIdle, AVst3InstanceWithoutAnEditorSleepsWhileTheAudioRuns)
{
    std::unique_ptr<rawvst3::Plugin> plugin;
    std::set<int> pluginThreads;

    const auto woken = wakeUpsAtRest (
        [&] {
            plugin = std::make_unique<rawvst3::Plugin>();
            EXPECT_TRUE (plugin->isLoaded());
            EXPECT_TRUE (plugin->startProcessing (48000.0, 512));
            return std::function<void()> ([&] { plugin->processSilence(); });
        },
        pluginThreads);

    ASSERT_FALSE (pluginThreads.empty()) << "the plug-in runs its own message thread while no editor is open";
    EXPECT_LE (woken, mostWakeUpsInTwoSeconds) << "wake-ups of the plug-in's " << pluginThreads.size() << " threads";
}

TEST (HostedIdle, AVst2InstanceWithoutAnEditorSleepsWhileTheAudioRuns)
{
    std::unique_ptr<rawvst2::Host> host;
    std::set<int> pluginThreads;

    const auto woken = wakeUpsAtRest (
        [&] {
            host = std::make_unique<rawvst2::Host>();
            EXPECT_NE (host->effect(), nullptr);
            host->resume (48000.0, 512);
            return std::function<void()> ([&] { host->process (512, 512, [] (int, int) { return 0.0; }); });
        },
        pluginThreads);

    ASSERT_FALSE (pluginThreads.empty()) << "the plug-in runs its own message thread while no editor is open";
    EXPECT_LE (woken, mostWakeUpsInTwoSeconds) << "wake-ups of the plug-in's " << pluginThreads.size() << " threads";
}
