/*
 * Connects the settings overlay with the places that keep its values, and finds out whether a
 * newer version exists. A change in the overlay arrives as an action message, whose handler reads
 * the control and passes the value to the preferences, the stored settings, the processor or the
 * editor itself. In the other direction settingsInForce collects the current values, both when the
 * dialog opens and when a frame notices a change. The update check stores the version it receives,
 * and evaluateLatestVersion derives updateAvailable and latestVersion from that stored text for
 * the banner and the overlay.
 */
#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/network/UpdateCheck.h"
#include "gui/shell/settings/SettingsOverlay.h"

namespace
{
// Action messages of the settings overlay.
constexpr const char* changeScale = "changeSettings_scale";
constexpr const char* changeFrameRate = "changeSettings_framerate";
constexpr const char* changeSliderMode = "changeSettings_sliderMode";
constexpr const char* changeIncrementMode = "changeSettings_sliderIncrementMode";
constexpr const char* changeSensitivity = "changeSettings_mouseSensitivity";
constexpr const char* changeCheckForUpdate = "changeSettings_checkForUpdate";
constexpr const char* changeRendering = "changeSettings_useHighestQualityRendering";
constexpr const char* checkForUpdateNow = "infoOverlay_checkForUpdate";

// Takes the value in the parameter's own units and marks it as pending, which is how
// followSliderSettings notices it on a later frame. It writes no file: the caller chooses between
// saving at once and saving when quiet.
void setPreference (GlobalParamList& preferences, int index, double value)
{
    auto& parameter = preferences.getParameter (index);
    parameter.setNormalisedValue (parameter.convertToNormalised (value), true, ParameterChange::allPending);
}

// What the settings overlay shows of the preferences, the settings and the processor.
SettingsOverlay::InForce settingsInForce (KestruneAudioProcessor& processor, float uiScale)
{
    juce::String incrementText;
    processor.getStateController().getSetting ("sliderIncrement", "mode", incrementText);
    auto& preferences = processor.getPreferences();

    SettingsOverlay::InForce values;
    values.sliderMode = preferences.getParameter (GlobalParamList::sliderMode).getIntValue();
    values.mouseSensitivity = preferences.getParameter (GlobalParamList::mouseSensitivity).getIntValue();
    // The mode is stored as text, "0" for continuous and "1" for steps. Text that is not a number
    // reads as 0.
    values.incrementMode = incrementText.getIntValue();
    values.checkForUpdate = preferences.getParameter (GlobalParamList::checkForUpdate).getIntValue() == 1;
    // Passed in by the editor, so the overlay shows the scale in use and not the stored text.
    values.uiScale = uiScale;
    values.highestQuality = processor.isAlwaysHighestQuality();
    return values;
}
} // namespace

void KestruneEditor::addSettingsDispatchEntries()
{
    onButton (settingsButton, [this] { openSettingsDialog(); });

    // Each settings action reads the overlay it came from; nothing when another one is shown.
    const auto withSettings = [this] (std::function<void (SettingsOverlay&)> handler) {
        // The handler is captured by copy because the returned action stays registered after this
        // function has ended. The overlay is looked up when the message arrives, not now.
        return [this, handler] {
            if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
                handler (*overlay);
        };
    };

    // setUiScale applies and stores the scale, so nothing is saved here.
    onAction (changeScale, withSettings ([this] (SettingsOverlay& overlay) { setUiScale (overlay.getUiScale()); }));
    onAction (changeFrameRate,
              withSettings ([this] (SettingsOverlay& overlay) { setFrameRate (overlay.getFrameRate()); }));

    onAction (changeSliderMode, withSettings ([this] (SettingsOverlay& overlay) {
                  auto& preferences = kestruneProcessor.getPreferences();
                  setPreference (preferences, GlobalParamList::sliderMode, overlay.isLinearMode() ? 1.0 : 0.0);
                  preferences.saveAndStamp();
              }));

    // This mode lives in the stored settings and has no change flag like the preferences. The
    // dirty mark takes its place and makes the next followSliderSettings apply it to the sliders.
    onAction (changeIncrementMode, withSettings ([this] (SettingsOverlay& overlay) {
                  stateController.setSetting ("sliderIncrement", "mode",
                                              overlay.isContinuousOnLeftButton() ? "0" : "1");
                  sliderSettingsDirty = true;
              }));

    // Every step of a drag applies at once; the file is written once the bar rests.
    onAction (changeSensitivity, withSettings ([this] (SettingsOverlay& overlay) {
                  auto& preferences = kestruneProcessor.getPreferences();
                  setPreference (preferences, GlobalParamList::mouseSensitivity, overlay.getMouseSensitivity());
                  // Closing the dialog before the quiet time is over does not drop the last step,
                  // since closeDialog asks for the held write.
                  preferences.saveWhenQuiet();
              }));

    onAction (changeCheckForUpdate, withSettings ([this] (SettingsOverlay& overlay) {
                  auto& preferences = kestruneProcessor.getPreferences();
                  const double on = overlay.isCheckForUpdateOn() ? 1.0 : 0.0;
                  setPreference (preferences, GlobalParamList::checkForUpdate, on);
                  // One switch sets two preferences: the first allows the check made shortly after
                  // the editor opens, the second the banner that announces its result.
                  setPreference (preferences, GlobalParamList::showUpdateNotifications, on);
                  preferences.saveAndStamp();
              }));

    onAction (changeRendering, withSettings ([this] (SettingsOverlay& overlay) {
                  kestruneProcessor.setAlwaysHighestQuality (overlay.isHighestQualityOn());
              }));

    // Not wrapped in withSettings, because the check reads nothing from the overlay and also runs
    // from the frame tick with no dialog open.
    onAction (checkForUpdateNow, [this] { checkForUpdate(); });
}

void KestruneEditor::openSettingsDialog()
{
    auto overlay = std::make_unique<SettingsOverlay> (
        "SETTINGS", kestruneProcessor.wrapperType, stateController, ports,
        [this] {
            // Evaluated afresh on each call, because showUpdateBanner clears updateAvailable once
            // it has shown the banner and the overlay would otherwise lose the news.
            evaluateLatestVersion();
            return updateAvailable;
        },
        LocalDataJob::of (kestruneProcessor));

    // The overlay is filled before it is shown. Latency and sample rate are passed only here;
    // showSettingsInForce does not renew them.
    const auto values = settingsInForce (kestruneProcessor, uiScale);
    overlay->loadSettings (values.sliderMode, values.mouseSensitivity, values.incrementMode, values.checkForUpdate,
                           values.uiScale, kestruneProcessor.getLatencySamples(), kestruneProcessor.getSampleRate(),
                           values.highestQuality);

    showOverlayInDialog (std::move (overlay));
}

void KestruneEditor::showSettingsInForce()
{
    if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
        overlay->showInForce (settingsInForce (kestruneProcessor, uiScale));
}

//==============================================================================
void KestruneEditor::checkForUpdate()
{
    juce::String service;
    stateController.getSetting ("web", "update_service", service);
    const auto address = updateCheck::versionRequestUrl (service);

    // With no address no request is made. The status is shown only if the settings are open, so
    // the automatic check ends silently.
    if (address.isEmpty())
    {
        if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
            overlay->showUpdateStatus ("no update service address is set");

        return;
    }

    // The answer comes later, through asyncUrlFinished or asyncUrlFailed, when the dialog may have
    // been closed; both therefore look the overlay up again.
    updateRequest.fetch (address);
}

void KestruneEditor::asyncUrlFinished (AsyncUrl&, const juce::String& text)
{
    // The answer is tested before it is stored, so a reply that is no version leaves the last
    // known one in place.
    if (! updateCheck::isVersionText (text))
    {
        updateAvailable = false;

        // The overlay was left at "Searching...".
        if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
            overlay->showUpdateStatus ("the update service knows no version of this product");

        return;
    }

    stateController.setSetting ("last_update_check", "version", text.trim());
    stateController.setSetting ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));
    // Has to follow the store above, as it reads the version from the settings and not from the
    // answer.
    evaluateLatestVersion();

    if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
    {
        overlay->showUpdateStatus ({});
        overlay->refreshUpdateMarker();
    }
}

// A failed request leaves the stored version and updateAvailable as they were; only the status
// text changes.
void KestruneEditor::asyncUrlFailed (AsyncUrl&, const juce::String& status)
{
    if (auto* overlay = dialogOverlayOf<SettingsOverlay>())
        overlay->showUpdateStatus ("http error status: " + status);
}

void KestruneEditor::evaluateLatestVersion()
{
    juce::String stored;
    stateController.getSetting ("last_update_check", "version", stored);

    const juce::String build (KestruneAudioProcessor::version);
    // Starts from "no update" and the running build, which is the result for equal versions. With
    // build 1.4.0, a stored 1.5.0 sets updateAvailable and latestVersion 1.5.0, while a stored
    // 1.3.0 changes only latestVersion.
    latestVersion = build;
    updateAvailable = false;

    switch (updateCheck::compareVersions (stored, build))
    {
        case updateCheck::Order::newer:
            updateAvailable = true;
            latestVersion = stored;
            break;
        case updateCheck::Order::older:
            latestVersion = stored;
            break;
        case updateCheck::Order::same:
            break;
    }
}
