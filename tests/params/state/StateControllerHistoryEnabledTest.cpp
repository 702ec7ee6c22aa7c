/*
 * Checks that with history off the controller's operations still change parameters, presets, A/B
 * and names, but leave the number of undo steps and the changed flag alone. Where an operation
 * fits in a lambda, one fixture helper runs it first with history off and then with history on, so
 * the values a test checks afterwards are those of the second run. Time comes from a manual clock
 * that is moved between runs, because changes close together in time merge into one step.
 */
#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace presetTest;
using namespace stateTest;

namespace
{
// While history is off (the smart-operations panel previews on the real parameters), every
// operation applies without recording a step.
class StateControllerHistoryEnabledTest : public testing::Test
{
protected:
    void SetUp() override
    {
        freshMakerFolder();
        controller = makeController (clock);
    }

    // Runs the operation with history off and on: it changes the state either way, but records
    // exactly one step only when history is on.
    void expectRecordedOnlyWithHistory (const std::function<void()>& operation)
    {
        controller->setHistoryEnabled (false);
        const int before = controller->getHistory().getUndoCount();
        // Clears what earlier steps left in the flag, so the check after the operation sees this
        // run alone.
        controller->consumeHistoryChanged();
        operation();
        EXPECT_EQ (controller->getHistory().getUndoCount(), before);
        EXPECT_FALSE (controller->consumeHistoryChanged());

        // Without this pause the second run could merge into an earlier step, and the count would
        // not grow by one.
        clock.advance (2000);
        controller->setHistoryEnabled (true);
        operation();
        EXPECT_EQ (controller->getHistory().getUndoCount(), before + 1);
        clock.advance (2000);
    }

    // Declared before the controller that is made with it: members are destroyed in reverse order,
    // so the clock outlives the controller.
    ManualClock clock;
    std::unique_ptr<StateController> controller;
};
} // namespace

TEST_F (StateControllerHistoryEnabledTest, IsOnAtFirst)
{
    EXPECT_TRUE (controller->isHistoryEnabled());
}

TEST_F (StateControllerHistoryEnabledTest, ValueChangesRecordNothingWhileOff)
{
    float value = 0.1f;
    // Each run raises the value, to 0.2 with history off and to 0.3 with history on, so both are
    // real changes.
    expectRecordedOnlyWithHistory ([&] { controller->setNormalisedWithUndo (gain, value += 0.1f); });
    EXPECT_FLOAT_EQ (controller->getNormalisedValue (gain), 0.3f);
}

TEST_F (StateControllerHistoryEnabledTest, GesturesRecordNothingWhileOffAndKeepEarlierSteps)
{
    controller->setNormalisedWithUndo (gain, 0.7f);
    ASSERT_EQ (controller->getHistory().getUndoCount(), 1);

    // A gesture that ends where the earlier step began must not take that step back.
    controller->setHistoryEnabled (false);
    clock.advance (2000);
    controller->beginParameterGesture (gain);
    controller->setNormalisedWithUndo (gain, 0.3f);
    controller->setNormalisedWithUndo (gain, controller->getHistory().getNextUndo()->previousNormalised);
    controller->endParameterGesture (gain);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 1);

    controller->setHistoryEnabled (true);
    clock.advance (2000);
    controller->beginParameterGesture (q);
    controller->setNormalisedWithUndo (q, 0.9f);
    controller->endParameterGesture (q);
    EXPECT_EQ (controller->getHistory().getUndoCount(), 2);
}

TEST_F (StateControllerHistoryEnabledTest, SnapshotsAndPresetXmlRecordNothingWhileOff)
{
    ParamSnapshot snapshot (count);
    controller->captureValues (snapshot);
    // The snapshot holds the values already in place, yet applying it with history on must still
    // count as a step.
    expectRecordedOnlyWithHistory ([&] { controller->applySnapshotWithUndo (snapshot); });

    const auto fragment = juce::parseXML ("<KZVVeskZQ bandGain_1=\"3.00\"/>");
    expectRecordedOnlyWithHistory ([&] { controller->applyPresetXmlWithUndo (*fragment); });
    EXPECT_DOUBLE_EQ (controller->getValue (gain), 3.0);
}

TEST_F (StateControllerHistoryEnabledTest, PresetAndAbOperationsRecordNothingWhileOff)
{
    int slot = 0;
    // Slot 1 is selected with history off and slot 2 with history on, hence the 2 expected below.
    expectRecordedOnlyWithHistory ([&] { controller->selectPreset (++slot); });
    EXPECT_EQ (controller->getManager().getCurrentPreset(), 2);

    expectRecordedOnlyWithHistory ([&] { controller->revertCurrentPreset(); });

    bool b = false;
    // Selects B in the first run and A in the second, so both runs switch and A is selected for
    // the copies that follow.
    expectRecordedOnlyWithHistory ([&] { (b = ! b) ? controller->selectB() : controller->selectA(); });
    expectRecordedOnlyWithHistory ([&] { controller->copyAtoB(); });
    expectRecordedOnlyWithHistory ([&] { controller->copyBtoA(); });
    expectRecordedOnlyWithHistory ([&] { controller->revertParametersToPreset (gain, freq); });

    int name = 0;
    expectRecordedOnlyWithHistory ([&] { controller->renameCurrentPreset ("Name " + juce::String (++name)); });
}
