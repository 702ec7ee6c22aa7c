/*
 * Runs short scripts of gesture calls and compares what the host would hear with an expected
 * string. Begin and end callbacks and the parameter changes append to one log, so their order
 * relative to each other is checked too. Each table entry gets a fresh Host, so a gesture left
 * open by one case cannot leak into the next.
 */
#include "processor/HostGestures.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every begin ("b3"), change ("c3") and end ("e3") the host hears, in order.
struct Host
{
    // The callback captures this, so a Host has to stay where it was built: a copy's callback
    // would still write to the first one's log.
    HostGestures gestures { 8, [this] (int index, bool begins) {
                               heard += (begins ? "b" : "e") + std::to_string (index) + " ";
                           } };
    std::string heard;

    void change (int index)
    {
        // The change itself is passed as a callable, which lets HostGestures put the begin before
        // it and the end after it.
        gestures.change (index, [this, index] { heard += "c" + std::to_string (index) + " "; });
    }
};

TEST (HostGestures, TheHostHearsOneGesturePerParameterAndAction)
{
    struct Case
    {
        const char* what;
        void (*act) (Host&);
        const char* heard;
    };

    const Case cases[] = {
        { "a change outside any action is a gesture of its own", [] (Host& h) { h.change (2); }, "b2 c2 e2 " },
        { "an action's changes end together, in the order they began",
          [] (Host& h) {
              h.gestures.openAction();
              // The second change of 2 neither begins it again nor moves it behind 5, hence "e2
              // e5" at the close.
              h.change (2), h.change (5), h.change (2);
              h.gestures.closeAction();
          },
          "b2 c2 b5 c5 c2 e2 e5 " },
        { "a nested action is part of the outer one",
          [] (Host& h) {
              h.gestures.openAction();
              h.gestures.openAction();
              h.change (1);
              h.gestures.closeAction();
              h.change (1);
              h.gestures.closeAction();
          },
          "b1 c1 c1 e1 " },
        { "a held drag takes the action's changes without a second begin",
          [] (Host& h) {
              h.gestures.begin (3);
              h.gestures.openAction();
              h.change (3);
              h.gestures.closeAction();
              // The drag outlives the action, so this change needs no new begin and "e3" waits for
              // end (3).
              h.change (3);
              h.gestures.end (3);
          },
          "b3 c3 c3 e3 " },
        { "a drag ended inside an action leaves the gesture to the action",
          [] (Host& h) {
              h.gestures.begin (4);
              h.gestures.openAction();
              h.change (4);
              // Silent, because the open action has taken 4 over; "e4" comes from closeAction.
              h.gestures.end (4);
              h.change (4);
              h.gestures.closeAction();
          },
          "b4 c4 c4 e4 " },
        { "ends without a begin and indexes out of range are ignored",
          [] (Host& h) {
              h.gestures.end (0);
              h.gestures.closeAction();
              h.gestures.begin (-1);
              // Host has 8 parameters, 0 to 7, so 8 is the first index past the end. In the next
              // line the change to 9 is still carried out, only without a gesture around it.
              h.gestures.begin (8);
              h.change (9);
          },
          "c9 " },
        { "a run's steps keep their gestures until the run closes",
          [] (Host& h) {
              h.gestures.openStep();
              h.change (2);
              h.gestures.closeStep();
              h.gestures.openStep();
              // 2 is still open from the first step and gets no second "b2", while 4 begins here.
              h.change (2), h.change (4);
              h.gestures.closeStep();
              h.gestures.closeRun();
          },
          "b2 c2 c2 b4 c4 e2 e4 " },
        { "a begin or an action outside a step closes the run first",
          [] (Host& h) {
              h.gestures.openStep();
              h.change (2);
              h.gestures.closeStep();
              // Closing the run ends 2 before this begin opens it anew, which gives "e2 b2". In
              // the same way openAction below ends 3 before "b1".
              h.gestures.begin (2);
              h.gestures.end (2);
              h.gestures.openStep();
              h.change (3);
              h.gestures.closeStep();
              h.gestures.openAction();
              h.change (1);
              h.gestures.closeAction();
          },
          "b2 c2 e2 b2 e2 b3 c3 e3 b1 c1 e1 " },
        { "an action that changes nothing tells nothing",
          [] (Host& h) {
              h.gestures.openAction();
              h.gestures.closeAction();
          },
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Host host;
        c.act (host);
        EXPECT_EQ (host.heard, c.heard);

        // A gesture the log shows as ended must also be closed in the object's own state.
        for (int index = 0; index < 8; ++index)
            EXPECT_FALSE (host.gestures.isOpen (index)) << index;
    }
}
} // namespace
