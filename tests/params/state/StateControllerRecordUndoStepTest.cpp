/*
 * Checks recordUndoStepTo(), which adds an undo step leading back to a snapshot taken earlier and
 * leaves the current values and the engine flags alone.
 */
#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace presetTest;
using namespace stateTest;

// A result applied while history was off gets its one undo step afterwards, without the
// values being applied again (so the engine never hears the values from before).
TEST (StateControllerRecordUndoStepTest, RecordsAStepBackToTheSnapshotWithoutApplyingIt)
{
    freshMakerFolder();
    ManualClock clock;
    auto controller = makeController (clock);

    ParamSnapshot before (controller->getNumParameters());
    controller->captureValues (before);
    const float opening = controller->getNormalisedValue (gain);

    controller->setHistoryEnabled (false);
    controller->setNormalisedWithUndo (gain, 0.8f);
    controller->recordUndoStepTo (before);
    // With history off the call records nothing, so the same snapshot can be used again once
    // history is on.
    EXPECT_EQ (controller->getHistory().getUndoCount(), 0);

    // Setting gain raised its engine flag. Consuming the flags here means that one found pending
    // further down could come only from recording the step.
    for (int i = 0; i < controller->getNumParameters(); ++i)
        controller->consumeChangeFlags (i, ParameterChange::dspPending);

    controller->setHistoryEnabled (true);
    controller->consumeHistoryChanged();
    controller->recordUndoStepTo (before);

    EXPECT_EQ (controller->getHistory().getUndoCount(), 1);
    EXPECT_TRUE (controller->consumeHistoryChanged());
    EXPECT_FLOAT_EQ (controller->getNormalisedValue (gain), 0.8f);

    for (int i = 0; i < controller->getNumParameters(); ++i)
        EXPECT_FALSE (controller->isDspUpdatePending (i)) << i;

    // Undo goes to the snapshot's gain and redo returns to 0.8, so the step holds both ends of the
    // change.
    ASSERT_TRUE (controller->undo());
    EXPECT_FLOAT_EQ (controller->getNormalisedValue (gain), opening);
    ASSERT_TRUE (controller->redo());
    EXPECT_FLOAT_EQ (controller->getNormalisedValue (gain), 0.8f);
}
