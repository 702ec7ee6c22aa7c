/*
 * Opens and closes the editor's dialogs, help overlay and message windows, and carries out what
 * the user confirms in them. A menu result builds an overlay and hands it to showOverlayInDialog,
 * which keeps at most one dialog at a time. The overlay's later action message runs a handler that
 * checks the request again, writes through the state controller and warns in a banner on failure.
 * presentOnScreen, updated by followScreenPresence on each frame, decides whether these windows
 * are shown or held back, so a dialog can be open and yet hidden.
 */
#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/dialogs/AddUserPresetOverlay.h"
#include "gui/shell/dialogs/CannotCreatePresetOverlay.h"
#include "gui/shell/dialogs/DeleteUserPresetOverlay.h"
#include "gui/shell/dialogs/EditInstanceNameOverlay.h"
#include "gui/shell/dialogs/NameRule.h"
#include "gui/shell/dialogs/OverwriteDefaultPresetOverlay.h"
#include "gui/shell/dialogs/OverwriteUserPresetOverlay.h"
#include "gui/shell/dialogs/RevertDefaultPresetOverlay.h"
#include "gui/shell/dialogs/SharePresetOverlay.h"
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/editor/StateText.h"
#include "gui/shell/settings/LocalDataJob.h"
#include "gui/shell/settings/SettingsOverlay.h"

namespace
{
const juce::Colour warningColour (0xffff0000);
constexpr int warningTimeoutMilliseconds = 6000;

// Whether a stored user preset is the current preset.
bool isStoredUserPresetCurrent (StateController& controller)
{
    // One lock spans the read of the index and both tests on it, so another holder of the lock
    // cannot change the preset in between.
    const platform::ScopedLock lock (controller.getLock());
    const auto& manager = controller.getManager();
    const int current = manager.getCurrentPreset();
    return manager.isUserSlot (current) && ! manager.isEmptyUserSlot (current);
}
} // namespace

// Registers both halves of each preset dialogue: the menu result that opens a dialog and the
// action message by which its overlay confirms. Nothing is written to a preset in the first half.
void KestruneEditor::addOverlayDispatchEntries()
{
    onButton (helpButton, [this] { toggleHelpMode(); });

    onMenuResult (EditorMenuId::createUserPreset, [this] { openCreatePresetDialog(); });
    onMenuResult (EditorMenuId::overwriteUserPreset, [this] { openOverwritePresetDialog(); });
    onMenuResult (EditorMenuId::deleteUserPreset, [this] { openDeletePresetDialog(); });
    onMenuResult (EditorMenuId::shareState, [this] { openShareDialog(); });
    // This overlay and the next one take only a title, and their actions read nothing back from
    // them, so they need no opening method of their own.
    onMenuResult (EditorMenuId::overwriteDefaultPreset, [this] {
        showOverlayInDialog (std::make_unique<OverwriteDefaultPresetOverlay> ("OVERWRITE DEFAULT PRESET"));
    });
    onMenuResult (EditorMenuId::revertDefaultPreset, [this] {
        showOverlayInDialog (std::make_unique<RevertDefaultPresetOverlay> ("REVERT DEFAULT PRESET"));
    });
    onMenuResult (EditorMenuId::renameInstance, [this] {
        showOverlayInDialog (std::make_unique<EditInstanceNameOverlay> ("RENAME INSTANCE", kestruneProcessor));
    });

    onAction (EditorAction::addUserPreset, [this] { storeNewUserPreset(); });
    onAction (EditorAction::overwriteUserPreset, [this] { overwriteCurrentUserPreset(); });
    onAction (EditorAction::deleteUserPreset, [this] { deleteCurrentUserPreset(); });
    onAction (EditorAction::overwriteDefaultPreset, [this] { overwriteDefaultPreset(); });
    onAction (EditorAction::revertDefaultPreset, [this] { revertDefaultPreset(); });
}

//==============================================================================
void KestruneEditor::showOverlayInDialog (std::unique_ptr<WindowOverlay> overlay)
{
    // Closing first keeps to one dialog and clears dialogOverlay, so it cannot point into the
    // dialog that is being replaced.
    closeDialog();

    // The pointer and the title are taken before the move below, which leaves the unique pointer
    // null.
    auto* shown = overlay.get();
    const auto title = overlay->getTitle();
    dialog = std::make_unique<KZVDialog> (title, std::move (overlay), uiScale);
    // A bare pointer into what the dialog now owns. It is valid only as long as the dialog, which
    // is why closeDialog clears both.
    dialogOverlay = shown;

    if (isShowing())
    {
        // Centred on the editor in screen coordinates: with the editor's centre at (800, 500), a
        // dialog of 400 by 300 is placed at (600, 350). An editor that is not showing has no
        // useful place to centre on.
        const auto centre = getScreenBounds().getCentre();
        dialog->setTopLeftPosition (centre.x - dialog->getWidth() / 2, centre.y - dialog->getHeight() / 2);
    }

    // Opened while the editor cannot be seen, it waits for the editor to show.
    if (! presentOnScreen)
        dialog->setVisible (false);

    // The overlay's messages come to the editor directly, while the closing of the window itself
    // is told by the dialog through dialogClosed.
    shown->addChangeListener (this);
    shown->addActionListener (this);
    dialog->addListener (this);
    // The dialog gets a test for open file choosers or message boxes and a way to raise them. Both
    // callbacks use the editor, so the dialog must not outlive it.
    dialog->blockInputWhile ([this] { return arePortWindowsOpen(); }, [this] { bringOwnWindowsToFront(); });
    modalGuard.refresh();
}

// May be called with no dialog open: the resets then do nothing, and the held writes are still
// asked for. The pointer is cleared before the dialog is destroyed, so nothing that runs during
// the destruction can find the overlay through it.
void KestruneEditor::closeDialog()
{
    // The overlay goes with its dialog, and with it any message it has not yet delivered.
    dialogOverlay = nullptr;
    dialog.reset();

    // What a settings bar held for its quiet time is written now (on the deferred writes'
    // thread).
    stateController.writeHeldSettingsSoon();
    kestruneProcessor.getPreferences().saveHeldSoon();
}

bool KestruneEditor::isOwnComponent (const juce::Component& component) const
{
    // isParentOf covers children at any depth but not the component itself, hence the separate
    // identity test. The dialog is asked apart because it is a window of its own and not a child
    // of the editor.
    const auto within = [&component] (const juce::Component& window) {
        return &component == &window || window.isParentOf (&component);
    };

    return within (*this) || (dialog != nullptr && within (*dialog));
}

void KestruneEditor::dialogClosed (KZVDialog&)
{
    // This destroys the dialog that is making the call, so its reference must not be used after
    // this line.
    closeDialog();
}

void KestruneEditor::showHelpOverlay (std::unique_ptr<DynamicHelpOverlay> overlay)
{
    // With no overlay open this returns at once, which leaves the help button toggled on as the
    // user's click set it.
    closeHelpOverlay();
    helpOverlay = std::move (overlay);
    helpOverlay->addChangeListener (this);
    helpOverlay->addActionListener (this);
    helpOverlay->setScale (uiScale);
    helpOverlay->setBounds (getLocalBounds());
    addAndMakeVisible (*helpOverlay);
    // addAndMakeVisible has just shown the overlay unconditionally. This puts it back in step with
    // the editor's presence, and followScreenPresence keeps it so afterwards.
    helpOverlay->setVisible (presentOnScreen);
    // False brings it to the front without taking the keyboard focus.
    helpOverlay->toFront (false);
    tooltipWindow.hideTip();
    // Tips stay off until closeHelpOverlay turns them on again, so each path that removes the
    // overlay has to go through that method.
    tooltipWindow.setEnabled (false);
}

void KestruneEditor::closeHelpOverlay()
{
    if (helpOverlay == nullptr)
        return;

    removeChildComponent (helpOverlay.get());
    helpOverlay.reset();
    tooltipWindow.setEnabled (true);
    // Sent without notification so that the button's own handler, toggleHelpMode, is not entered
    // again from here. The line matters when the overlay is closed by something other than the
    // button.
    helpButton.setToggleState (false, juce::dontSendNotification);
}

// Runs on every frame but acts only when the presence differs from the last one seen, so windows
// are hidden or shown once per change.
void KestruneEditor::followScreenPresence()
{
    // A window the editor is now in (no look due yet) is followed from this frame on.
    screenVisibility.follow (*this, [this] { lookAgainAtScreenPresence(); });
    const bool present = isShownOnScreen();

    if (present == presentOnScreen)
        return;

    // Set before any window is touched, so that code reached from the calls below already reads
    // the new state.
    presentOnScreen = present;
    // Holding tips back is kept apart from setEnabled, which belongs to the help overlay: coming
    // back on screen with help open must not bring the tips back.
    tooltipWindow.setTipsHeldBack (! present);

    if (helpOverlay != nullptr)
        helpOverlay->setVisible (present);

    if (present)
        returnToScreen();
    else
        withdrawFromScreen();
}

void KestruneEditor::lookAgainAtScreenPresence()
{
    // Makes the next isShownOnScreen look at once instead of waiting for its interval. The flag is
    // cleared before the clock is woken; a frame already running tests it at its end and then does
    // not pause.
    visibilityLooked = false;
    timerThread->setPaused (false);
}

bool KestruneEditor::isFrameClockPaused() const noexcept
{
    return timerThread->isPaused();
}

// Hides the windows instead of closing them, so returnToScreen can bring them back as they were.
// Menus are the exception: they are dismissed for good.
void KestruneEditor::withdrawFromScreen()
{
    tooltipWindow.hideTip();

    // The framework tells no menu's owner: every menu of the process goes, as when an editor
    // closes.
    juce::PopupMenu::dismissAllActiveMenus();

    if (dialog != nullptr)
        dialog->setVisible (false);

    for (auto* windows : getPortWindows())
        windows->setWithdrawn (true);
}

void KestruneEditor::returnToScreen()
{
    if (dialog != nullptr)
        dialog->setVisible (true);

    // Over the dialog, as they were opened.
    for (auto* windows : getPortWindows())
        windows->setWithdrawn (false);
}

std::vector<PortWindows*> KestruneEditor::getPortWindows() const
{
    std::vector<PortWindows*> windows;

    // The casts give both pointers one type, as the braced list requires. Ports that are not set
    // are left out, so callers need no null test; the pointers are borrowed from ports.
    for (auto* port :
         { static_cast<PortWindows*> (ports.fileChoosers.get()), static_cast<PortWindows*> (ports.messageBoxes.get()) })
        if (port != nullptr)
            windows.push_back (port);

    return windows;
}

bool KestruneEditor::arePortWindowsOpen() const
{
    for (auto* windows : getPortWindows())
        if (windows->isAnyOpen())
            return true;

    return false;
}

bool KestruneEditor::isBlockedByOwnWindows() const
{
    // A dialog counts even while it is hidden because the editor is off screen.
    return dialog != nullptr || arePortWindowsOpen();
}

void KestruneEditor::bringOwnWindowsToFront()
{
    if (! presentOnScreen)
        return;

    // The dialog takes the keyboard focus only when no chooser or message box is open, since those
    // are raised after it and lie above it.
    if (dialog != nullptr && dialog->isVisible())
        dialog->toFront (! arePortWindowsOpen());

    for (auto* windows : getPortWindows())
        if (windows->isAnyOpen())
            windows->toFront();
}

void KestruneEditor::showLocalDataReport()
{
    auto* job = LocalDataJob::find (kestruneProcessor);

    if (job == nullptr)
        return;

    // An end that the job's signal has not brought yet: the settings open here hear of it too.
    job->catchUp();

    // Everything that could prevent showing is tested before the report is taken, so one that is
    // ready while the editor is unseen stays with the job for a later frame.
    if (! presentOnScreen || ! job->hasReport() || ports.messageBoxes == nullptr)
        return;

    const auto report = job->takeReport();

    MessageBoxes::Box box;
    box.icon = report->icon;
    box.title = report->title;
    box.message = report->message;
    box.buttonText = "Ok";

    // Over the settings when they are open, as when the job had ended there.
    if (auto* settings = dialogOverlayOf<SettingsOverlay>())
        box.associatedComponent = settings;
    else
        box.associatedComponent = this;

    ports.messageBoxes->showMessage (box);
}

void KestruneEditor::toggleHelpMode()
{
    // The click has already flipped the button, so the state read here is the new one: off means
    // that help is to be closed.
    if (! helpButton.getToggleState())
    {
        closeHelpOverlay();
        return;
    }

    auto overlay =
        std::make_unique<DynamicHelpOverlay> (ports.messageBoxes, DynamicHelpOverlay::getDefaultUserHelpFile());
    addHelpRegions (*overlay);
    showHelpOverlay (std::move (overlay));
}

void KestruneEditor::addHelpRegions (DynamicHelpOverlay& overlay)
{
    // The frame tick calls this again and again on the same overlay, so the old regions have to go
    // or they would pile up.
    overlay.clearHelpRegions();

    // An empty rectangle does not widen a union.
    const auto unionOf = [] (std::initializer_list<const juce::Component*> components) {
        juce::Rectangle<int> area;

        for (const auto* component : components)
        {
            const auto bounds = component->getBounds();

            if (bounds.isEmpty())
                continue;

            // Two buttons of 20 by 20 at (10, 4) and (34, 4) give an area of 44 by 20 at (10, 4).
            // If every component is empty, the result stays empty.
            area = area.isEmpty() ? bounds : area.getUnion (bounds);
        }

        return area;
    };

    overlay.addHelpRegion (unionOf ({ &undoButton, &redoButton }), "undoRedo", HelpRegion::below, -1);
    overlay.addHelpRegion (unionOf ({ &presetComboBox, &previousPresetButton, &nextPresetButton }), "presetManagement",
                           HelpRegion::below, -1);
    // getBounds does not depend on visibility, so the region remains while B is selected and
    // updateToolbarStates has hidden these two buttons.
    overlay.addHelpRegion (unionOf ({ &stateAButton, &copyAtoBButton }), "abStates", HelpRegion::below, -1);
    overlay.addHelpRegion (settingsButton.getBounds(), "settings", HelpRegion::below, -1);
    overlay.addHelpRegion (editionButton.getBounds(), "zqEdition", HelpRegion::below, -1);
    overlay.addHelpRegion (helpButton.getBounds(), "help", HelpRegion::below, -1);
}

//==============================================================================
void KestruneEditor::openCreatePresetDialog()
{
    // A result of -1 means that no slot is free. storeNewUserPreset asks again on confirmation, as
    // the slots may have filled up while the dialog was open.
    if (stateController.findFreeUserSlot() == -1)
        showOverlayInDialog (std::make_unique<CannotCreatePresetOverlay> ("ALL USER PRESET SLOTS IN USE"));
    else
        showOverlayInDialog (std::make_unique<AddUserPresetOverlay> ("CREATE USER PRESET", stateController));
}

void KestruneEditor::openOverwritePresetDialog()
{
    // A factory slot has no place in the file to be overwritten.
    if (! isStoredUserPresetCurrent (stateController))
        return;

    auto overlay = std::make_unique<OverwriteUserPresetOverlay> ("OVERWRITE USER PRESET", stateController);
    // Starts from the present name, so confirming it unchanged is a plain save and not a rename.
    overlay->setPresetName (stateController.getCurrentPresetName());
    showOverlayInDialog (std::move (overlay));
}

void KestruneEditor::openDeletePresetDialog()
{
    if (! isStoredUserPresetCurrent (stateController))
        return;

    auto overlay = std::make_unique<DeleteUserPresetOverlay> ("DELETE USER PRESET");
    overlay->setPreset (stateController.getCurrentPresetName());
    showOverlayInDialog (std::move (overlay));
}

void KestruneEditor::openShareDialog()
{
    auto overlay = std::make_unique<SharePresetOverlay> ("SHARE PRESET", ports.clipboard, ports.links);
    // The text is written once, when the dialog is opened.
    overlay->setStateText (StateText::write (stateController));
    showOverlayInDialog (std::move (overlay));
}

//==============================================================================
void KestruneEditor::showPresetWarning (const juce::String& text)
{
    showInfoBanner (warningColour, text, {}, warningTimeoutMilliseconds, false);
}

void KestruneEditor::storeNewUserPreset()
{
    // Null when no dialog is open or when it holds another kind of overlay; there is then no name
    // to read and the action is dropped.
    const auto* overlay = dialogOverlayOf<AddUserPresetOverlay>();

    if (overlay == nullptr)
        return;

    // The name is checked again: another instance may have taken it since the panel checked.
    const auto name = overlay->getPresetName().trim();

    if (! NameRule::isValidName (name))
        return;

    if (stateController.hasPresetNamed (name))
    {
        showPresetWarning ("The preset \"" + name + "\" was not created: a preset of that name exists.");
        return;
    }

    const int slot = stateController.findFreeUserSlot();

    if (slot == -1)
    {
        showPresetWarning ("The preset \"" + name + "\" was not created: all user preset slots are in use.");
        return;
    }

    if (! stateController.storeUserPreset (slot, name))
    {
        showPresetWarning ("The preset \"" + name + "\" was not created: the settings file cannot be written.");
        return;
    }

    // Reached only after a successful write. The parameter values have not changed, so the host is
    // asked only to refresh what it displays.
    kestruneProcessor.refreshHostDisplay();
}

// With "Pad" current, confirming " Pad " trims to the same name and saves once. Confirming "Lead"
// saves as "Pad", renames, and saves a second time.
void KestruneEditor::overwriteCurrentUserPreset()
{
    const auto* overlay = dialogOverlayOf<OverwriteUserPresetOverlay>();

    if (overlay == nullptr || ! isStoredUserPresetCurrent (stateController))
        return;

    const auto name = overlay->getPresetName().trim();
    const auto currentName = stateController.getCurrentPresetName();

    if (! NameRule::isValidName (name))
        return;

    // The preset's own name is let through first, because hasPresetNamed would find it and refuse
    // every plain overwrite.
    if (name != currentName && stateController.hasPresetNamed (name))
    {
        showPresetWarning ("The preset was not renamed: a preset named \"" + name + "\" exists.");
        return;
    }

    // The values are written under the name they have first, so that a file that cannot be
    // written leaves the preset as it was, its name included.
    if (! stateController.saveCurrentPresetToFile())
    {
        showPresetWarning ("The preset \"" + currentName + "\" was not saved: the settings file cannot be written.");
        return;
    }

    if (name == currentName)
        return;

    stateController.renameCurrentPreset (name);

    if (! stateController.saveCurrentPresetToFile())
        showPresetWarning ("The preset \"" + name + "\" was not saved: the settings file cannot be written.");

    // Also runs when the second write failed, since the rename has been made by then.
    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::deleteCurrentUserPreset()
{
    if (dialogOverlayOf<DeleteUserPresetOverlay>() == nullptr || ! isStoredUserPresetCurrent (stateController))
        return;

    // Read before the deletion, after which the current preset is no longer the one the warning
    // has to name.
    const auto name = stateController.getCurrentPresetName();

    if (! stateController.deleteCurrentUserPreset())
    {
        showPresetWarning ("The preset \"" + name + "\" was not deleted: the settings file cannot be written.");
        return;
    }

    // Deleting, like reverting below, can change the values in force, so the host hears of the
    // parameters as well as of the names.
    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}

// Needs no overlay to read from: the confirmation carries no data, and a failed write ends in a
// warning without a host refresh.
void KestruneEditor::overwriteDefaultPreset()
{
    if (! stateController.overwriteDefaultPreset())
    {
        showPresetWarning ("The default state was not saved: the settings file cannot be written.");
        return;
    }

    kestruneProcessor.refreshHostDisplay();
}

void KestruneEditor::revertDefaultPreset()
{
    if (! stateController.revertDefaultPreset())
    {
        showPresetWarning ("The default state was not reverted: the settings file cannot be written.");
        return;
    }

    kestruneProcessor.notifyHostOfChangedParameters();
    kestruneProcessor.refreshHostDisplay();
}
