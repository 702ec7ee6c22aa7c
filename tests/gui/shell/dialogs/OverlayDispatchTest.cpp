/*
 * Drives an open editor through its menu results and presses its panels' buttons by calling their
 * handlers. A menu result makes the editor open a dialog around a panel; the confirmation goes
 * back to the editor, which acts on the state controller, closes the dialog and shows a banner if
 * the action was refused. Part of this travels as messages, so the tests pump the queue before
 * they look. The tests share a settings file on disk, which is removed after each one. The last
 * part covers help mode, which lives beside the dialogs and has its own text file.
 */
#include "gui/shell/dialogs/AddUserPresetOverlay.h"
#include "gui/shell/dialogs/CannotCreatePresetOverlay.h"
#include "gui/shell/dialogs/DeleteUserPresetOverlay.h"
#include "gui/shell/dialogs/EditInstanceNameOverlay.h"
#include "gui/shell/dialogs/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/dialogs/OverwriteUserPresetOverlay.h"
#include "gui/shell/dialogs/RevertDefaultPresetOverlay.h"
#include "gui/shell/dialogs/SharePresetOverlay.h"
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/editor/StateText.h"
#include "params/settings/AppDataPath.h"
#include "processor/ProductParameterIndex.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/gui/shell/dialogs/OverlayTestSupport.h"

#include <gtest/gtest.h>

// The editor's dialogs: which menu result opens which panel, what each confirmation does to
// the presets (after checking the name again), what a settings file that cannot be written
// leaves, how dialogs close, and help mode from the toolbar.
namespace
{
using overlayTest::pressReturn;
using overlayTest::retype;
using overlayTest::type;
using shellTest::EditorFixture;
using shellTest::TestEditor;

// The gain of the first band, the one parameter these tests change to make the state differ from
// its preset.
const int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);

// Takes the host's place on the processor and counts what it is told: value changes in one
// counter, every other notice of a changed processor in the other.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayRefreshes; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override {}
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override {}

    int changes = 0;
    int displayRefreshes = 0;
};

class OverlayDispatch : public testing::Test
{
protected:
    void SetUp() override
    {
        editor = &fixture.open();
        fixture.processor().addListener (&host);
    }

    void TearDown() override
    {
        // Recursive because breakSettingsFile may have left a folder here. Removing it also keeps
        // the presets of one test out of the next.
        settingsFile().deleteRecursively();
        // The host member is destroyed before the fixture, as it is declared after it, so the
        // processor must let go of it here or it would hold a dead listener while it closes.
        fixture.processor().removeListener (&host);
    }

    StateController& state() { return fixture.state(); }

    static juce::File settingsFile() { return juce::File (makeAppDataPath (KestruneAudioProcessor::settingsFileName)); }

    // A settings file nobody can write: a folder in its place.
    static void breakSettingsFile()
    {
        // A folder cannot be created where a file of that name exists, so the file goes first. The
        // assertion below leaves only this helper, not the test that called it.
        settingsFile().deleteFile();
        ASSERT_TRUE (settingsFile().createDirectory());
    }

    // Pumps until the action's banner shows, rather than until the messages go quiet: the banner
    // goes by itself after its time, which a slow (sanitised) build can pump past while the
    // editor's frames keep the queue from going quiet.
    void pumpUntilTheBannerShows()
    {
        // The callers still check the banner afterwards, so a wait that ends without one fails
        // there.
        kzvtest::pumpUntil ([this] { return editor->getInfoBanner() != nullptr; });
    }

    template <typename OverlayClass>
    OverlayClass* shown()
    {
        // Gives nullptr both when no dialog is open and when the open one holds another kind of
        // panel, so one check against nullptr covers both.
        return dynamic_cast<OverlayClass*> (editor->getDialogOverlay());
    }

    int countPresetsNamed (const juce::String& name)
    {
        int count = 0;
        // Factory presets come first and user presets follow without gaps, so the sum of both
        // counts is the end of the range. The comparison minds upper and lower case: "Lead" and
        // "lead" are counted apart.
        const int slots = state().getManager().getFactoryCount() + state().getUserPresetCount();

        for (int slot = 0; slot < slots; ++slot)
            count += state().getPresetName (slot) == name ? 1 : 0;

        return count;
    }

    int storeUserPreset (const juce::String& name)
    {
        // The free slot is -1 when the store is full, so callers that fill it ask before each
        // call. The stored preset also becomes the current one, which several tests rely on.
        const int slot = state().findFreeUserSlot();
        EXPECT_TRUE (state().storeUserPreset (slot, name));
        return slot;
    }

    EditorFixture fixture;
    TestEditor* editor = nullptr;
    HostListener host;
};

TEST_F (OverlayDispatch, MenuResultsOpenTheirPanelsTitledInADialog)
{
    // The overwrite and delete panels open only while a stored user preset is current, so one has
    // to exist before the cases run.
    storeUserPreset ("Pad");

    struct Case
    {
        int id;
        const char* title;
        std::function<bool (WindowOverlay*)> isExpected;
    };

    // The typeid check takes exactly the create panel, not a class derived from it; the
    // dynamic_cast checks would accept derived panels too.
    const Case cases[] = {
        { EditorMenuId::createUserPreset, "CREATE USER PRESET",
          [] (WindowOverlay* o) { return typeid (*o) == typeid (AddUserPresetOverlay); } },
        { EditorMenuId::overwriteUserPreset, "OVERWRITE USER PRESET",
          [] (WindowOverlay* o) { return dynamic_cast<OverwriteUserPresetOverlay*> (o) != nullptr; } },
        { EditorMenuId::deleteUserPreset, "DELETE USER PRESET",
          [] (WindowOverlay* o) { return dynamic_cast<DeleteUserPresetOverlay*> (o) != nullptr; } },
        { EditorMenuId::shareState, "SHARE PRESET",
          [] (WindowOverlay* o) { return dynamic_cast<SharePresetOverlay*> (o) != nullptr; } },
        { EditorMenuId::overwriteDefaultPreset, "OVERWRITE DEFAULT PRESET",
          [] (WindowOverlay* o) { return dynamic_cast<OverwriteDefaultPresetOverlay*> (o) != nullptr; } },
        { EditorMenuId::revertDefaultPreset, "REVERT DEFAULT PRESET",
          [] (WindowOverlay* o) { return dynamic_cast<RevertDefaultPresetOverlay*> (o) != nullptr; } },
        { EditorMenuId::renameInstance, "RENAME INSTANCE",
          [] (WindowOverlay* o) { return dynamic_cast<EditInstanceNameOverlay*> (o) != nullptr; } },
    };

    for (const auto& [id, title, isExpected] : cases)
    {
        SCOPED_TRACE (title);
        // Null in the first round, when no dialog is open yet. In later rounds it watches the
        // dialog of the round before, which the next menu result has to delete at once, as no
        // messages are pumped in between.
        const juce::Component::SafePointer<KZVDialog> previous (editor->getDialog());

        editor->handleMenuResult (id);
        ASSERT_NE (editor->getDialog(), nullptr);
        EXPECT_EQ (previous, nullptr) << "the dialog before is gone";
        EXPECT_EQ (editor->getDialog()->getName(), title);
        EXPECT_TRUE (editor->isBlockedByOwnWindows());
        EXPECT_EQ (editor->getDialog()->getOverlay(), editor->getDialogOverlay());
        EXPECT_TRUE (isExpected (editor->getDialogOverlay()));
    }

    // Relies on the rename case being the last in the table: its dialog is the one still open.
    EXPECT_EQ (shown<EditInstanceNameOverlay>()->getNameEditor().getText(), fixture.processor().getInstanceName());

    editor->handleMenuResult (EditorMenuId::deleteUserPreset);
    kzvtest::pumpUntilQuiet();
    const auto question = overlayTest::paintRecorded (*editor->getDialogOverlay());
    EXPECT_EQ (shown<DeleteUserPresetOverlay>()->getPresetName(), "Pad");
    EXPECT_FALSE (question.empty());

    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    EXPECT_EQ (shown<OverwriteUserPresetOverlay>()->getNameEditor().getText(), "Pad");
    // The name in the field exists already, but it is the preset's own, so it does not block the
    // confirmation.
    EXPECT_TRUE (shown<OverwriteUserPresetOverlay>()->getConfirmButton().isEnabled());
}

TEST_F (OverlayDispatch, AFullUserPresetStoreGetsTheNotice)
{
    // Fills the store with P0, P1 and so on until no slot is free, whatever the number of slots.
    for (int i = 0; state().findFreeUserSlot() != -1; ++i)
        storeUserPreset ("P" + juce::String (i));

    // The same menu result that opens the create panel leads to the notice when no slot is left.
    editor->handleMenuResult (EditorMenuId::createUserPreset);
    ASSERT_NE (shown<CannotCreatePresetOverlay>(), nullptr);
    EXPECT_EQ (editor->getDialog()->getName(), "ALL USER PRESET SLOTS IN USE");

    shown<CannotCreatePresetOverlay>()->buttonClicked (&shown<CannotCreatePresetOverlay>()->getOkButton());
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (editor->getDialog(), nullptr);
}

TEST_F (OverlayDispatch, ReturnInTheCreatePanelStoresTheTrimmedNameAndClosesTheDialog)
{
    // The changed gain is what the new preset has to take in: afterwards the value is still 0.8
    // and the state no longer counts as modified.
    state().setNormalisedWithUndo (gain1, 0.8f);
    editor->handleMenuResult (EditorMenuId::createUserPreset);
    auto& field = shown<AddUserPresetOverlay>()->getNameEditor();

    type (field, "  Lead  ");
    pressReturn (field);

    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (state().getCurrentPresetName(), "Lead");
    EXPECT_TRUE (state().getManager().isUserSlot (state().getManager().getCurrentPreset()));
    EXPECT_FALSE (state().isModified());
    EXPECT_EQ (state().getNormalisedValue (gain1), 0.8f);
    EXPECT_GT (host.displayRefreshes, 0);
}

TEST_F (OverlayDispatch, ANameTakenMeanwhileIsNotCreatedTwice)
{
    editor->handleMenuResult (EditorMenuId::createUserPreset);
    auto* overlay = shown<AddUserPresetOverlay>();
    type (overlay->getNameEditor(), "Lead");
    // Shows that the name was free when it was typed, so the refusal below must come from the
    // second check, made on confirming.
    ASSERT_TRUE (overlay->getConfirmButton().isEnabled());

    // "lead" is stored (by a pasted share code, say) before the user confirms.
    const int lead = storeUserPreset ("lead");

    overlay->buttonClicked (&overlay->getConfirmButton());
    pumpUntilTheBannerShows();

    EXPECT_EQ (editor->getDialog(), nullptr);
    // Names are matched without regard to case when a preset is created, so "lead" blocks "Lead",
    // while this count tells the two apart.
    EXPECT_EQ (countPresetsNamed ("Lead"), 0);
    EXPECT_EQ (countPresetsNamed ("lead"), 1);
    EXPECT_EQ (state().getManager().getCurrentPreset(), lead);
    ASSERT_NE (editor->getInfoBanner(), nullptr);
    EXPECT_EQ (editor->getInfoBanner()->getText(),
               "The preset \"Lead\" was not created: a preset of that name exists.");
}

TEST_F (OverlayDispatch, ASlotTakenMeanwhileLeavesNothingStoredAndSaysSo)
{
    editor->handleMenuResult (EditorMenuId::createUserPreset);
    auto* overlay = shown<AddUserPresetOverlay>();
    type (overlay->getNameEditor(), "Late");

    // The panel was opened with a slot free; the last one is taken only now, so the store itself
    // has to refuse.
    for (int i = 0; state().findFreeUserSlot() != -1; ++i)
        storeUserPreset ("P" + juce::String (i));

    overlay->buttonClicked (&overlay->getConfirmButton());
    pumpUntilTheBannerShows();

    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (countPresetsNamed ("Late"), 0);
    ASSERT_NE (editor->getInfoBanner(), nullptr);
    EXPECT_TRUE (editor->getInfoBanner()->getText().contains ("all user preset slots are in use"));
}

TEST_F (OverlayDispatch, APresetFileThatCannotBeWrittenChangesNothingAndSaysSo)
{
    // Stored while the file can still be written. The gain change then leaves the preset modified,
    // so that a save which failed halfway would show.
    const int pad = storeUserPreset ("Pad");
    state().setNormalisedWithUndo (gain1, 0.7f);
    editor->tick();
    breakSettingsFile();

    // Runs one menu action up to its failure banner. The old banner is closed first, or the wait
    // would end at once on the one left by the action before. The assertions in here leave only
    // this lambda.
    const auto confirmIn = [this] (int menuId, auto&& confirm) {
        editor->closeInfoBanner();
        editor->handleMenuResult (menuId);
        ASSERT_NE (editor->getDialogOverlay(), nullptr);
        confirm();
        pumpUntilTheBannerShows();
        EXPECT_EQ (editor->getDialog(), nullptr);
        ASSERT_NE (editor->getInfoBanner(), nullptr);
        EXPECT_TRUE (editor->getInfoBanner()->getText().contains ("settings file cannot be written"))
            << editor->getInfoBanner()->getText();
    };

    confirmIn (EditorMenuId::createUserPreset, [this] {
        type (shown<AddUserPresetOverlay>()->getNameEditor(), "Lost");
        pressReturn (shown<AddUserPresetOverlay>()->getNameEditor());
    });
    EXPECT_EQ (countPresetsNamed ("Lost"), 0);

    // Renaming and saving go together: when the file cannot be written, neither may happen, and no
    // undo step for the rename may remain.
    confirmIn (EditorMenuId::overwriteUserPreset, [this] {
        retype (shown<OverwriteUserPresetOverlay>()->getNameEditor(), "Pad Two");
        shown<OverwriteUserPresetOverlay>()->buttonClicked (&shown<OverwriteUserPresetOverlay>()->getConfirmButton());
    });
    EXPECT_TRUE (state().isModified()) << "not saved";
    EXPECT_EQ (state().getCurrentPresetName(), "Pad") << "not renamed either";
    EXPECT_EQ (state().getUndoDescription().contains ("Pad Two"), false);

    confirmIn (EditorMenuId::deleteUserPreset, [this] {
        shown<DeleteUserPresetOverlay>()->buttonClicked (&shown<DeleteUserPresetOverlay>()->getConfirmButton());
    });
    // A deletion that went through would have moved the selection out of the user slots.
    EXPECT_EQ (state().getManager().getCurrentPreset(), pad);

    confirmIn (EditorMenuId::overwriteDefaultPreset, [this] {
        shown<OverwriteDefaultPresetOverlay>()->buttonClicked (
            &shown<OverwriteDefaultPresetOverlay>()->getConfirmButton());
    });
    // Overwriting the default state selects preset 0 when it works, so staying on the user preset
    // shows that it did not.
    EXPECT_EQ (state().getManager().getCurrentPreset(), pad);
    EXPECT_EQ (state().getNormalisedValue (gain1), 0.7f);
}

TEST_F (OverlayDispatch, OverwritingRenamesAndSavesTheCurrentUserPreset)
{
    const int pad = storeUserPreset ("Pad");
    state().setNormalisedWithUndo (gain1, 0.3f);
    ASSERT_TRUE (state().isModified());

    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    auto& field = shown<OverwriteUserPresetOverlay>()->getNameEditor();
    // The trailing blank is cut off on saving, as the name read below shows.
    retype (field, "Pad Two ");
    pressReturn (field);

    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (state().getManager().getCurrentPreset(), pad);
    EXPECT_EQ (state().getCurrentPresetName(), "Pad Two");
    EXPECT_FALSE (state().isModified());

    // Read back from the file.
    state().revertCurrentPreset();
    // 0.3 can only come back if the save wrote the changed gain; with a mere renaming, the revert
    // would bring the value stored at the start.
    EXPECT_EQ (state().getNormalisedValue (gain1), 0.3f);
    EXPECT_EQ (state().getCurrentPresetName(), "Pad Two");
}

TEST_F (OverlayDispatch, ARenameToANameTakenMeanwhileIsRefusedAndSaysSo)
{
    // The order matters: the preset stored last is the current one, so the overwrite panel is
    // about "Pad".
    const int other = storeUserPreset ("Other");
    const int pad = storeUserPreset ("Pad");

    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    auto* overlay = shown<OverwriteUserPresetOverlay>();
    retype (overlay->getNameEditor(), "Taken");
    ASSERT_TRUE (overlay->getConfirmButton().isEnabled());

    // The other preset takes the name after the panel accepted it, so the check on confirming is
    // the one that has to catch it.
    state().renamePreset (other, "Taken");
    overlay->buttonClicked (&overlay->getConfirmButton());
    pumpUntilTheBannerShows();

    EXPECT_EQ (state().getManager().getCurrentPreset(), pad);
    EXPECT_EQ (state().getCurrentPresetName(), "Pad");
    EXPECT_EQ (countPresetsNamed ("Taken"), 1);
    ASSERT_NE (editor->getInfoBanner(), nullptr);
    EXPECT_EQ (editor->getInfoBanner()->getText(), "The preset was not renamed: a preset named \"Taken\" exists.");
}

TEST_F (OverlayDispatch, OverwritingIsOfferedOnlyForAStoredUserPreset)
{
    // With a factory preset current, neither menu result opens a dialog at all.
    state().selectPreset (3);
    const auto factoryName = state().getCurrentPresetName();
    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    EXPECT_EQ (editor->getDialog(), nullptr);

    editor->handleMenuResult (EditorMenuId::deleteUserPreset);
    EXPECT_EQ (editor->getDialog(), nullptr);

    // An overwrite confirmation that arrives while a factory preset is current writes nothing.
    storeUserPreset ("Pad");
    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    auto* overlay = shown<OverwriteUserPresetOverlay>();
    ASSERT_NE (overlay, nullptr);
    // The selection moves while the panel is open. The confirmation then has no user preset to
    // write to: the factory preset keeps its name and "Pad" stays as it was.
    state().selectPreset (3);
    overlay->buttonClicked (&overlay->getConfirmButton());
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (state().getCurrentPresetName(), factoryName);
    EXPECT_EQ (countPresetsNamed ("Pad"), 1);
}

TEST_F (OverlayDispatch, DeletingLeavesTheUserPresetAndTellsTheHost)
{
    state().selectPreset (2);
    storeUserPreset ("Pad");
    host.changes = 0;

    editor->handleMenuResult (EditorMenuId::deleteUserPreset);
    shown<DeleteUserPresetOverlay>()->buttonClicked (&shown<DeleteUserPresetOverlay>()->getConfirmButton());
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (editor->getDialog(), nullptr);
    EXPECT_EQ (countPresetsNamed ("Pad"), 0);
    // The deleted preset was the current one, so the selection has to move to a preset outside the
    // user slots.
    EXPECT_FALSE (state().getManager().isUserSlot (state().getManager().getCurrentPreset()));
    EXPECT_GT (host.displayRefreshes, 0);
}

TEST_F (OverlayDispatch, TheDefaultStateIsOverwrittenAndRevertedThroughItsPanels)
{
    state().selectPreset (1);
    state().setNormalisedWithUndo (gain1, 0.9f);

    editor->handleMenuResult (EditorMenuId::overwriteDefaultPreset);
    shown<OverwriteDefaultPresetOverlay>()->buttonClicked (&shown<OverwriteDefaultPresetOverlay>()->getConfirmButton());
    kzvtest::pumpUntilQuiet();

    // The altered state was made from preset 1, but confirming stores it as the default, preset 0,
    // and selects that.
    EXPECT_EQ (state().getManager().getCurrentPreset(), 0);
    // The preset menu's flags are brought up to date by the editor's tick, so one has to run
    // before they are read, here and after the revert.
    editor->tick();
    EXPECT_TRUE (editor->presetComboBox.getMenuFlags().defaultPresetOverwritten);

    // Set back so that only the changes sent by the revert are counted.
    host.changes = 0;
    editor->handleMenuResult (EditorMenuId::revertDefaultPreset);
    shown<RevertDefaultPresetOverlay>()->buttonClicked (&shown<RevertDefaultPresetOverlay>()->getConfirmButton());
    kzvtest::pumpUntilQuiet();

    editor->tick();
    EXPECT_FALSE (editor->presetComboBox.getMenuFlags().defaultPresetOverwritten);
    EXPECT_NE (state().getNormalisedValue (gain1), 0.9f);
    EXPECT_GT (host.changes, 0);
}

TEST_F (OverlayDispatch, AnActionNamingAnotherPanelThanTheOneShownDoesNothing)
{
    storeUserPreset ("Pad");
    editor->handleMenuResult (EditorMenuId::overwriteUserPreset);
    const int current = state().getManager().getCurrentPreset();

    // Sent by hand while the overwrite panel is open. The editor has to match the action to the
    // panel shown, as it takes the name to work with from there.
    for (const auto* action : { EditorAction::addUserPreset, EditorAction::deleteUserPreset })
        editor->actionListenerCallback (action);

    editor->closeDialog();
    // The action fits the panel that was open, but with the dialog closed there is nothing to read
    // from.
    editor->actionListenerCallback (EditorAction::overwriteUserPreset);

    EXPECT_EQ (state().getManager().getCurrentPreset(), current);
    EXPECT_EQ (countPresetsNamed ("Pad"), 1);
    // "Pad" holds the slot in current. An added preset would move the free slot to current + 2,
    // and a deletion would bring it back to current.
    EXPECT_EQ (state().findFreeUserSlot(), current + 1);
}

TEST_F (OverlayDispatch, DialogsCloseOnTheirPanelsChangeMessageOnTheirCloseButtonAndWithTheEditor)
{
    editor->handleMenuResult (EditorMenuId::revertDefaultPreset);
    juce::Component::SafePointer<KZVDialog> dialog (editor->getDialog());
    editor->getDialog()->closeButtonPressed();
    // The close button deletes the dialog within the call, so no messages are pumped; the panel's
    // change message below needs the pump.
    EXPECT_EQ (dialog, nullptr);
    EXPECT_EQ (editor->getDialogOverlay(), nullptr);

    editor->handleMenuResult (EditorMenuId::revertDefaultPreset);
    dialog = editor->getDialog();
    editor->getDialogOverlay()->sendChangeMessage();
    kzvtest::pumpUntilQuiet();
    EXPECT_EQ (dialog, nullptr);

    editor->handleMenuResult (EditorMenuId::shareState);
    dialog = editor->getDialog();
    // The dialog is a window of its own, yet it must not outlive the editor it belongs to.
    fixture.close();
    EXPECT_EQ (dialog, nullptr);
}

// Only the user's answer, or the end of what it is about, closes a dialog: nothing else that
// sends the editor a change message does.
TEST_F (OverlayDispatch, NoOtherChangeMessageClosesADialog)
{
    // Each case makes the editor receive a change, or the event that leads to one, from something
    // other than the dialog's panel.
    struct Case
    {
        const char* what;
        std::function<void (TestEditor&)> sendChange;
    };

    const Case cases[] = {
        { "a banner timing out",
          [] (TestEditor& e) {
              e.showInfoBanner (juce::Colours::red, "Nothing pasted: the clipboard is empty.", {}, 6000, false);
              // Called directly instead of waiting out the 6000 milliseconds.
              e.getInfoBanner()->timerCallback();
          } },
        { "a banner clicked",
          [] (TestEditor& e) {
              e.showInfoBanner (juce::Colours::red, "Note", {}, 0, false);
              e.getInfoBanner()->mouseUp (overlayTest::pressAt (*e.getInfoBanner(), { 10.0f, 10.0f }));
          } },
        { "help mode ending",
          [] (TestEditor& e) {
              e.helpButton.setToggleState (true, juce::dontSendNotification);
              e.buttonClicked (&e.helpButton);
              e.getHelpOverlay()->sendChangeMessage();
          } },
        { "another broadcaster",
          [] (TestEditor& e) {
              juce::ChangeBroadcaster other;
              // A sender the editor has never met, handed straight to its callback: the editor has
              // to tell its senders apart and not treat an unknown one as the dialog.
              e.changeListenerCallback (&other);
          } },
    };

    for (const auto& c : cases)
    {
        editor->handleMenuResult (EditorMenuId::renameInstance);
        auto* overlay = shown<EditInstanceNameOverlay>();
        ASSERT_NE (overlay, nullptr);
        // Text the user has typed but not confirmed; it would be lost if the dialog were closed
        // and opened anew.
        overlay->getNameEditor().setText ("Lead vocal", true);
        const juce::Component::SafePointer<KZVDialog> dialog (editor->getDialog());

        c.sendChange (*editor);
        kzvtest::pumpUntilQuiet();

        // The pointers are compared, not just checked for null, so a dialog put in place of the
        // old one would fail as well.
        EXPECT_EQ (editor->getDialog(), dialog.getComponent()) << c.what;
        ASSERT_EQ (shown<EditInstanceNameOverlay>(), overlay) << c.what;
        EXPECT_EQ (overlay->getNameEditor().getText(), "Lead vocal") << c.what;
        EXPECT_TRUE (dialog->isVisible()) << c.what;
        editor->closeDialog();
    }
}

TEST_F (OverlayDispatch, ANewInterfaceScaleReachesTheOpenDialogAndItsPanel)
{
    editor->handleMenuResult (EditorMenuId::renameInstance);
    editor->setUiScale (1.5f);

    EXPECT_EQ (editor->getDialog()->getTitleBarHeight(), 45);
    EXPECT_EQ (editor->getDialogOverlay()->getScale(), 1.5f);
    // The rename panel is 540 wide at this scale, and the border adds one pixel on either side.
    EXPECT_EQ (editor->getDialog()->getWidth(), 540 + 2);

    // A dialog opened now starts at the editor's scale.
    editor->handleMenuResult (EditorMenuId::shareState);
    EXPECT_EQ (editor->getDialogOverlay()->getScale(), 1.5f);
}

TEST_F (OverlayDispatch, TheShareDialogShowsTheStateAsItIsWhenOpened)
{
    state().setNormalisedWithUndo (gain1, 0.25f);
    editor->handleMenuResult (EditorMenuId::shareState);
    auto* overlay = shown<SharePresetOverlay>();
    ASSERT_NE (overlay, nullptr);

    // Nothing has changed since the dialog opened, so writing the state again gives the text it
    // should hold. After the change to 0.75 the field must still show this text: it is a snapshot
    // and does not follow the state.
    const auto text = StateText::write (state());
    EXPECT_EQ (overlay->getCodeEditor().getText(), text);

    state().setNormalisedWithUndo (gain1, 0.75f);
    EXPECT_EQ (overlay->getCodeEditor().getText(), text);
}

TEST_F (OverlayDispatch, TheHelpButtonSwitchesHelpModeWithTheToolbarRegions)
{
    editor->tick (4); // the curtain is gone
    editor->setUiScale (1.0f);
    // Setting the toggle state without a notification calls no listener, so the editor's click
    // handler is called by hand in the next line.
    editor->helpButton.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);

    auto* help = editor->getHelpOverlay();
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getBounds(), editor->getLocalBounds());
    // Children are ordered from back to front. The guard has to stay last, above the help overlay.
    EXPECT_EQ (editor->getChildren()[editor->getNumChildComponents() - 2], help) << "topmost but for the guard";
    EXPECT_EQ (editor->getChildren().getLast(), &editor->getModalGuard());
    EXPECT_FALSE (editor->tooltipWindow.isEnabled());
    EXPECT_TRUE (editor->tooltipWindow.getTipFor (editor->stateAButton).isEmpty());
    // Both start as true, so they turn false only if the overlay says so. Clicks pass through it
    // and the controls beneath, the help button among them, stay in use.
    bool self = true, children = true;
    help->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    juce::StringArray ids;

    for (const auto& region : help->getHelpRegions())
    {
        ids.add (region.helpId);
        EXPECT_EQ (region.side, HelpRegion::below);
        EXPECT_FALSE (region.area.isEmpty());
    }

    // The order counts as well: the checks on areas below pick the regions by index, 0 for undo
    // and redo and 5 for the help button.
    EXPECT_EQ (ids,
               juce::StringArray ({ "undoRedo", "presetManagement", "abStates", "settings", "zqEdition", "help" }));
    EXPECT_EQ (help->getHelpRegions()[0].area,
               editor->undoButton.getBounds().getUnion (editor->redoButton.getBounds()));
    EXPECT_EQ (help->getHelpRegions()[5].area, editor->helpButton.getBounds());

    // The tick registers them again where the controls are now.
    editor->setUiScale (1.5f);
    editor->tick();
    // Still six: the tick replaces the regions instead of adding a second set.
    EXPECT_EQ (help->getHelpRegions().size(), 6u);
    EXPECT_EQ (help->getHelpRegions()[5].area, editor->helpButton.getBounds());
    EXPECT_EQ (help->getScale(), 1.5f);

    editor->helpButton.setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    // Deleted within the call, and the tooltips that were silent during help mode answer again.
    EXPECT_EQ (editor->getHelpOverlay(), nullptr);
    EXPECT_TRUE (editor->tooltipWindow.isEnabled());
    EXPECT_EQ (editor->tooltipWindow.getTipFor (editor->stateAButton), editor->stateAButton.getTooltip());
}

TEST_F (OverlayDispatch, AChangeMessageOfTheHelpOverlayEndsHelpModeOnly)
{
    editor->helpButton.setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (&editor->helpButton);
    editor->handleMenuResult (EditorMenuId::revertDefaultPreset);
    juce::Component::SafePointer<KZVDialog> dialog (editor->getDialog());

    // Help overlay and dialog are open together, so the editor has to tell by the sender which of
    // the two is meant. The button is switched off with it, or the next click would end a mode
    // that is no longer on.
    editor->getHelpOverlay()->sendChangeMessage();
    kzvtest::pumpUntilQuiet();

    EXPECT_EQ (editor->getHelpOverlay(), nullptr);
    EXPECT_FALSE (editor->helpButton.getToggleState());
    EXPECT_NE (dialog, nullptr);
}
} // namespace

namespace
{
TEST_F (OverlayDispatch, HelpModeReadsTheUserHelpFileAgainEachTimeItIsSwitchedOn)
{
    const auto userHelp = DynamicHelpOverlay::getDefaultUserHelpFile();
    EXPECT_EQ (userHelp.getFileName(), "KZV Vesk ZQ_help.json");
    // The help file lies beside the settings file.
    EXPECT_EQ (userHelp.getParentDirectory(), settingsFile().getParentDirectory());

    const auto switchHelp = [this] (bool on) {
        editor->helpButton.setToggleState (on, juce::dontSendNotification);
        editor->buttonClicked (&editor->helpButton);
    };

    // Only the entry for the settings is given here; its title has to win over the built-in one.
    ASSERT_TRUE (
        userHelp.replaceWithText (R"({ "help": { "settings": { "title": "Mine", "description": "My text" } } })"));
    switchHelp (true);
    EXPECT_EQ (editor->getHelpOverlay()->findHelpText ("settings").title, "Mine");
    switchHelp (false);

    // Cut off in the middle of the JSON. The built-in title comes back, rather than "Mine" from
    // the earlier reading, and one message box reports the error.
    ASSERT_TRUE (userHelp.replaceWithText ("{ \"help\": { \"settings\": "));
    switchHelp (true);
    EXPECT_EQ (editor->getHelpOverlay()->findHelpText ("settings").title, "Settings");
    // Exactly one, so the valid file of the first round has raised none.
    ASSERT_EQ (fixture.fakes().messageBoxes->shown.size(), 1u);
    EXPECT_EQ (fixture.fakes().messageBoxes->shown[0].box.title, "Help.json Error");
    switchHelp (false);

    // The tear-down removes only the settings file, so this one has to be deleted here or later
    // tests would read it.
    userHelp.deleteFile();
}
} // namespace
