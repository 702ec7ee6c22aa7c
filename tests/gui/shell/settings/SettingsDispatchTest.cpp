#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/settings/SettingsOverlay.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using shellTest::EditorFixture;

int preference (EditorFixture& fixture, int index)
{
    return fixture.processor().getPreferences().getParameter (index).getIntValue();
}

// The settings overlay the toolbar's settings button opens.
SettingsOverlay& openSettings (EditorFixture& fixture)
{
    auto& editor = fixture.open();

    // Its ticks would keep the message queue from going quiet.
    editor.stopClock();
    editor.settingsButton.triggerClick();
    kzvtest::pumpUntil ([&] { return editor.getDialogOverlay() != nullptr; }, 5000);
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    EXPECT_NE (overlay, nullptr);
    return *overlay;
}

// Clicks the button and handles messages until the click has had its effect.
void clickUntil (juce::Button& button, const std::function<bool()>& done)
{
    button.triggerClick();
    EXPECT_TRUE (kzvtest::pumpUntil (done, 5000)) << button.getButtonText();
}

TEST (SettingsDispatch, TheSettingsButtonOpensTheOverlayFilledFromTheCurrentValues)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    fixture.setSetting ("sliderIncrement", "mode", "1");
    auto& overlay = openSettings (fixture);

    EXPECT_EQ (overlay.getTitle(), "SETTINGS");
    EXPECT_EQ (fixture.editor().getDialog()->getOverlay(), &overlay);
    EXPECT_TRUE (overlay.velocityButton.getToggleState());
    EXPECT_EQ (overlay.getMouseSensitivity(), 100);
    EXPECT_TRUE (overlay.invertButton.getToggleState());
    EXPECT_TRUE (overlay.scale100Button.getToggleState());
    EXPECT_EQ (overlay.getFrameRate(), 25);
    EXPECT_TRUE (overlay.processingInfo.getText().contains ("(0.000 ms)")) << overlay.processingInfo.getText();
    EXPECT_TRUE (overlay.aboutBox.getText().contains ("Format:  VST3 64bit"));
}

TEST (SettingsDispatch, EachControlReachesThePreferenceOrSettingItStandsFor)
{
    EditorFixture fixture;
    auto& overlay = openSettings (fixture);
    auto& editor = fixture.editor();

    clickUntil (overlay.linearButton, [&] { return preference (fixture, GlobalParamList::sliderMode) == 1; });

    overlay.sensitivityBar.setValue (40.0);
    EXPECT_TRUE (
        kzvtest::pumpUntil ([&] { return preference (fixture, GlobalParamList::mouseSensitivity) == 40; }, 5000));

    // Saved: the preferences file says so too.
    EXPECT_TRUE (juce::File (fixture.processor().getPreferences().getFullPath()).loadFileAsString().contains ("40"));

    clickUntil (overlay.invertButton, [&] { return fixture.setting ("sliderIncrement", "mode") == "1"; });
    clickUntil (overlay.mousePicture, [&] { return fixture.setting ("sliderIncrement", "mode") == "0"; });
    EXPECT_TRUE (editor.sliderSettingsDirty);

    overlay.frameRateBar.setValue (50.0);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.getFramesPerSecond() == 50; }, 5000));
    EXPECT_EQ (fixture.setting ("refreshRate", "fps"), "50");

    const int on = overlay.dailyCheckButton.getToggleState() ? 0 : 1;
    clickUntil (overlay.dailyCheckButton, [&] {
        return preference (fixture, GlobalParamList::checkForUpdate) == on
               && preference (fixture, GlobalParamList::showUpdateNotifications) == on;
    });

    clickUntil (overlay.highestQualityButton, [&] { return fixture.processor().isAlwaysHighestQuality(); });
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "yes");
    clickUntil (overlay.highestQualityButton, [&] { return ! fixture.processor().isAlwaysHighestQuality(); });
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "no");

    clickUntil (overlay.scale125Button, [&] { return editor.getUiScale() == 1.25f; });
}

TEST (SettingsDispatch, SettingsActionsDoNothingWhileAnotherOverlayIsShown)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    editor.handleMenuResult (EditorMenuId::renameInstance);
    ASSERT_EQ (dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay()), nullptr);

    for (const auto* message : { "changeSettings_scale", "changeSettings_framerate", "changeSettings_sliderMode",
                                 "changeSettings_sliderIncrementMode", "changeSettings_checkForUpdate" })
        editor.actionListenerCallback (message);

    EXPECT_EQ (editor.getUiScale(), 1.0f);
    EXPECT_EQ (editor.getFramesPerSecond(), 25);
    EXPECT_EQ (fixture.setting ("sliderIncrement", "mode"), "");
}
} // namespace
