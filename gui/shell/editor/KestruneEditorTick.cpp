#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/network/UpdateCheck.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/settings/DamagedFileNotices.h"

namespace
{
constexpr juce::int64 updateBannerIntervalMilliseconds = 86400000; // a day
} // namespace

void KestruneEditor::frameTimerCallback()
{
    kestruneProcessor.setEditorTakesLatencyNotices (true);

    // Fade-in: the curtain is half transparent from the third frame and gone at the fourth.
    if (frameCounter < 50)
    {
        ++frameCounter;

        if (frameCounter == 3)
            curtain.setAlpha (0.5f);
        else if (frameCounter == 4)
            removeChildComponent (&curtain);
    }

    followScreenPresence();
    tooltipWindow.update (juce::Time::getMillisecondCounter());

    if (frameCounter == 30
        && kestruneProcessor.getPreferences().getParameter (GlobalParamList::checkForUpdate).getIntValue() == 1)
        checkForUpdate();

    const bool settingsChanged = stateController.consumeSettingsChange();
    followStoredSettings (settingsChanged);
    applyPendingParameterChanges();
    const bool preferencesChanged = kestruneProcessor.getPreferences().refreshIfChanged();
    followSliderSettings();

    if (settingsChanged || preferencesChanged)
        showSettingsInForce();

    updateToolbarStates();
    updatePresetList();
    updateControlStates();

    // The host prepared the processor again: a banner that asked for a restart has done its job.
    if (kestruneProcessor.takeEditorOpenAtPrepare() && bannerClosesOnRestart)
        closeInfoBanner();

    showLatencyNotice();
    showDamagedFileNotice();
    showUpdateBanner();
    showLocalDataReport();

    // The regions follow the controls, where they can be seen.
    if (helpOverlay != nullptr && presentOnScreen)
        addHelpRegions (*helpOverlay);

    refreshChangedDefaults();

    // Starts the next frame's value exchange.
    kestruneProcessor.clearChangedFlags();

    // What the frame changed is painted now: the window is painted at the frames' pace.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();

    // Unseen, the editor wakes nothing: the clock stands still until a change of the windows
    // around it, or of its own showing, may have shown it; the processor reports latency changes
    // meanwhile. A change told during this frame (the look's round trip may read it in) asked to
    // look again, which the next frame does.
    if (! presentOnScreen && visibilityLooked)
    {
        kestruneProcessor.setEditorTakesLatencyNotices (false);
        timerThread->setPaused (true);
    }
}

bool KestruneEditor::isShownOnScreen()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (! visibilityLooked || now - lastVisibilityLook >= visibilityLookInterval)
    {
        // The windows around the editor are followed before they are looked at, so that whatever
        // changes after the look is told, whichever part of a frame looks first: a product editor
        // looks before the base's tick follows them, and a host that mapped its window between
        // the two left the editor paused and black for good.
        screenVisibility.follow (*this, [this] { lookAgainAtScreenPresence(); });
        shownOnScreen = screenVisibility.isOnScreen (*this);
        visibilityLooked = true;
        lastVisibilityLook = now;
    }

    return shownOnScreen;
}

void KestruneEditor::followStoredSettings (bool settingsChanged)
{
    // The first frame also snaps the scale read at construction and lays the editor out for it.
    if (! settingsChanged && frameCounter != 1)
        return;

    juce::String stored;
    const float scale = stateController.getSetting ("ui_scale", "scale", stored) ? parseScaleText (stored) : 1.0f;
    setUiScale (juce::jlimit (1.0f, 2.0f, scale));

    if (! settingsChanged)
        return;

    // As an editor opened now would take them. A new rate restarts the clock from inside its
    // tick: stopping the clock ends its wait for this tick at once.
    juce::String storedRate;

    if (stateController.getSetting ("refreshRate", "fps", storedRate) && storedRate.trim().isNotEmpty()
        && clampFrameRate (storedRate.getIntValue()) != framesPerSecond)
        setFrameRate (storedRate.getIntValue());

    juce::String incrementMode;
    stateController.getSetting ("sliderIncrement", "mode", incrementMode);

    if (incrementMode.getIntValue() != incrementModeApplied)
        sliderSettingsDirty = true;
}

void KestruneEditor::applyPendingParameterChanges()
{
    for (int i = 0; i < stateController.getNumParameters(); ++i)
    {
        if (! stateController.isDspUpdatePending (i))
            continue;

        // Never waits for the audio thread: its next block applies the changes otherwise.
        kestruneProcessor.applyChangesUnlessProcessing();
        return;
    }
}

void KestruneEditor::followSliderSettings()
{
    auto& preferences = kestruneProcessor.getPreferences();
    auto& sliderMode = preferences.getParameter (GlobalParamList::sliderMode);
    auto& sensitivity = preferences.getParameter (GlobalParamList::mouseSensitivity);

    // One flag per frame: when both changed, the sensitivity's stays for the next frame, which
    // applies the settings once more.
    const bool changed = sliderMode.consumeChangeFlags (ParameterChange::editorPending)
                         || sensitivity.consumeChangeFlags (ParameterChange::editorPending);

    if (! changed && ! sliderSettingsDirty)
        return;

    juce::String incrementMode;
    stateController.getSetting ("sliderIncrement", "mode", incrementMode);

    incrementModeApplied = incrementMode.getIntValue();
    applySliderMouseSettings (sliderMode.getIntValue() != 0, sensitivity.getIntValue(), incrementModeApplied);
    sliderSettingsDirty = false;
}

void KestruneEditor::updateToolbarStates()
{
    undoButton.setEnabled (stateController.canUndo());
    redoButton.setEnabled (stateController.canRedo());

    const bool abEqual = stateController.isAbEqual();
    const int userCount = stateController.getUserPresetCount();
    const platform::ScopedLock lock (stateController.getLock());
    const auto& manager = stateController.getManager();

    const bool abInitial = manager.isAbInitial();
    const bool bSelected = manager.isBSelected();

    copyAtoBButton.setEnabled (! abEqual || abInitial);
    copyBtoAButton.setEnabled (! abEqual || abInitial);
    stateAButton.setEnabled (! abInitial);
    stateBButton.setEnabled (! abInitial);

    stateAButton.setVisible (! bSelected);
    copyAtoBButton.setVisible (! bSelected);
    stateBButton.setVisible (bSelected);
    copyBtoAButton.setVisible (bSelected);

    const int current = manager.getCurrentPreset();
    const auto* defaultSlot = manager.findSlot (0);

    PresetComboBox::MenuFlags menuFlags;
    menuFlags.userPresetSelected = manager.isUserSlot (current);
    menuFlags.storedUserPresetSelected = menuFlags.userPresetSelected && ! manager.isEmptyUserSlot (current);
    menuFlags.currentPresetModified = stateController.isModified();
    menuFlags.userPresetsExist = userCount > 0;
    menuFlags.defaultPresetOverwritten = defaultSlot != nullptr && defaultSlot->isStored();
    presetComboBox.setMenuFlags (menuFlags);

    previousPresetButton.setEnabled (manager.previousPresetIndex() != -1);
    nextPresetButton.setEnabled (manager.nextPresetIndex() != -1);

    if (stateController.consumeHistoryChanged())
    {
        undoButton.setTooltip (stateController.getUndoDescription());
        redoButton.setTooltip (stateController.getRedoDescription());
    }
}

void KestruneEditor::updatePresetList()
{
    const platform::ScopedLock lock (stateController.getLock());
    auto& manager = stateController.getManager();

    if (manager.consumePresetListChanged())
    {
        const int slots = manager.getFactoryCount() + stateController.getUserPresetCount();

        for (int slot = 0; slot < slots; ++slot)
        {
            presetComboBox.changeItemText (slot + 1, stateController.getPresetName (slot));
            presetComboBox.setItemEnabled (slot + 1, ! manager.isEmptyUserSlot (slot));
        }

        presetComboBox.setText (stateController.getCurrentPresetName(), juce::dontSendNotification);
    }

    if (manager.consumeCurrentPresetChanged())
        presetComboBox.setSelectedId (manager.getCurrentPreset() + 1, juce::dontSendNotification);
}

void KestruneEditor::showLatencyNotice()
{
    if (! kestruneProcessor.takeLatencyChangeNotice (true))
        return;

    const int latency = kestruneProcessor.getRequestedLatency();
    const int reported = kestruneProcessor.getHostLatency();

    if (latency == reported)
    {
        closeInfoBanner();
        return;
    }

    // Only VST and VST3 hosts take a new latency while playing; others need playback restarted.
    const auto wrapper = kestruneProcessor.wrapperType;
    const bool appliedAtOnce =
        wrapper == juce::AudioProcessor::wrapperType_VST || wrapper == juce::AudioProcessor::wrapperType_VST3;

    auto text = "The plugin latency has been changed to " + juce::String (latency) + " samples.";

    if (! appliedAtOnce)
        text << " Please restart playback to refresh DAW latency compensation.";

    showInfoBanner (juce::Colour (0xffadff2f).withSaturation (0.5f), text, {}, appliedAtOnce ? 2000 : 6000,
                    ! appliedAtOnce);

    // Through the processor's own record of what the host reads, which later reports compare
    // with.
    if (appliedAtOnce)
    {
        kestruneProcessor.reportRequestedLatency();
        kestruneProcessor.refreshHostDisplay();
    }
}

void KestruneEditor::showDamagedFileNotice()
{
    // One editor of the process tells it, once, when no other banner is up.
    if (infoBanner != nullptr)
        return;

    if (const auto text = DamagedFileNotices::shared().take())
        showInfoBanner (juce::Colour (0xffff0000), *text, {}, 0, false);
}

void KestruneEditor::showUpdateBanner()
{
    updateBannerPhase = (updateBannerPhase + 1) % 200;

    if (! updateAvailable || infoBanner != nullptr || helpOverlay != nullptr || updateBannerPhase != 100)
        return;

    if (kestruneProcessor.getPreferences().getParameter (GlobalParamList::showUpdateNotifications).getIntValue() != 1)
        return;

    juce::String stored;
    const auto lastPopup = stateController.getSetting ("last_update_check", "last_popup_time", stored)
                               ? updateCheck::parseStoredTime (stored)
                               : 0;
    const auto now = juce::Time::currentTimeMillis();

    // At most once a day; written so that no stored value can overflow the comparison.
    if (lastPopup >= now - updateBannerIntervalMilliseconds)
        return;

    stateController.setSetting ("last_update_check", "last_popup_time", juce::String (now));
    showInfoBanner (juce::Colour (0xff9acd32),
                    "Version " + latestVersion + " now available! Click here to open the product page.",
                    EditorAction::downloadUpdate, 0, false);
    updateAvailable = false;
}

void KestruneEditor::refreshChangedDefaults()
{
    for (auto* slider : registeredSliders)
        if (auto* parameter = slider->getParameter();
            parameter != nullptr && parameter->consumeChangeFlags (ParameterChange::defaultChanged))
            slider->refreshFromParameter();
}

void KestruneEditor::applySliderMouseSettings (bool linear, int sensitivity, int incrementMode)
{
    const float share = 1.0f - (float) sensitivity / 200.0f;

    for (auto* slider : registeredSliders)
    {
        slider->setVelocityBasedMode (! linear && incrementMode != 1);
        slider->setMouseDragSensitivity (150 - (int) (share * -800.0f));
        slider->setVelocityModeParameters (
            (1.0 - share) * 1.5 + 0.6, 1, 0.02, false,
            juce::ModifierKeys::Flags (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
        slider->stepMode = incrementMode == 1;
    }
}

void KestruneEditor::updateControlStates() {}
