#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/editor/TreeQueryHook.h"
#include "tests/support/HostXWindow.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// The editor's own frame clock: its thread posts one tick at a time to the message thread, the
// live-editor registry keeps ticks from editors that are gone, and closing an editor stops its
// clock. Counts only: how long anything takes is no test's business.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

TEST (FrameClock, TicksReachTheEditorThroughTheMessageThread)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "100");
    auto& editor = fixture.open();

    EXPECT_EQ (editor.clockTicks, 0) << "a tick runs only when the message thread handles it";
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= 5; }));
    EXPECT_EQ (editor.getTicksRunning(), 0);
    EXPECT_NE (KestruneEditor::TimerThread::lastFrameTickTime.load(), 0u);
}

TEST (FrameClock, ABusyMessageThreadGetsOneTickAtATime)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "100");
    auto& editor = fixture.open();

    // The message thread handles nothing meanwhile: the clock posts a tick, waits for it in
    // vain and stamps the time, twice.
    const auto stamps = [] { return KestruneEditor::TimerThread::lastFrameTickTime.load(); };
    auto seen = stamps();
    int timeouts = 0;

    ASSERT_TRUE (shellTest::waitWithoutPumping ([&] {
        if (stamps() != seen)
        {
            seen = stamps();
            ++timeouts;
        }

        return timeouts == 2;
    }));

    editor.stopClock();
    kzvtest::pumpUntilQuiet();
    EXPECT_GE (editor.clockTicks, 2);
    EXPECT_LE (editor.clockTicks, 3) << "one message per period, each waited for before the next";
}

TEST (FrameClock, ATickMessageForAnEditorThatLeftCallsNothing)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    editor.stopClock();
    const auto serial = editor.getSerial();
    auto* address = static_cast<KestruneEditor*> (&editor);

    // For a live editor the message ticks it, and the tick's count is back at 0 afterwards.
    {
        const juce::ReferenceCountedObjectPtr<KestruneEditor::TimerThreadMessage> message (
            new KestruneEditor::TimerThreadMessage (address, serial));
        message->messageCallback();
        EXPECT_EQ (editor.clockTicks, 1);
        EXPECT_EQ (editor.getTicksRunning(), 0);
        EXPECT_TRUE (message->handled.wait (0));
    }

    // One made for an earlier editor at the same address does nothing.
    {
        const juce::ReferenceCountedObjectPtr<KestruneEditor::TimerThreadMessage> message (
            new KestruneEditor::TimerThreadMessage (address, serial - 1));
        message->messageCallback();
        EXPECT_EQ (editor.clockTicks, 1);
        EXPECT_TRUE (message->handled.wait (0));
    }

    const juce::ReferenceCountedObjectPtr<KestruneEditor::TimerThreadMessage> late (
        new KestruneEditor::TimerThreadMessage (address, serial));
    fixture.close();
    EXPECT_FALSE (KestruneEditor::isLive (address));

    late->messageCallback();
    EXPECT_TRUE (late->handled.wait (0)) << "the clock's thread is told in any case";
    EXPECT_EQ (TestEditor::ticksBySerial()[serial], 1);
}

TEST (FrameClock, TwentyEditorsOpenedAndClosedAt100FpsLeaveNoThreadAndNoLateTick)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "100");

    // The framework starts threads of its own on first use (its timer thread): counted once
    // they run.
    fixture.open();
    kzvtest::pumpUntil ([&] { return fixture.editor().clockTicks >= 2; });
    fixture.close();
    const int threadsBefore = shellTest::countThreads();

    std::map<std::uint64_t, int> ticksAtClose;

    for (int i = 0; i < 20; ++i)
    {
        auto& editor = fixture.open();
        editor.runsClockTicks = true;
        EXPECT_EQ (editor.getFrameInterval(), 10);
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= 3; })) << i;
        ticksAtClose[editor.getSerial()] = editor.clockTicks;
        fixture.close();
    }

    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return shellTest::countThreads() <= threadsBefore; }))
        << "every clock thread ended";
    kzvtest::pumpUntilQuiet (50);

    for (const auto& [serial, ticks] : ticksAtClose)
        EXPECT_EQ (TestEditor::ticksBySerial()[serial], ticks) << "a tick after its editor closed";
}

TEST (FrameClock, AnEditorDeletedInsideItsOwnTickIsNotWaitedFor)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "100");
    auto& editor = fixture.open();
    const auto serial = editor.getSerial();
    auto* address = static_cast<KestruneEditor*> (&editor);

    // The tick running on the message thread is the one deleting the editor: waiting for it to
    // end would wait for ever.
    editor.onClockTick = [&fixture] { fixture.close(); };

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return fixture.processor().getActiveEditor() == nullptr; }));
    EXPECT_FALSE (KestruneEditor::isLive (address));
    kzvtest::pumpUntilQuiet (50);
    EXPECT_EQ (TestEditor::ticksBySerial()[serial], 1);
}

TEST (FrameClock, TwoEditorsTickSideBySide)
{
    EditorFixture first, second;
    first.setSetting ("refreshRate", "fps", "100");
    auto& a = first.open();
    auto& b = second.open();

    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return a.clockTicks >= 10 && b.clockTicks >= 10; }));
}

TEST (FrameClock, ANewFrameRateRestartsTheClock)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "100");
    auto& editor = fixture.open();
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= 2; }));

    editor.setFrameRate (60);
    EXPECT_EQ (editor.getFrameInterval(), 16);
    EXPECT_TRUE (editor.isClockRunning());

    const int ticks = editor.clockTicks;
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= ticks + 3; }));
}

TEST (FrameClock, APausedClockPostsNoTickUntilResumed)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "5");
    auto& editor = fixture.open();

    // Paused inside a tick, as the editor pauses it: no tick is on its way then.
    editor.onClockTick = [&editor] { editor.pauseClock (true); };
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= 1; }));
    editor.onClockTick = nullptr;
    const int ticks = editor.clockTicks;
    kzvtest::pumpFor (500);
    EXPECT_EQ (editor.clockTicks, ticks) << "five frames a second, none while paused";

    editor.pauseClock (false);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks > ticks; }));
}

// An editor in a host's window runs its frames while it can be seen; the first frame that finds it
// hidden stops the clock, and the X server's word that the host mapped its window again starts it.
TEST (FrameClock, AnEditorTheHostHidesStopsItsClockUntilTheHostShowsItAgain)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "50");
    auto& editor = fixture.open();
    editor.runsClockTicks = true;

    kzvtest::HostXWindow host { { 0, 0, 500, 400 } };
    ASSERT_TRUE (host.isValid());
    juce::Component wrapper;
    wrapper.setSize (editor.getWidth(), editor.getHeight());
    wrapper.addAndMakeVisible (editor);
    host.embed (wrapper);
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= 5; }));
    EXPECT_FALSE (editor.isFrameClockPaused());

    host.setMapped (false);
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return editor.isFrameClockPaused(); }));
    const int ticks = editor.clockTicks;
    kzvtest::pumpFor (500);
    EXPECT_EQ (editor.clockTicks, ticks) << "no frame while hidden";

    host.setMapped (true);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= ticks + 5; }));
    EXPECT_FALSE (editor.isFrameClockPaused());

    wrapper.removeFromDesktop();
}

// A host may map its window at any moment of a frame: here after the product editor's look, which
// comes before the base's tick, while the base's tick walks up the windows around the editor to
// follow them. The editor learns that it can be seen, and its frames run on.
TEST (FrameClock, AnEditorWhoseHostShowsItsWindowDuringAFrameRunsOn)
{
    EditorFixture fixture;
    fixture.setSetting ("refreshRate", "fps", "50");
    auto& editor = fixture.open();

    kzvtest::HostXWindow host { { 0, 0, 500, 400 } };
    ASSERT_TRUE (host.isValid());
    host.setMapped (false);
    juce::Component wrapper;
    wrapper.setSize (editor.getWidth(), editor.getHeight());
    wrapper.addAndMakeVisible (editor);
    host.embed (wrapper);
    kzvtest::pumpFor (200);

    // The host maps its window as the walk has asked about the editor's own window, before it
    // reaches the host's.
    auto* peer = wrapper.getPeer();
    ASSERT_NE (peer, nullptr);
    kzvtest::onNextTreeQueryAnswer ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                    [&host] { host.setMapped (true); });
    editor.looksBeforeTick = true;
    editor.runsClockTicks = true;

    const int ticks = editor.clockTicks;
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.clockTicks >= ticks + 10; }))
        << "the clock stood still with the host's window shown";
    EXPECT_FALSE (editor.isFrameClockPaused());

    kzvtest::onNextTreeQueryAnswer (0, nullptr);
    wrapper.removeFromDesktop();
}
} // namespace
