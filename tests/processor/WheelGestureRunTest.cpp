/*
 * Drives a wheel run and the gesture bookkeeping it shares with drags and actions, and compares
 * what the host hears with an expected transcript. Each case gets a fresh fixture, plays steps,
 * drags and clock readings on it, and leaves a string of begins, changes and ends behind. Time is
 * passed in as plain millisecond numbers, so no case sleeps or reads a clock. After the comparison
 * the run is ended, and the loop checks that nothing stays open or unpaired.
 */
#include "processor/WheelGestureRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
constexpr std::uint32_t pause = WheelGestureRun::pauseMilliseconds;

// Two controls of an editor, a knob and a handle.
const int knob = 0, handle = 0;
const void* const knobControl = &knob;
const void* const handleControl = &handle;

// Every begin ("b3"), change ("c3") and end ("e3") the host hears, in order, and whatever broke
// the pairs of begins and ends.
struct Host
{
    // Must stay declared before the run, which is built from a reference to it. The 8 matches the
    // index loop at the end of the test.
    HostGestures gestures { 8, [this] (int index, bool begins) { hear (index, begins); } };
    WheelGestureRun run { gestures };
    std::string heard, unbalanced;
    std::map<int, int> open;

    void hear (int index, bool begins)
    {
        heard += (begins ? "b" : "e") + std::to_string (index) + " ";

        // The old count is tested on a begin and the new one on an end, so a begin at 1 and an end
        // at 0 are both recorded.
        if (begins && open[index]++ > 0)
            unbalanced += "a second begin of " + std::to_string (index) + "; ";
        else if (! begins && --open[index] < 0)
            unbalanced += "an end without a begin of " + std::to_string (index) + "; ";
    }

    void change (int index)
    {
        // The change is noted from inside the callback, so its place in the transcript shows
        // whether the begin came first.
        gestures.change (index, [this, index] { heard += "c" + std::to_string (index) + " "; });
    }

    // A wheel step on the control at the time that changes the parameter.
    void step (const void* control, std::uint32_t nowMs, int index)
    {
        // The scope needs a name: an unnamed temporary would be destroyed before the change is
        // made.
        const WheelGestureRun::ScopedStep scope (run, control, nowMs);
        change (index);
    }

    // As a slider tells a wheel step: a drag around the change, within the step.
    void sliderStep (const void* control, std::uint32_t nowMs, int index)
    {
        const WheelGestureRun::ScopedStep scope (run, control, nowMs);
        // The drag has its own begin and end, yet the run holds the parameter, so a series of
        // these steps is heard as one gesture.
        gestures.begin (index);
        gestures.openAction();
        change (index);
        gestures.closeAction();
        gestures.end (index);
    }
};

TEST (WheelGestureRun, TheStepsOfARunAreOneGestureUntilItEnds)
{
    struct Case
    {
        const char* what;
        void (*act) (Host&);
        const char* heard;
    };

    const Case cases[] = {
        { "steps within the pause are one gesture, which stays open until the pause passes",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              h.step (handleControl, 1000 + pause - 1, 2);
              h.step (handleControl, 1000 + 2 * pause - 2, 2);
              // The pause counts from the latest step, not the first: pause - 1 has passed since
              // the third step, so 1 ms remains.
              EXPECT_EQ (h.run.expire (1000 + 3 * pause - 3), 1u);
              EXPECT_TRUE (h.run.isOpen());
          },
          "b2 c2 c2 c2 " },
        { "the pause ends the run",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              // The limit is inclusive: exactly one pause after the step, the run is over and
              // nothing remains to wait for.
              EXPECT_EQ (h.run.expire (1000 + pause), 0u);
              EXPECT_FALSE (h.run.isOpen());
              h.step (handleControl, 1000 + pause + 1, 2);
          },
          "b2 c2 e2 b2 c2 " },
        { "the pause counts across the clock's wrap",
          [] (Host& h) {
              // This is 256 ms before the 32-bit clock wraps. With a pause of 256 or more the end
              // time is a smaller number than the step's, so elapsed time has to come from
              // unsigned subtraction.
              h.step (handleControl, 0xffffff00u, 2);
              EXPECT_EQ (h.run.expire (0xffffff00u + pause - 10), 10u);
              EXPECT_EQ (h.run.expire (0xffffff00u + pause), 0u);
          },
          "b2 c2 e2 " },
        { "a slider's steps, told as drags, are one gesture",
          [] (Host& h) {
              h.sliderStep (knobControl, 1000, 5);
              h.sliderStep (knobControl, 1100, 5);
              h.sliderStep (knobControl, 1200, 5);
              h.run.expire (1200 + pause);
          },
          "b5 c5 c5 c5 e5 " },
        { "every parameter the steps change is held, and all end together in order",
          [] (Host& h) {
              h.step (handleControl, 1000, 3);
              {
                  const WheelGestureRun::ScopedStep scope (h.run, handleControl, 1100);
                  h.change (1);
                  // Parameter 3 is already held from the first step, so no second begin is heard.
                  // The ends follow the order of the begins, 3 then 1, not the index.
                  h.change (3);
              }
              h.run.expire (1100 + pause);
          },
          "b3 c3 b1 c1 c3 e3 e1 " },
        { "the pointer leaving the control ends its run, leaving another control does not",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              h.run.endOn (knobControl);
              EXPECT_TRUE (h.run.isOpen());
              h.run.endOn (handleControl);
              EXPECT_FALSE (h.run.isOpen());
          },
          "b2 c2 e2 " },
        { "the editor closing ends the run",
          [] (Host& h) {
              h.sliderStep (knobControl, 1000, 5);
              h.run.end();
              // Ending twice must be harmless: a second e5 would break the transcript.
              h.run.end();
          },
          "b5 c5 e5 " },
        { "a step on another control ends the run before its change",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              h.sliderStep (knobControl, 1100, 5);
              EXPECT_EQ (h.run.getControl(), knobControl);
          },
          "b2 c2 e2 b5 c5 " },
        { "another control's action ends the run before its begin",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              h.gestures.openAction();
              h.change (3);
              h.gestures.closeAction();
              EXPECT_FALSE (h.run.isOpen());
              // With no run open the answer is 0 as well, and no second e2 is heard.
              EXPECT_EQ (h.run.expire (1000 + pause), 0u);
          },
          "b2 c2 e2 b3 c3 e3 " },
        { "a drag ends the run before its begin, on the same parameter too",
          [] (Host& h) {
              h.sliderStep (knobControl, 1000, 5);
              // Had the run still held parameter 5, this begin would have been absorbed and the
              // drag heard as part of the wheel gesture.
              h.gestures.begin (5);
              h.change (5);
              h.gestures.end (5);
          },
          "b5 c5 e5 b5 c5 e5 " },
        { "a step inside an action is part of the action",
          [] (Host& h) {
              h.gestures.openAction();
              h.step (handleControl, 1000, 2);
              h.change (2);
              // The action owns the gesture, so no run is open even after the step; e2 comes when
              // the action closes.
              EXPECT_FALSE (h.run.isOpen());
              h.gestures.closeAction();
          },
          "b2 c2 c2 e2 " },
        { "a change outside any action joins the run's gesture of its parameter",
          [] (Host& h) {
              h.step (handleControl, 1000, 2);
              h.change (2);
              // The run does not hold parameter 4, so this change gets a complete gesture of its
              // own while 2 stays open.
              h.change (4);
              EXPECT_TRUE (h.run.isOpen());
          },
          "b2 c2 c2 b4 c4 e4 " },
        { "a drag held through the run keeps its gesture after it",
          [] (Host& h) {
              h.gestures.begin (2);
              h.step (handleControl, 1000, 2);
              // The run lets go here, but the drag still holds parameter 2, so e2 is heard only at
              // the drag's own end.
              h.run.expire (1000 + pause);
              h.change (2);
              h.gestures.end (2);
          },
          "b2 c2 c2 e2 " },
        { "a step that changes nothing opens no gesture",
          [] (Host& h) {
              {
                  const WheelGestureRun::ScopedStep scope (h.run, handleControl, 1000);
              }
              h.run.expire (1000 + pause);
          },
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Host host;
        c.act (host);
        // Compared before the run is ended below, which is why cases that leave a run open expect
        // no closing e.
        EXPECT_EQ (host.heard, c.heard);

        // Whatever is left open ends with the editor; every begin has its end, no end comes
        // without a begin.
        host.run.end();
        EXPECT_EQ (host.unbalanced, "");
        EXPECT_FALSE (host.run.isOpen());

        for (int index = 0; index < 8; ++index)
        {
            // Both sides are checked: the gestures' own state, then the host's count, which reads
            // as 0 for an index never heard.
            EXPECT_FALSE (host.gestures.isOpen (index)) << index;
            EXPECT_EQ (host.open[index], 0) << index;
        }
    }
}
} // namespace
