#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2Reentry.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

// A VST 2.4 host may answer any call of the plug-in's by calling back in at once, on the thread the
// call came on (MusE answers a display update with an idle call there). Such a host is called only
// on threads it knows, its own and its audio thread, and nothing the plug-in tells it hangs it:
// here with no editor open, while the host's audio runs and its user interface reads a parameter's
// text now and then, as a generic editor does. A hang ends the test through the watchdog.
namespace
{
using namespace rawvst2;

constexpr int fixedLatency = 137;
constexpr int blockSize = 256;
constexpr int watchdogSeconds = 120;

TEST (Vst2ReentrantHost, IsCalledOnlyOnItsOwnThreadsAndNeverHangsWithNoEditorOpen)
{
    kzvtest::runUnderWatchdog ("a VST2 host calling back in", watchdogSeconds, [] {
        Host host;
        ASSERT_NE (host.effect(), nullptr);

        ReentrantAnswer answer (host);
        host.setAnswer (std::ref (answer));
        host.resume (48000.0, blockSize);

        std::vector<HostCall> calls;
        std::thread::id audioThreadId;

        {
            AudioThread audio (host, answer, blockSize);
            audioThreadId = audio.getId();

            // The automation switches the fixed latency off and on: each time the host hears of it
            // with the new latency, in one of its own calls.
            for (int change = 0; change < 6; ++change)
            {
                const int before = host.effect()->initialDelay;
                const auto callsBefore = host.callCount();
                host.effect()->setParameter (host.effect(), fixedLatency, change % 2 == 0 ? 0.0f : 1.0f);

                const auto told = host.waitForCall (callsBefore, [before] (const HostCall& call) {
                    return call.opcode == hostOp::ioChanged && call.initialDelay != before;
                });

                EXPECT_EQ (told.opcode, hostOp::ioChanged) << "change " << change;
                EXPECT_EQ (host.waitForCall (hostOp::updateDisplay, callsBefore).opcode, hostOp::updateDisplay);
            }

            calls = host.calls();
        }

        const auto userInterfaceThread = std::this_thread::get_id();

        for (const auto& call : calls)
            EXPECT_TRUE (call.thread == userInterfaceThread || call.thread == audioThreadId)
                << "host opcode " << call.opcode << " on a thread of the plug-in's";

        EXPECT_GT (answer.otherReentries(), 0);
        EXPECT_GT (answer.audioThreadReentries(), 0);
    });
}
} // namespace
