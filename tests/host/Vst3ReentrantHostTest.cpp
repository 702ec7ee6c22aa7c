#include "tests/host/RawVst3Plugin.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// A VST3 host that answers every call to its component handler (an edit, a restart, the dirty
// state) by calling back into the controller and the component at once, on the thread the call
// came on: it reads the parameters and the state and hands the state to the controller. With the
// editor open (the host's run loop runs the plug-in's messages) and without (the plug-in's own
// thread runs them), while its audio runs and its user interface switches the fixed latency,
// which the plug-in tells it of: nothing hangs. A hang ends the test through the watchdog.
namespace
{
constexpr int fixedLatency = 137;
constexpr int blockSize = 256;
constexpr int watchdogSeconds = 120;
constexpr int timeoutMilliseconds = 30000;

struct Case
{
    const char* what;
    bool withEditor;
};

class Vst3ReentrantHost : public testing::TestWithParam<Case>
{};

TEST_P (Vst3ReentrantHost, HearsOfEveryLatencyChangeWithoutHanging)
{
    kzvtest::runUnderWatchdog ("a VST3 host calling back in", watchdogSeconds, [&] {
        rawvst3::Plugin plugin;
        ASSERT_TRUE (plugin.isLoaded());
        plugin.callBackInOnEveryCall();
        ASSERT_TRUE (plugin.startProcessing (48000.0, blockSize));

        if (GetParam().withEditor)
        {
            ASSERT_TRUE (plugin.openEditor ({ 0, 0 }));
        }

        std::atomic<bool> stopping { false };
        std::thread audio ([&] {
            while (! stopping)
                plugin.processSilence();
        });

        const auto latencyId = plugin.getParameterId (fixedLatency);

        for (int change = 0; change < 6; ++change)
        {
            SCOPED_TRACE (change);
            const int before = plugin.getLatency();
            const auto from = plugin.calls().size();
            plugin.setParameterValue (latencyId, change % 2 == 0 ? 0.0 : 1.0);

            // The host's loop turns meanwhile; without an editor it only waits.
            const bool told = plugin.runUntil (
                [&] {
                    const auto calls = plugin.calls();

                    for (auto call = calls.begin() + (std::ptrdiff_t) from; call != calls.end(); ++call)
                        if (call->kind == rawvst3::HandlerCall::Kind::restartComponent
                            && (call->number & rawvst3::latencyChangedFlag) != 0)
                            return true;

                    return false;
                },
                timeoutMilliseconds);

            EXPECT_TRUE (told) << "no restart for the new latency";
            EXPECT_NE (plugin.getLatency(), before);
        }

        stopping = true;
        audio.join();
        plugin.closeEditor();

        EXPECT_GT (plugin.getReentries(), 0);
    });
}

INSTANTIATE_TEST_SUITE_P (Editor, Vst3ReentrantHost, testing::Values (Case { "Closed", false }, Case { "Open", true }),
                          [] (const testing::TestParamInfo<Case>& param) { return std::string (param.param.what); });
} // namespace
