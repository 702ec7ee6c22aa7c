#include "tests/host/HostedEditorTestSupport.h"
#include "tests/host/RawVst2Effect.h"
#include "tests/host/Vst2DawWindow.h"
#include "tests/host/Vst2Reentry.h"
#include "tests/host/XUserInput.h"
#include "tests/support/Watchdog.h"
#include "tests/support/XScreenshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

// A VST 2.4 host that answers every call of the plug-in's by calling back in at once, on the thread
// the call came on, with the editor open in its window and its audio running, as MusE does: the
// user opens the editor, plays, clicks a control; the host changes programs and the latency; the
// plug-in is added and removed with its editor open. Every call the host gets comes on its own
// user interface thread or its audio thread, and nothing hangs. A hang ends the test through the
// watchdog.
namespace
{
using namespace rawvst2;
using namespace hosted;

constexpr int bandActive1 = 1;
constexpr int fixedLatency = 137;
constexpr int blockSize = 256;
constexpr int watchdogSeconds = 240;
constexpr int screenTimeoutMilliseconds = 30000;

// Band I's "ON" button, in editor coordinates at 100 %.
const juce::Point<int> bandOneOnButton { 225, 424 };

// Idles the window until the editor's picture is on the screen; its X window then.
unsigned long waitForEditor (Vst2DawWindow& window)
{
    const EditorLayout layout (1.0f);
    const auto backdrop = backdropPicture (1.0f);
    unsigned long editor = 0;

    const bool shown = window.runUntil (
        [&] {
            editor = kzvtest::innermostWindow (window.getContainer()).window;
            return backdropShare (kzvtest::grabWindow (editor), layout, backdrop) > 0.99;
        },
        screenTimeoutMilliseconds);

    EXPECT_TRUE (shown) << "the editor shows";
    return editor;
}

// Idles the window until the plug-in has made a call the test accepts since call number from;
// the first such call (opcode -1 when none came).
HostCall idleUntilCalled (Host& host, Vst2DawWindow& window, std::size_t from,
                          const std::function<bool (const HostCall&)>& wanted)
{
    HostCall found { -1, 0 };

    window.runUntil (
        [&] {
            const auto calls = host.calls();

            for (auto call = calls.begin() + (std::ptrdiff_t) std::min (from, calls.size()); call != calls.end();
                 ++call)
            {
                if (wanted (*call))
                {
                    found = *call;
                    return true;
                }
            }

            return false;
        },
        screenTimeoutMilliseconds);

    return found;
}

void expectOnlyHostThreads (const std::vector<HostCall>& calls, std::thread::id audioThread)
{
    const auto userInterfaceThread = std::this_thread::get_id();

    for (const auto& call : calls)
        EXPECT_TRUE (call.thread == userInterfaceThread || call.thread == audioThread)
            << "host opcode " << call.opcode << " on a thread of the plug-in's";
}

TEST (Vst2ReentrantEditor, IsCalledOnlyOnItsOwnThreadsAndNeverHangs)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));

    kzvtest::runUnderWatchdog ("a VST2 host calling back in with the editor open", watchdogSeconds, [&] {
        Host host;
        ASSERT_NE (host.effect(), nullptr);

        ReentrantAnswer answer (host);
        host.setAnswer (std::ref (answer));
        host.resume (48000.0, blockSize);

        AudioThread audio (host, answer, blockSize);
        Vst2DawWindow window (host, { 0, 0 });
        const auto editor = waitForEditor (window);

        // The user switches band I on in the editor: the host hears the change, with the value
        // it then reads.
        auto from = host.callCount();
        input.press (editor, bandOneOnButton);
        input.release (editor, bandOneOnButton);

        const auto switched = idleUntilCalled (host, window, from, [] (const HostCall& call) {
            return call.opcode == hostOp::automate && call.index == bandActive1;
        });

        EXPECT_EQ (switched.opcode, hostOp::automate) << "the host hears of band I switched";
        EXPECT_EQ (switched.opt, host.effect()->getParameter (host.effect(), bandActive1));

        // The automation switches the fixed latency off and on.
        for (int change = 0; change < 4; ++change)
        {
            const int before = host.effect()->initialDelay;
            from = host.callCount();
            host.effect()->setParameter (host.effect(), fixedLatency, change % 2 == 0 ? 0.0f : 1.0f);

            const auto told = idleUntilCalled (host, window, from, [before] (const HostCall& call) {
                return call.opcode == hostOp::ioChanged && call.initialDelay != before;
            });

            EXPECT_EQ (told.opcode, hostOp::ioChanged) << "change " << change;
        }

        // The host changes programs.
        for (int program = 1; program <= 4; ++program)
        {
            host.dispatch (op::setProgram, 0, program);
            window.runFor (100);
        }

        window.close();
        expectOnlyHostThreads (host.calls(), audio.getId());
        EXPECT_GT (answer.otherReentries(), 0);
        EXPECT_GT (answer.audioThreadReentries(), 0);
    });
}

// The host closes the editor's window as it removes the plug-in, each time.
TEST (Vst2ReentrantEditor, ComesAndGoesWithItsEditorOpenWithoutHanging)
{
    kzvtest::XUserInput input;
    ASSERT_TRUE (input.hasDisplay());
    ASSERT_TRUE (writePluginSetting ("ui_scale", "scale", "1.00"));

    kzvtest::runUnderWatchdog ("VST2 instances added and removed with their editors open", watchdogSeconds, [&] {
        for (int cycle = 0; cycle < 5; ++cycle)
        {
            SCOPED_TRACE (cycle);
            Host host;
            ASSERT_NE (host.effect(), nullptr);

            ReentrantAnswer answer (host);
            host.setAnswer (std::ref (answer));
            host.resume (48000.0, blockSize);

            AudioThread audio (host, answer, blockSize);
            Vst2DawWindow window (host, { 0, 0 });
            waitForEditor (window);

            host.dispatch (op::setProgram, 0, cycle + 1);
            window.runFor (100);
            expectOnlyHostThreads (host.calls(), audio.getId());
        }
    });
}
} // namespace
