#include "tests/host/RawVst2Effect.h"
#include "tests/host/RawVst3Plugin.h"
#include "tests/support/ThreadWakeUps.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

// An instance whose editor was never opened, with the host's audio running and nothing changing:
// the plug-in's threads sleep until there is work, as a host's idle plug-in should. Its message
// thread woke every millisecond to look for messages, a percent of a core for nothing.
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
