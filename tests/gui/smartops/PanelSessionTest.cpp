/*
 * Follows a panel session from opening to Cancel or Apply and checks what it leaves in the
 * parameters and the undo history. Opening records the values and turns the history off; previews
 * then write their result straight into the state. Cancel puts the recorded values back with no
 * undo step, and Apply keeps the result as a single step back to them. Most tests use a fake
 * writer whose fragment has to be set before the preview runs, and compare snapshots of all values
 * taken by valuesOf.
 */
#include "tests/gui/smartops/PanelTestSupport.h"

using namespace panelTest;

namespace
{
// Keeps each notification in a list, so a second one for the same closing would show as an extra
// entry.
struct ClosedListener : SmartActionComponent::Listener
{
    void smartActionClosed (SmartActionComponent* panel) override { closed.push_back (panel); }
    std::vector<SmartActionComponent*> closed;
};

// Opens the panel and previews Static Match, whose fragment moves band I.
void openAndPreview (PanelFixture& f)
{
    // Set before the preview starts, because the fake writes whatever fragment it holds when it
    // runs.
    f.writers->fragment = previewFragment;
    f.panel->openPanel();
    f.previewOperation (0);
    // Shows that the preview really changed the state; otherwise the checks for restored values
    // would pass without testing anything.
    ASSERT_DOUBLE_EQ (f.state().getValue (gain1), 3.0);
    ASSERT_DOUBLE_EQ (f.state().getValue (frequency1), 1000.0);
}
} // namespace

TEST (PanelSessionTest, CancelRestoresEveryValueWithoutAnUndoStep)
{
    PanelFixture f;
    ClosedListener listener;
    f.panel->addListener (&listener);
    const auto opening = valuesOf (f.state());
    // The history starts empty, so a step found at the end could only come from the session.
    ASSERT_FALSE (f.state().canUndo());

    openAndPreview (f);
    EXPECT_FALSE (f.state().isHistoryEnabled());

    // triggerClick posts a message rather than calling the handler, so the test pumps until the
    // listener hears of the closing.
    f.panel->getCancelButton().triggerClick();
    kzvtest::pumpUntil ([&] { return ! listener.closed.empty(); });

    EXPECT_EQ (valuesOf (f.state()), opening);
    EXPECT_FALSE (f.state().canUndo());
    EXPECT_TRUE (f.state().isHistoryEnabled());
    EXPECT_EQ (listener.closed, std::vector<SmartActionComponent*> { f.panel.get() });
}

TEST (PanelSessionTest, ApplyLeavesOneUndoStepBackToTheOpeningValues)
{
    PanelFixture f;
    ClosedListener listener;
    f.panel->addListener (&listener);
    const auto opening = valuesOf (f.state());

    openAndPreview (f);
    const auto result = valuesOf (f.state());

    f.panel->getApplyButton().triggerClick();
    kzvtest::pumpUntil ([&] { return ! listener.closed.empty(); });

    EXPECT_EQ (valuesOf (f.state()), result);
    EXPECT_TRUE (f.state().isHistoryEnabled());
    ASSERT_TRUE (f.state().canUndo());

    // One undo must bring back all opening values at once, and no second step may be left that
    // leads to a preview.
    ASSERT_TRUE (f.state().undo());
    EXPECT_EQ (valuesOf (f.state()), opening);
    EXPECT_FALSE (f.state().canUndo());

    ASSERT_TRUE (f.state().redo());
    EXPECT_EQ (valuesOf (f.state()), result);
}

TEST (PanelSessionTest, ApplyNeverSendsTheOpeningValuesToTheEngine)
{
    PanelFixture f;
    openAndPreview (f);

    // What the engine was told so far.
    for (int i = 0; i < f.state().getNumParameters(); ++i)
        f.state().consumeChangeFlags (i, ParameterChange::dspPending);

    f.panel->getApplyButton().triggerClick();
    kzvtest::pumpUntilQuiet();

    // The undo step needs the opening values as its start, but passing them through the parameters
    // would make the engine jump back and forth for a moment. No flag may be set for them.
    for (int i = 0; i < f.state().getNumParameters(); ++i)
        EXPECT_FALSE (f.state().isDspUpdatePending (i)) << i;

    // Proves that the click arrived; without it the flags would be clear for the wrong reason.
    EXPECT_TRUE (f.state().canUndo());
}

TEST (PanelSessionTest, ANewEditorResumesTheFirstOpening)
{
    PanelFixture f;
    const auto opening = valuesOf (f.state());
    openAndPreview (f);

    // The editor goes with its panel while the panel is open; a new editor reopens it.
    f.makePanel();
    EXPECT_TRUE (f.panel->isOpen());
    f.panel->openPanel();
    ASSERT_TRUE (f.waitForOperations());
    EXPECT_DOUBLE_EQ (f.state().getValue (gain1), 3.0);

    f.panel->closePanel();
    // Goes back to the values before the first opening. Had the second opening recorded its own,
    // gain1 would stay at 3.0.
    EXPECT_EQ (valuesOf (f.state()), opening);
    EXPECT_FALSE (f.state().canUndo());
    EXPECT_FALSE (f.panel->isOpen());
}

TEST (PanelSessionTest, APreviewStillRunningChangesNothingAfterCancelApplyOrAnotherOperation)
{
    const struct
    {
        const char* name;
        std::function<void (PanelFixture&)> act;
        // Cancel and Apply end the session and turn the history back on. Choosing no operation
        // leaves the panel open, so it stays off.
        bool historyAfter;
    } cases[] = {
        { "cancel", [] (PanelFixture& f) { f.panel->closePanel(); }, true },
        { "apply",
          [] (PanelFixture& f) {
              f.panel->getApplyButton().setEnabled (true);
              f.panel->buttonClicked (&f.panel->getApplyButton());
          },
          true },
        { "no operation",
          [] (PanelFixture& f) {
              SmartActionComponent::handleMenuResult (SmartActionComponent::noOperation, f.panel.get());
          },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PanelFixture f;
        const auto opening = valuesOf (f.state());
        f.writers->fragment = previewFragment;
        f.panel->openPanel();
        // Static Match needs a reference, and this step has to finish before runs are held.
        SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, f.panel.get());
        ASSERT_TRUE (f.waitForOperations());

        // The preview computes until told to stop (or released).
        f.writers->holdRuns = true;
        SmartActionComponent::handleMenuResult (SmartActionComponent::firstOperation, f.panel.get());
        ASSERT_TRUE (learnTest::waitFor ([&] { return f.writers->running.load(); }));

        // Acts while the preview is still computing and releases it afterwards, so a late result
        // has its chance to arrive before the values are compared. Apply too must leave the
        // opening values, as nothing was previewed yet.
        c.act (f);
        f.writers->release();
        ASSERT_TRUE (f.waitForOperations());

        EXPECT_EQ (valuesOf (f.state()), opening);
        EXPECT_EQ (f.state().isHistoryEnabled(), c.historyAfter);
    }
}

TEST (PanelSessionTest, ChoosingAnotherOperationStartsFromTheOpeningValues)
{
    PanelFixture f;
    const auto opening = valuesOf (f.state());
    openAndPreview (f);

    // Generate Starting Point writes nothing here: only the opening values remain.
    f.writers->fragment = {};
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOperation + 5, f.panel.get());
    ASSERT_TRUE (f.waitForOperations());

    EXPECT_EQ (valuesOf (f.state()), opening);
    EXPECT_EQ (f.panel->getOperationButton().getButtonText(), "Generate Starting Point");
    EXPECT_TRUE (f.panel->getBigStatusLabel().getText().isEmpty());
    EXPECT_EQ (f.controller().panelSettings["selectedOperation"], "5");
}

TEST (PanelSessionTest, ClosingAPanelNeverOpenedKeepsTheValues)
{
    PanelFixture f;
    f.state().setNormalisedWithUndo (gain1, 0.75f);
    // This value was set outside a session. With no opening recorded, neither closing nor choosing
    // None has anything to restore, and the earlier undo step must survive.
    const auto values = valuesOf (f.state());
    const int steps = f.state().getHistory().getUndoCount();

    f.panel->closePanel();
    SmartActionComponent::handleMenuResult (SmartActionComponent::noOperation, f.panel.get());

    EXPECT_EQ (valuesOf (f.state()), values);
    EXPECT_EQ (f.state().getHistory().getUndoCount(), steps);
    EXPECT_TRUE (f.state().isHistoryEnabled());
}

// The processor's own solver: a tone in pink noise, previewed as "Static Deresonate", kept as one
// undo step.
TEST (PanelSessionTest, TheSolversPreviewIsKeptAsOneStep)
{
    constexpr double rate = 48000.0;
    auto processor = learnTest::makeProcessor (rate);
    auto signal = learnTest::pinkNoise (2, 2 * (int) rate, 7, 0.05);
    const auto tone = learnTest::sine (2, 2 * (int) rate, 1000.0, rate, 0.1);

    // Adds the 1000 Hz tone to both channels of the noise, sample by sample, to give the solver a
    // resonance to find.
    for (size_t c = 0; c < signal.size(); ++c)
        for (size_t i = 0; i < signal[c].size(); ++i)
            signal[c][i] += tone[c][i];

    learnTest::learnSignal (*processor, signal);
    auto& state = processor->getStateController();
    auto& controller = processor->getLearnController();
    const auto opening = valuesOf (state);

    kzvtest::FakeShellPorts fakes;
    // Declared after the processor and the fakes, so it is destroyed before the objects it points
    // to.
    SmartActionComponent panel (&controller, &state, fakes.ports());
    panel.setSize (383, 700);
    panel.openPanel();
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOperation + 2, &panel);
    ASSERT_TRUE (learnTest::waitFor ([&] { return ! controller.isBusy(); }, 60000));

    const auto preview = valuesOf (state);
    EXPECT_NE (preview, opening);
    EXPECT_FALSE (state.canUndo());

    panel.updateStatus();
    // JUCE ignores a triggered click on a disabled button, and the pump below would then wait in
    // vain.
    ASSERT_TRUE (panel.getApplyButton().isEnabled());
    panel.getApplyButton().triggerClick();
    kzvtest::pumpUntil ([&] { return ! panel.isOpen(); });

    EXPECT_EQ (valuesOf (state), preview);
    ASSERT_TRUE (state.undo());
    EXPECT_EQ (valuesOf (state), opening);
    EXPECT_FALSE (state.canUndo());
}
