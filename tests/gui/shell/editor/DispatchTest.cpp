/*
 * Calls the editor's handlers directly, as its buttons, sliders, menus and messages would, and
 * compares the outcome in the state controller, the undo history and the fake ports. A listener on
 * the processor plays the host and records parameter changes and gestures. Many tests reset its
 * change counter after their setup, so that what is counted comes from the action under test.
 * Where a message is delivered later, the test pumps until it arrives.
 */
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/editor/StateText.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "processor/ProductParameterIndex.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

// What the toolbar's buttons, the preset box, the sliders, the menus and the action messages
// do, and what they leave alone.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

const int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);

// Counts parameter changes and keeps the indices of begun and ended gestures in order, so tests
// can check both how many there were and which parameter they named.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begun.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ended.push_back (index);
    }

    int changes = 0;
    std::vector<int> begun, ended;
};

// A fixture with the editor open and a listener standing in for the host.
class Dispatch : public testing::Test
{
protected:
    // The listener is added after the editor has opened, so notifications from opening it are not
    // counted.
    void SetUp() override
    {
        editor = &fixture.open();
        fixture.processor().addListener (&host);
    }

    // Members are destroyed in reverse order, so the host goes before the fixture. Without this
    // removal the processor would briefly hold a pointer to a dead listener.
    void TearDown() override { fixture.processor().removeListener (&host); }

    StateController& state() { return fixture.state(); }

    EditorFixture fixture;
    TestEditor* editor = nullptr;
    HostListener host;
};

TEST_F (Dispatch, UndoAndRedoTellTheHostOnlyWhenTheyDidSomething)
{
    // With an empty history both buttons must stay silent towards the host.
    editor->buttonClicked (&editor->undoButton);
    editor->buttonClicked (&editor->redoButton);
    EXPECT_EQ (host.changes, 0);

    state().setNormalisedWithUndo (gain1, 0.9f);
    host.changes = 0;

    editor->buttonClicked (&editor->undoButton);
    EXPECT_NE (state().getNormalisedValue (gain1), 0.9f);
    EXPECT_GT (host.changes, 0);

    host.changes = 0;
    editor->buttonClicked (&editor->redoButton);
    EXPECT_EQ (state().getNormalisedValue (gain1), 0.9f);
    EXPECT_GT (host.changes, 0);
}

TEST_F (Dispatch, PreviousPresetAtTheFirstSlotRecordsNothingAndKeepsRedo)
{
    ASSERT_EQ (state().getManager().getCurrentPreset(), 0);
    // An edit followed by an undo leaves one redo step, which a click that goes nowhere must not
    // discard.
    state().setNormalisedWithUndo (gain1, 0.9f);
    ASSERT_TRUE (state().undo());
    const int undoSteps = state().getHistory().getUndoCount();

    editor->buttonClicked (&editor->previousPresetButton);
    EXPECT_EQ (state().getManager().getCurrentPreset(), 0);
    EXPECT_TRUE (state().canRedo()) << "the redo step stays";
    EXPECT_EQ (state().getHistory().getUndoCount(), undoSteps);
    EXPECT_EQ (host.changes, 0);

    // A real preset change is the contrast: it adds one undo step, drops the redo step and tells
    // the host.
    editor->buttonClicked (&editor->nextPresetButton);
    EXPECT_EQ (state().getManager().getCurrentPreset(), 1);
    EXPECT_EQ (state().getHistory().getUndoCount(), undoSteps + 1);
    EXPECT_FALSE (state().canRedo());
    EXPECT_GT (host.changes, 0);

    editor->buttonClicked (&editor->previousPresetButton);
    EXPECT_EQ (state().getManager().getCurrentPreset(), 0);
}

TEST_F (Dispatch, TheStateButtonOnShowSelectsTheOtherState)
{
    editor->buttonClicked (&editor->copyAtoBButton); // A and B apart
    // This edit goes to A alone, so the value 0.9 later tells A from B.
    state().setNormalisedWithUndo (gain1, 0.9f);
    host.changes = 0;

    editor->buttonClicked (&editor->stateAButton);
    EXPECT_TRUE (state().getManager().isBSelected());
    EXPECT_GT (host.changes, 0);
    // Taken after the first switch. A second click on A's button while B is selected must not add
    // another step.
    const int steps = state().getHistory().getUndoCount();

    // A click that arrives before the tick swapped the buttons selects nothing twice.
    editor->buttonClicked (&editor->stateAButton);
    EXPECT_EQ (state().getHistory().getUndoCount(), steps);

    editor->buttonClicked (&editor->stateBButton);
    EXPECT_FALSE (state().getManager().isBSelected());
    EXPECT_EQ (state().getNormalisedValue (gain1), 0.9f);
}

TEST_F (Dispatch, CopyButtonsCopyTheStatesAndEndTheInitialState)
{
    ASSERT_TRUE (state().getManager().isAbInitial());
    editor->buttonClicked (&editor->copyAtoBButton);
    EXPECT_FALSE (state().getManager().isAbInitial());
    EXPECT_TRUE (state().isAbEqual());

    // Only A now holds 0.2, while B keeps the copied value. After B is copied back over A,
    // returning to A must no longer show 0.2.
    state().setNormalisedWithUndo (gain1, 0.2f);
    editor->buttonClicked (&editor->stateAButton); // to B, which holds A's values from the copy
    EXPECT_NE (state().getNormalisedValue (gain1), 0.2f);

    editor->buttonClicked (&editor->copyBtoAButton);
    editor->buttonClicked (&editor->stateBButton);
    EXPECT_NE (state().getNormalisedValue (gain1), 0.2f) << "A took B's values";
}

TEST_F (Dispatch, TheEditionButtonAndTheUpdateBannerOpenTheProductPage)
{
    auto& links = *fixture.fakes().links;

    editor->buttonClicked (&editor->editionButton);
    // Both lists are checked, because a refused address would also leave the opened list empty.
    EXPECT_TRUE (links.opened.empty() && links.refused.empty()) << "no site is set: nothing opens";

    // The setting is changed while the editor is open, so it has to be read at the click. This
    // address ends in a slash and the one in the banner test does not, yet both give exactly one
    // slash before the product path.
    fixture.setSetting ("web", "site", "https://example.com/");
    editor->buttonClicked (&editor->editionButton);
    ASSERT_EQ (links.opened.size(), 1u);
    EXPECT_EQ (links.opened[0], "https://example.com/kzv-vesk-zq/");

    editor->actionListenerCallback (EditorAction::downloadUpdate);
    EXPECT_EQ (links.opened.size(), 2u);

    fixture.setSetting ("web", "site", "javascript:alert(1)");
    editor->buttonClicked (&editor->editionButton);
    EXPECT_EQ (links.opened.size(), 2u);
    EXPECT_EQ (links.refused.size(), 1u) << "the launcher takes web addresses only";
}

TEST_F (Dispatch, ClickingTheUpdateBannerOpensTheProductPage)
{
    fixture.setSetting ("web", "site", "http://example.com");
    editor->showInfoBanner (juce::Colour (0xff9acd32), "Version 9 now available!", EditorAction::downloadUpdate, 0,
                            false);
    auto* banner = editor->getInfoBanner();

    const juce::Point<float> at (50.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    // The click is delivered by hand, but the banner's message travels through the message loop,
    // hence the pumping below.
    banner->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, banner, banner, now, at, now, 1, false));

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! fixture.fakes().links->opened.empty(); }));
    EXPECT_EQ (fixture.fakes().links->opened[0], "http://example.com/kzv-vesk-zq/");
    EXPECT_EQ (editor->getInfoBanner(), banner) << "the banner stays";
}

TEST_F (Dispatch, MessagesAndMenuIdsWithoutAHandlerDoNothing)
{
    // Comparing the whole state as text catches any change to it, not just to the parameters a
    // test would think of naming.
    const auto before = StateText::write (state());

    for (const char* message :
         { "changeSettings_scale", "addUserPresetOverlay_add", "editInstanceNamerOverlay_rename", "", "x" })
        editor->actionListenerCallback (message);

    // Ids 5 and 6 and 20 to 22 are left out on purpose: they are the copy, paste and scale entries
    // of the context menu.
    for (const int id : { 0, 2, 3, 4, 7, 8, 9, 99, 1001, -1 })
        editor->handleMenuResult (id);

    editor->buttonClicked (&editor->helpButton);
    editor->buttonClicked (&editor->settingsButton);

    EXPECT_EQ (StateText::write (state()), before);
    EXPECT_EQ (editor->getUiScale(), 1.0f);
    EXPECT_EQ (editor->getInfoBanner(), nullptr);
    EXPECT_TRUE (fixture.fakes().links->opened.empty());
    EXPECT_EQ (fixture.fakes().clipboard->copies + fixture.fakes().clipboard->reads, 0);
    EXPECT_EQ (host.changes, 0);
}

TEST_F (Dispatch, ResetToTheOriginalStateRevertsTheCurrentPreset)
{
    state().selectPreset (3);
    // Read after the preset is selected and before the edit, so it is the value that reverting has
    // to restore.
    const auto original = state().getNormalisedValue (gain1);
    state().setNormalisedWithUndo (gain1, 0.95f);
    ASSERT_TRUE (state().isModified());
    host.changes = 0;

    editor->handleMenuResult (EditorMenuId::revertPreset);
    EXPECT_EQ (state().getNormalisedValue (gain1), original);
    EXPECT_FALSE (state().isModified());
    EXPECT_GT (host.changes, 0);
}

TEST_F (Dispatch, ThePresetBoxSelectsAPreset)
{
    // Box ids are the preset index plus one, since JUCE uses id 0 for no selection; id 4 therefore
    // selects preset 3. The synchronous notification lets the result be checked straight away.
    editor->presetComboBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (state().getManager().getCurrentPreset(), 3);
    EXPECT_GT (host.changes, 0);
}

TEST_F (Dispatch, ASliderDragIsOneGestureForTheHostAndOneUndoStep)
{
    auto& parameter = state().getManager().getParameter (gain1);
    BetterSlider slider;
    slider.init (&parameter, gain1);
    // The host is told its own parameter position, which need not equal the internal index, so
    // gestures are compared with this value.
    const int hostIndex = state().getHostPosition (gain1);

    editor->sliderDragStarted (&slider);
    EXPECT_TRUE (editor->sliderDragActive);
    EXPECT_EQ (host.begun, std::vector<int> { hostIndex });

    for (const double value : { 0.6, 0.7, 0.8 })
    {
        // The slider's own notification is suppressed, so the editor handles each value once,
        // through the explicit call below.
        slider.setValue (value, juce::dontSendNotification);
        editor->sliderValueChanged (&slider);
    }

    EXPECT_FLOAT_EQ (state().getNormalisedValue (gain1), 0.8f);
    EXPECT_GT (host.changes, 0);

    editor->sliderDragEnded (&slider);
    EXPECT_FALSE (editor->sliderDragActive);
    EXPECT_EQ (host.ended, std::vector<int> { hostIndex });
    // Three values were sent between start and end, but the drag must undo as a single step.
    EXPECT_EQ (state().getHistory().getUndoCount(), 1);

    editor->sliderDragEnded (&slider);
    EXPECT_EQ (host.ended.size(), 1u) << "a gesture ends once";

    // A plain slider has no parameter bound to it, so the handlers must ignore it and begin no
    // further gesture.
    juce::Slider unbound;
    editor->sliderDragStarted (&unbound);
    editor->sliderValueChanged (&unbound);
    editor->sliderDragEnded (&unbound);
    EXPECT_EQ (host.begun.size(), 1u);
}

TEST_F (Dispatch, AnEditorClosedMidDragEndsTheGesture)
{
    BetterSlider slider;
    slider.init (&state().getManager().getParameter (gain1), gain1);

    // The drag's start records a step; a gesture that ends where it began takes it back.
    editor->sliderDragStarted (&slider);
    ASSERT_EQ (state().getHistory().getUndoCount(), 1);

    // Closing has to finish the open drag on both sides: the host gets its matching end, and the
    // controller drops the step because the value did not move.
    fixture.close();
    EXPECT_EQ (host.ended, std::vector<int> { state().getHostPosition (gain1) });
    EXPECT_EQ (state().getHistory().getUndoCount(), 0) << "the controller's gesture ended too";
}

TEST_F (Dispatch, TheBannersChangeMessageClosesIt)
{
    editor->showInfoBanner (juce::Colours::red, "Note", {}, 0, false);
    auto* banner = editor->getInfoBanner();
    EXPECT_EQ (banner->getParentComponent(), editor);
    EXPECT_EQ (banner->getBounds(), juce::Rectangle<int> (0, 0, 400, 28));
    EXPECT_TRUE (banner->isVisible());

    banner->sendChangeMessage();
    // The change message is delivered asynchronously, so the banner disappears only after pumping;
    // the old pointer must not be used afterwards.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor->getInfoBanner() == nullptr; }));

    // A new banner replaces the one up; another's change message leaves it.
    editor->showInfoBanner (juce::Colours::red, "One", {}, 0, true);
    // The two banners differ in their last argument, so the flag checked below shows that the
    // newer banner's setting replaced the older one's.
    editor->showInfoBanner (juce::Colours::red, "Two", {}, 0, false);
    EXPECT_EQ (editor->getInfoBanner()->getText(), "Two");
    EXPECT_FALSE (editor->bannerClosesOnRestart);
    // The sum is 15; a first banner left behind as a child would make it 16.
    EXPECT_EQ (editor->getNumChildComponents(), 11 + 1 + 1 + 1 + 1)
        << "buttons, preset box, curtain, modal guard and one banner";

    juce::ChangeBroadcaster other;
    // The callback has to compare the sender with the current banner, or any broadcaster could
    // close it.
    editor->changeListenerCallback (&other);
    EXPECT_NE (editor->getInfoBanner(), nullptr);
}
} // namespace
