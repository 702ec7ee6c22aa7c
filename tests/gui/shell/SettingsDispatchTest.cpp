/*
 * Opens the real editor, clicks the controls of its settings overlay and checks that each change
 * arrives in the preferences, the stored settings, the processor or the editor. Clicks and value
 * changes are delivered through the message loop, so the loop is pumped until it is quiet before a
 * result is read. The last test sends the overlay's action messages while another dialog is open
 * and expects no effect.
 */
#include "gui/shell/EditorIds.h"
#include "gui/shell/SettingsOverlay.h"
#include "tests/gui/shell/SettingsTestSupport.h"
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
    // triggerClick() only posts the click; the overlay exists once the messages have been handled.
    editor.settingsButton.triggerClick();
    kzvtest::pumpUntilQuiet (20, 2000);
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    EXPECT_NE (overlay, nullptr);
    return *overlay;
}

void click (juce::Button& button)
{
    button.triggerClick();
    kzvtest::pumpUntilQuiet (20, 2000);
}

TEST (SettingsDispatch, TheSettingsButtonOpensTheOverlayFilledFromTheCurrentValues)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    // Stored before the overlay opens, because the overlay takes its values when it is opened.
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

    click (overlay.linearButton);
    EXPECT_EQ (preference (fixture, GlobalParamList::sliderMode), 1);

    overlay.sensitivityBar.setValue (40.0);
    kzvtest::pumpUntilQuiet (20, 2000);
    EXPECT_EQ (preference (fixture, GlobalParamList::mouseSensitivity), 40);

    // Saved: the preferences file says so too.
    EXPECT_TRUE (juce::File (fixture.processor().getPreferences().getFullPath()).loadFileAsString().contains ("40"));

    click (overlay.invertButton);
    EXPECT_EQ (fixture.setting ("sliderIncrement", "mode"), "1");
    click (overlay.mousePicture);
    EXPECT_EQ (fixture.setting ("sliderIncrement", "mode"), "0") << "continuous on the left button";
    EXPECT_TRUE (editor.sliderSettingsDirty);

    overlay.frameRateBar.setValue (50.0);
    kzvtest::pumpUntilQuiet (20, 2000);
    EXPECT_EQ (editor.getFramesPerSecond(), 50);
    EXPECT_EQ (fixture.setting ("refreshRate", "fps"), "50");

    click (overlay.dailyCheckButton);
    // Read after the click, so the test holds whichever way the box was set at first. One box
    // drives two preferences, which must agree.
    const int on = overlay.dailyCheckButton.getToggleState() ? 1 : 0;
    EXPECT_EQ (preference (fixture, GlobalParamList::checkForUpdate), on);
    EXPECT_EQ (preference (fixture, GlobalParamList::showUpdateNotifications), on);

    click (overlay.highestQualityButton);
    EXPECT_TRUE (fixture.processor().isAlwaysHighestQuality());
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "yes");
    // A second click takes the setting back, so both stored words, "yes" and "no", are seen.
    click (overlay.highestQualityButton);
    EXPECT_FALSE (fixture.processor().isAlwaysHighestQuality());
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "no");

    click (overlay.scale125Button);
    EXPECT_EQ (editor.getUiScale(), 1.25f);
}

TEST (SettingsDispatch, SettingsActionsDoNothingWhileAnotherOverlayIsShown)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    // Opens a different dialog through the menu; the assertion makes sure that it is not the
    // settings overlay.
    editor.handleMenuResult (EditorMenuId::renameInstance);
    ASSERT_EQ (dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay()), nullptr);

    // Sent straight to the editor, as there are no settings controls to click. Each handler has to
    // find that the shown overlay is not the one it reads from.
    for (const auto* message : { "changeSettings_scale", "changeSettings_framerate", "changeSettings_sliderMode",
                                 "changeSettings_sliderIncrementMode", "changeSettings_checkForUpdate" })
        editor.actionListenerCallback (message);

    // Still the starting values: scale 1, 25 frames per second and no stored increment mode.
    EXPECT_EQ (editor.getUiScale(), 1.0f);
    EXPECT_EQ (editor.getFramesPerSecond(), 25);
    EXPECT_EQ (fixture.setting ("sliderIncrement", "mode"), "");
}
} // namespace
