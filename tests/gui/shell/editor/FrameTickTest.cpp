/*
 * Drives the editor's frame work by hand: a test changes a setting, preference, parameter, preset
 * or latency, calls tick, and looks at what the widgets, the stored settings or the processor hold
 * afterwards. The tests pump no messages, so the editor's own clock adds no frames and the counts
 * stay exact. Stored settings are shared between fixtures, which lets a second fixture stand for
 * another instance of the plug-in. An early tick often clears what opening the editor left
 * pending, so that the next one shows only the change under test.
 */
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/settings/AppDataPath.h"
#include "processor/DataIds.h"
#include "processor/ProductParameterIndex.h"
#include "tests/gui/shell/ShellTestSupport.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

// The base tick, run by hand: fade-in, the scale other instances store, pending parameter
// changes, slider mouse settings, toolbar states, the preset list, the latency and update
// banners, changed defaults and the end of the frame's value exchange.
namespace
{
using shellTest::EditorFixture;
using shellTest::TestEditor;

// Stands for any ordinary sound parameter where a test just needs a value to move.
const int gain1 = ProductParam::bandIndex (0, ProductParam::bandGain);

// Takes the value in the preference's own units, such as a sensitivity of 40, and converts it
// because the parameter stores it normalised. Raising every pending flag is what makes the next
// tick notice the change.
void setPreference (KestruneAudioProcessor& processor, int index, double value)
{
    auto& parameter = processor.getPreferences().getParameter (index);
    parameter.setNormalisedValue (parameter.convertToNormalised (value), true, ParameterChange::allPending);
}

TEST (FrameTick, TheCurtainHalvesAtTheThirdFrameAndGoesAtTheFourth)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    ASSERT_EQ (editor.curtain.getParentComponent(), &editor);

    // Frames one and two leave the curtain opaque; the single ticks below are the third and
    // fourth.
    editor.tick (2);
    EXPECT_EQ (editor.curtain.getAlpha(), 1.0f);
    editor.tick();
    // Half has no exact 8-bit form: 127 / 255 is 0.498 and 128 / 255 is 0.502, hence a tolerance
    // of one step.
    EXPECT_NEAR (editor.curtain.getAlpha(), 0.5f, 1.0f / 255.0f) << "kept in 8 bits";
    EXPECT_EQ (editor.curtain.getParentComponent(), &editor);
    editor.tick();
    EXPECT_EQ (editor.curtain.getParentComponent(), nullptr);

    // With the four before, 64 frames have run, well past the point where the counter stops.
    editor.tick (60);
    EXPECT_EQ (editor.frameCounter, 50) << "counts to 50 and stays";
}

// A damaged settings file found by the processor (no editor open) is set aside at the first
// write; the first editor to tick tells the user, once, and no other editor tells it again.
TEST (FrameTick, ADamagedFileSetAsideIsToldOnceByOneEditor)
{
    EditorFixture fixture, other;
    auto& editor = fixture.open();
    auto& otherEditor = other.open();
    // Both editors run past their opening frames first, which shows that neither has a banner of
    // its own waiting.
    editor.tick (5);
    otherEditor.tick (5);
    ASSERT_EQ (editor.getInfoBanner(), nullptr);

    const auto file = juce::File (makeAppDataPath (juce::String (KestruneAudioProcessor::productName) + ".conf"));
    // The name attribute lacks its opening quote, so the text is not well-formed XML and cannot be
    // parsed.
    ASSERT_TRUE (
        file.replaceWithText ("<Kestrune><presets><preset _No_=\"1000\" _Name_=Mine\"/></presets></Kestrune>"));
    // Any setting would do: the write is what makes the processor meet the broken file and move it
    // aside. No editor has ticked since, so the news is still waiting.
    ASSERT_TRUE (fixture.state().setSetting ("refreshRate", "fps", "31"));
    ASSERT_TRUE (file.getSiblingFile (file.getFileName() + ".damaged").existsAsFile());

    editor.tick();
    ASSERT_NE (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (editor.getInfoBanner()->getText(), "\"KZV Vesk ZQ.conf\" could not be read; it was kept as \"KZV Vesk "
                                                  "ZQ.conf.damaged\" and a new one was started.");

    // With the banner closed, a second telling would have to open a new one, in this editor or in
    // the other.
    editor.closeInfoBanner();
    editor.tick (3);
    otherEditor.tick (3);
    EXPECT_EQ (editor.getInfoBanner(), nullptr);
    EXPECT_EQ (otherEditor.getInfoBanner(), nullptr);
}

TEST (FrameTick, TheFirstFrameSnapsTheScaleReadAtConstruction)
{
    // A value between the steps is not rounded to the nearest: 1.2 becomes 1.0, not 1.25. A
    // decimal comma is read like a point. The heights are a body of 300 plus a toolbar of 28, both
    // scaled, so 1.5 gives 450 + 42 = 492. What was stored is rewritten with two decimals.
    const std::tuple<const char*, float, int, const char*> cases[] = { { "1.2", 1.0f, 328, "1.00" },
                                                                       { "1,5", 1.5f, 492, "1.50" },
                                                                       { "1.25", 1.25f, 410, "1.25" } };

    for (const auto& [stored, scale, height, storedAfter] : cases)
    {
        EditorFixture fixture;
        fixture.setSetting ("ui_scale", "scale", stored);
        auto& editor = fixture.open();
        editor.tick();
        EXPECT_EQ (editor.getUiScale(), scale) << stored;
        EXPECT_EQ (editor.getHeight(), height) << stored;
        EXPECT_EQ (fixture.setting ("ui_scale", "scale"), storedAfter) << stored;
    }
}

TEST (FrameTick, FollowsTheScaleAnotherInstanceStores)
{
    EditorFixture fixture, other;
    auto& editor = fixture.open();
    editor.tick();
    ASSERT_EQ (editor.getUiScale(), 1.0f);

    // Written through the second fixture, so the first editor can learn of it only by reading the
    // shared settings during its tick.
    other.setSetting ("ui_scale", "scale", "1.25");
    editor.tick();
    EXPECT_EQ (editor.getUiScale(), 1.25f) << "taken on the next tick";
    // 400 x 1.25 = 500 for the width, and 28 x 1.25 = 35 for the toolbar.
    EXPECT_EQ (editor.getBounds().getWidth(), 500);
    EXPECT_EQ (editor.getToolbarHeight(), 35);

    // Clamped to 2 and snapped: anything but 1.25 and 1.5 is 1.0.
    other.setSetting ("ui_scale", "scale", "2");
    editor.tick();
    EXPECT_EQ (editor.getUiScale(), 1.0f);
    EXPECT_EQ (fixture.setting ("ui_scale", "scale"), "1.00");

    // The tick before stored "1.00" itself. Reading that back must count as no change, or the
    // editor would go on answering its own writes.
    editor.tick();
    EXPECT_EQ (editor.getUiScale(), 1.0f) << "its own write changes nothing more";
}

TEST (FrameTick, HandsPendingChangesToTheEngineOnlyWhenTheLockIsFree)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();

    state.setNormalisedFromEditor (gain1, 0.7f);
    ASSERT_TRUE (state.isDspUpdatePending (gain1));

    std::atomic<bool> held { false }, release { false };
    // The lock is held on a second thread because JUCE's callback lock is re-entrant: held by the
    // thread that ticks, it would not keep the tick out.
    std::thread audio ([&] {
        const platform::ScopedLock processing (fixture.processor().getCallbackLock());
        held = true;
        shellTest::waitWithoutPumping ([&] { return release.load(); });
    });

    // The tick must not run before the other thread has the lock, or it would hand the change over
    // and the check for a pending one would fail.
    ASSERT_TRUE (shellTest::waitWithoutPumping ([&] { return held.load(); }));
    editor.tick();
    EXPECT_TRUE (state.isDspUpdatePending (gain1)) << "a busy lock is never waited for";
    release = true;
    audio.join();

    // The thread has been joined, so the lock is surely free, and the change that was left pending
    // goes through on this frame.
    editor.tick();
    EXPECT_FALSE (state.isDspUpdatePending (gain1));
}

TEST (FrameTick, AppliesTheSliderMouseSettings)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& processor = fixture.processor();

    BetterSlider slider;
    slider.init (&fixture.state().getManager().getParameter (gain1), gain1);
    // The editor reaches sliders through this list of plain pointers. The slider is declared after
    // the fixture and so destroyed before it; the list has to be cleared at the end of the test,
    // or the editor would keep a pointer to a dead slider.
    editor.registeredSliders.add (&slider);

    // Mode 0 asks for velocity dragging and mode 1, further down, for linear dragging.
    setPreference (processor, GlobalParamList::sliderMode, 0);
    setPreference (processor, GlobalParamList::mouseSensitivity, 100);
    editor.tick();

    EXPECT_FALSE (editor.sliderSettingsDirty);
    EXPECT_TRUE (slider.getVelocityBasedMode());
    EXPECT_EQ (slider.getMouseDragSensitivity(), 550);
    EXPECT_DOUBLE_EQ (slider.getVelocitySensitivity(), 1.35);
    EXPECT_EQ (slider.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (slider.getVelocityOffset(), 0.02);
    EXPECT_FALSE (slider.getVelocityModeIsSwappable());
    EXPECT_FALSE (slider.stepMode);

    // Increment mode 1: stepping, and never velocity mode.
    fixture.setSetting ("sliderIncrement", "mode", "1");
    // The increment mode is a stored setting and not a preference parameter, so the test raises
    // the dirty flag itself to have the next tick read it. The slider mode is still 0 here, which
    // shows that stepping wins over velocity dragging.
    editor.sliderSettingsDirty = true;
    editor.tick();
    EXPECT_FALSE (slider.getVelocityBasedMode());
    EXPECT_TRUE (slider.stepMode);

    fixture.setSetting ("sliderIncrement", "mode", "0");
    setPreference (processor, GlobalParamList::sliderMode, 1);
    // No dirty flag is raised by hand this time: the changed slider mode alone makes the tick
    // apply the settings, and the increment mode is read again along with it. Velocity dragging is
    // now off because of the linear mode, as stepping has ended.
    editor.tick();
    EXPECT_FALSE (slider.getVelocityBasedMode()) << "linear";
    EXPECT_FALSE (slider.stepMode);

    editor.registeredSliders.clear();
}

TEST (FrameTick, SensitivityMapsToDragDistanceAndVelocity)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    BetterSlider slider;
    editor.registeredSliders.add (&slider);

    // The expected values lie on two straight lines: the drag distance is 950 - 4 x sensitivity
    // and the velocity 0.6 + 0.0075 x sensitivity. For 200 that is 950 - 800 = 150 and 0.6 + 1.5 =
    // 2.1. A higher sensitivity thus means a shorter drag.
    const std::tuple<int, int, double> cases[] = { { 100, 550, 1.35 }, { 200, 150, 2.1 }, { 1, 946, 0.6075 } };

    for (const auto& [sensitivity, drag, velocity] : cases)
    {
        editor.applySliderMouseSettings (false, sensitivity, 0);
        EXPECT_EQ (slider.getMouseDragSensitivity(), drag) << sensitivity;
        EXPECT_NEAR (slider.getVelocitySensitivity(), velocity, 1.0e-6) << sensitivity;
    }

    editor.registeredSliders.clear();
}

TEST (FrameTick, BothPreferencesChangedApplyTwice)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& processor = fixture.processor();
    // Two ticks, since one frame can leave the second preference's flag for the next. The log is
    // emptied only after both, so that it holds nothing from the opening.
    editor.tick();
    editor.tick();
    editor.sliderSettingsApplied.clear();

    setPreference (processor, GlobalParamList::sliderMode, 1);
    setPreference (processor, GlobalParamList::mouseSensitivity, 40);
    // This frame takes the slider mode's flag but applies the current values of both preferences,
    // so the second application, a frame later, repeats the same settings.
    editor.tick();
    ASSERT_EQ (editor.sliderSettingsApplied.size(), 1u);
    EXPECT_TRUE (editor.sliderSettingsApplied[0].linear);
    EXPECT_EQ (editor.sliderSettingsApplied[0].sensitivity, 40) << "both values at once";

    editor.tick();
    EXPECT_EQ (editor.sliderSettingsApplied.size(), 2u) << "the sensitivity's flag was left for this frame";
    // Both flags are used up by now, and a frame without a change applies nothing.
    editor.tick();
    EXPECT_EQ (editor.sliderSettingsApplied.size(), 2u);
}

TEST (FrameTick, ToolbarFollowsHistoryAndAB)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    editor.tick();

    // A fresh state has no history in either direction.
    EXPECT_FALSE (editor.undoButton.isEnabled());
    EXPECT_FALSE (editor.redoButton.isEnabled());
    EXPECT_FALSE (editor.stateAButton.isEnabled()) << "A and B are still one";
    EXPECT_TRUE (editor.copyAtoBButton.isEnabled());
    EXPECT_TRUE (editor.stateAButton.isVisible());
    EXPECT_TRUE (editor.copyAtoBButton.isVisible());
    EXPECT_FALSE (editor.stateBButton.isVisible());
    EXPECT_FALSE (editor.copyBtoAButton.isVisible());
    EXPECT_FALSE (editor.previousPresetButton.isEnabled()) << "the first slot";
    EXPECT_TRUE (editor.nextPresetButton.isEnabled());

    state.setNormalisedWithUndo (gain1, 0.8f);
    editor.tick();
    EXPECT_TRUE (editor.undoButton.isEnabled());
    EXPECT_EQ (editor.undoButton.getTooltip(), state.getUndoDescription());
    EXPECT_TRUE (editor.undoButton.getTooltip().isNotEmpty());
    EXPECT_TRUE (editor.redoButton.getTooltip().isEmpty());

    // Undoing the only step moves it to the redo side, so the two buttons swap their descriptions
    // and the undo tooltip becomes empty.
    ASSERT_TRUE (state.undo());
    editor.tick();
    EXPECT_TRUE (editor.redoButton.isEnabled());
    EXPECT_EQ (editor.redoButton.getTooltip(), state.getRedoDescription());
    EXPECT_TRUE (editor.undoButton.getTooltip().isEmpty());

    // "A > B" while A and B are one separates them: the state buttons work from the next tick.
    editor.buttonClicked (&editor.copyAtoBButton);
    // The click changes the state only; the buttons are brought up to date by the tick.
    EXPECT_FALSE (editor.stateAButton.isEnabled());
    editor.tick();
    EXPECT_TRUE (editor.stateAButton.isEnabled());
    EXPECT_FALSE (editor.copyAtoBButton.isEnabled()) << "A equals B";

    // Only the side in use changes, so A and B differ and there is something to copy again.
    state.setNormalisedWithUndo (gain1, 0.3f);
    editor.tick();
    EXPECT_TRUE (editor.copyAtoBButton.isEnabled());

    // The state button on show names the side in use, and pressing it goes to the other one:
    // stateAButton selects B, and the B pair of buttons takes the place of the A pair.
    editor.buttonClicked (&editor.stateAButton);
    editor.tick();
    EXPECT_TRUE (state.getManager().isBSelected());
    EXPECT_TRUE (editor.stateBButton.isVisible());
    EXPECT_TRUE (editor.copyBtoAButton.isVisible());
    EXPECT_FALSE (editor.stateAButton.isVisible());
    EXPECT_FALSE (editor.copyAtoBButton.isVisible());
}

TEST (FrameTick, PresetBoxFlagsFollowThePresets)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    editor.tick();

    auto flags = editor.presetComboBox.getMenuFlags();
    EXPECT_FALSE (flags.currentPresetModified);
    EXPECT_FALSE (flags.userPresetSelected);
    EXPECT_FALSE (flags.storedUserPresetSelected);
    EXPECT_TRUE (flags.userPresetsExist);

    // Slot 0 holds a stored preset as long as it is not reverted to the factory's.
    ASSERT_TRUE (state.revertDefaultPreset());
    editor.tick();
    EXPECT_FALSE (editor.presetComboBox.getMenuFlags().defaultPresetOverwritten);

    // An edit without a store is what marks the current preset as modified.
    state.setNormalisedWithUndo (gain1, 0.8f);
    editor.tick();
    EXPECT_TRUE (editor.presetComboBox.getMenuFlags().currentPresetModified);

    // Overwriting gives slot 0 a stored preset again, and storing "Mine" makes the new user slot
    // the current one. With the edit saved, the modified flag goes out.
    ASSERT_TRUE (state.overwriteDefaultPreset());
    ASSERT_TRUE (state.storeUserPreset (state.findFreeUserSlot(), "Mine"));
    editor.tick();
    // The flags fetched at the start are a copy and do not follow the box, so they are read again.
    flags = editor.presetComboBox.getMenuFlags();
    EXPECT_TRUE (flags.userPresetSelected);
    EXPECT_TRUE (flags.storedUserPresetSelected);
    EXPECT_TRUE (flags.defaultPresetOverwritten);
    EXPECT_FALSE (flags.currentPresetModified);
}

TEST (FrameTick, PresetListFollowsStoresAndSelections)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& state = fixture.state();
    editor.tick();

    const int slot = state.findFreeUserSlot();
    ASSERT_TRUE (state.storeUserPreset (slot, "Warm Pad"));
    // The box still has its old entry: a store reaches the list only through the next tick.
    EXPECT_EQ (editor.presetComboBox.getItemText (slot), "N/A");
    editor.tick();

    EXPECT_EQ (editor.presetComboBox.getItemText (slot), "Warm Pad");
    // Items are read by an index from 0 but selected and enabled by an id one higher, because
    // JUCE's combo box keeps id 0 for no selection. Slot 3 below is therefore id 4.
    EXPECT_TRUE (editor.presetComboBox.isItemEnabled (slot + 1));
    EXPECT_EQ (editor.presetComboBox.getText(), "Warm Pad");
    EXPECT_EQ (editor.presetComboBox.getSelectedId(), slot + 1);

    state.selectPreset (3);
    editor.tick();
    EXPECT_EQ (editor.presetComboBox.getSelectedId(), 4);
    EXPECT_EQ (editor.presetComboBox.getText(), state.getPresetName (3));
}

// The host brings the default program back, as it selects it or as it restores a state saved
// there (a host's "Default" factory preset may come as either): the box names it, whatever it
// named before.
TEST (FrameTick, PresetBoxNamesTheDefaultProgramTheHostBringsBack)
{
    EditorFixture fixture;
    auto& processor = fixture.processor();
    auto& editor = fixture.open();

    juce::MemoryBlock atDefault;
    // Saved before any other program is chosen, so restoring it brings program 0 back.
    processor.getStateInformation (atDefault);

    const std::function<void()> bringBackDefault[] = {
        [&] { processor.setCurrentProgram (0); },
        [&] { processor.setStateInformation (atDefault.getData(), (int) atDefault.getSize()); },
    };

    for (const auto& bringBack : bringBackDefault)
    {
        // Each way of going back is tried from two different programs, four rounds in all.
        for (const int before : { 1, 21 })
        {
            processor.setCurrentProgram (before);
            editor.tick();
            // Makes sure that the box really left "Default"; otherwise one that never changes
            // would pass the checks below.
            ASSERT_EQ (editor.presetComboBox.getText(), fixture.state().getPresetName (before));

            bringBack();
            editor.tick();
            EXPECT_EQ (processor.getCurrentProgram(), 0);
            EXPECT_EQ (editor.presetComboBox.getText(), "Default") << "after " << processor.getProgramName (before);
            EXPECT_EQ (editor.presetComboBox.getSelectedId(), 1);
        }
    }
}

TEST (FrameTick, LatencyChangeInAVst3HostIsReportedWithABanner)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    auto& processor = fixture.processor();
    // The engine has to be prepared: while it runs, a deferred latency is kept for the editor's
    // tick and not set on the spot.
    processor.prepareToPlay (48000.0, 512);
    auto& editor = fixture.open();
    editor.tick();

    const int before = processor.getLatencySamples();
    // Were the engine's own latency already 64, there would be no change to report.
    ASSERT_NE (before, 64);
    processor.setLatencyDeferred (64);
    EXPECT_EQ (processor.getLatencySamples(), before) << "left to the editor while the engine runs";

    // One tick does both: it passes the new latency on to the host and puts up the banner that
    // tells of it.
    editor.tick();
    auto* banner = editor.getInfoBanner();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "The plugin latency has been changed to 64 samples.");
    EXPECT_EQ (banner->getTimeout(), 2000);
    EXPECT_TRUE (banner->getActionMessage().isEmpty());
    EXPECT_EQ (banner->getColour(), juce::Colour (0xffadff2f).withSaturation (0.5f));
    EXPECT_FALSE (editor.bannerClosesOnRestart);
    EXPECT_EQ (processor.getLatencySamples(), 64) << "reported at once";
    EXPECT_EQ (processor.getHostLatency(), 64) << "in the processor's record too";

    // The host prepares again at the engine's own latency: that is what it reads then.
    processor.releaseResources();
    // Preparing starts from the engine's latency again, so the 64 set by hand does not outlive it.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), before);
    processor.releaseResources();
}

TEST (FrameTick, LatencyChangeInAnAaxHostAsksForARestartUntilTheHostPrepares)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_AAX);
    auto& processor = fixture.processor();
    auto& editor = fixture.open();
    editor.tick();

    const int reported = processor.getLatencySamples();
    // The notice only announces the new value. In AAX the editor asks the user to restart playback
    // and leaves the reported latency as it is, where in VST3 it reports the change itself.
    processor.raiseLatencyNotice (reported + 64);
    editor.tick();

    auto* banner = editor.getInfoBanner();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "The plugin latency has been changed to " + juce::String (reported + 64)
                                      + " samples. Please restart playback to refresh DAW latency compensation.");
    EXPECT_EQ (banner->getTimeout(), 6000);
    EXPECT_TRUE (editor.bannerClosesOnRestart);
    EXPECT_EQ (processor.getLatencySamples(), reported) << "left to the host";

    // A frame alone must not close the banner; this shows that the closing below comes from the
    // host preparing again.
    editor.tick();
    EXPECT_NE (editor.getInfoBanner(), nullptr);

    processor.prepareToPlay (48000.0, 512);
    editor.tick();
    EXPECT_EQ (editor.getInfoBanner(), nullptr) << "the host prepared again";
    processor.releaseResources();
}

TEST (FrameTick, ALatencyBackAtTheReportedValueClosesTheBanner)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_AAX);
    auto& processor = fixture.processor();
    auto& editor = fixture.open();
    editor.tick(); // the engine's own latency, reported at once in AAX, is applied first

    processor.raiseLatencyNotice (processor.getHostLatency() + 10);
    editor.tick();
    ASSERT_NE (editor.getInfoBanner(), nullptr);

    // The notice now names what the host already has, so nothing is left to compensate and the
    // request to restart is withdrawn.
    processor.raiseLatencyNotice (processor.getHostLatency());
    editor.tick();
    EXPECT_EQ (editor.getInfoBanner(), nullptr);
}

// Starts each test with an open editor that has been told by hand of a newer version, with update
// notifications on, so that only the banner's timing and conditions are left to test.
class UpdateBanner : public testing::Test
{
protected:
    void SetUp() override
    {
        editor = &fixture.open();
        editor->updateAvailable = true;
        editor->latestVersion = "2.1.10";
        setPreference (fixture.processor(), GlobalParamList::showUpdateNotifications, 1);
    }

    // Ticks until the banner's phase comes round: true when the update banner came up at it,
    // and not before.
    bool bannerAtPhase100()
    {
        // Stops one frame short of the moment the banner may appear, to tell one that comes up
        // then from one already there. A call leaves the phase at 100, so the next one goes round
        // all 200 frames. With another banner up the result is false.
        while (editor->updateBannerPhase != 99)
            editor->tick();

        const bool before = editor->getInfoBanner() != nullptr;
        editor->tick();
        return ! before && editor->getInfoBanner() != nullptr;
    }

    EditorFixture fixture;
    // Belongs to the fixture above and is valid as long as that keeps the editor open.
    TestEditor* editor = nullptr;
};

TEST_F (UpdateBanner, ShowsOnceEvery200FramesAtMostOnceADay)
{
    // Taken before the banner can show, so the popup time stored by it can be no earlier.
    const auto before = juce::Time::currentTimeMillis();
    ASSERT_TRUE (bannerAtPhase100());

    auto* banner = editor->getInfoBanner();
    EXPECT_EQ (banner->getText(), "Version 2.1.10 now available! Click here to open the product page.");
    EXPECT_EQ (banner->getActionMessage(), "updateNotificationBanner_download");
    EXPECT_EQ (banner->getColour(), juce::Colour (0xff9acd32));
    EXPECT_EQ (banner->getTimeout(), 0);
    EXPECT_FALSE (editor->bannerClosesOnRestart);
    // Showing the banner uses up the news; the test has to set the flag again for the second
    // round.
    EXPECT_FALSE (editor->updateAvailable);
    EXPECT_GE (fixture.setting ("last_update_check", "last_popup_time").getLargeIntValue(), before);

    // Shown less than a day ago: the test repeats every 200 frames, and the news stays.
    editor->closeInfoBanner();
    editor->updateAvailable = true;
    EXPECT_FALSE (bannerAtPhase100());
    EXPECT_TRUE (editor->updateAvailable);
}

TEST_F (UpdateBanner, NeverShowsWithNotificationsOff)
{
    setPreference (fixture.processor(), GlobalParamList::showUpdateNotifications, 0);
    EXPECT_FALSE (bannerAtPhase100());
    // A second full round shows that the banner is not merely put off to the next time the phase
    // comes round.
    EXPECT_FALSE (bannerAtPhase100());
    EXPECT_TRUE (editor->updateAvailable);
}

TEST_F (UpdateBanner, WaitsWhileAnotherBannerIsUp)
{
    // A timeout of 0, as the update banner has too; this one is still up when the phase comes
    // round, and its text shows that it was not replaced.
    editor->showInfoBanner (juce::Colours::red, "Something else", {}, 0, false);
    EXPECT_FALSE (bannerAtPhase100());
    EXPECT_EQ (editor->getInfoBanner()->getText(), "Something else");
    EXPECT_TRUE (editor->updateAvailable);
}

TEST_F (UpdateBanner, ReadsAnyStoredPopupTimeSafely)
{
    const auto now = juce::Time::currentTimeMillis();

    // The second value tells whether the banner should show. A day is 86400000 milliseconds, so
    // the dated cases lie on either side of it. A time in the far future gives a negative age,
    // which is less than a day, and keeps the banner away.
    const std::pair<juce::String, bool> cases[] = {
        { "abc", true },                         // no number: 0
        { "12abc", true },                       // no number either
        { "", true },                            //
        { "-9223372036854775808", true },        // now - it would overflow
        { "99999999999999999999", true },        // beyond 64 bits: 0
        { juce::String (now - 86400001), true }, // a day and a millisecond ago
        { juce::String (now - 1000), false },    // a second ago
        { "9223372036854775807", false },        // the far future
    };

    for (const auto& [stored, shows] : cases)
    {
        // A round that showed the banner leaves it up, clears the flag and stores a new popup
        // time. All three are reset here, or one case would decide the next.
        editor->closeInfoBanner();
        editor->updateAvailable = true;
        fixture.setSetting ("last_update_check", "last_popup_time", stored);
        EXPECT_EQ (bannerAtPhase100(), shows) << stored;
    }
}

TEST (FrameTick, ChangedDefaultsReachRegisteredSliders)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& parameter = fixture.state().getManager().getParameter (gain1);

    BetterSlider slider;
    slider.init (&parameter, gain1);
    editor.registeredSliders.add (&slider);
    // Takes care of what is pending from the start, so the next tick has only the new default to
    // pass on.
    editor.tick();

    parameter.setDefaultValue (6.0);
    editor.tick();
    // The slider works in normalised values, so the new default of 6.0 has to arrive converted.
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), parameter.convertToNormalised (6.0));
    EXPECT_FALSE (parameter.hasChangeFlags (ParameterChange::defaultChanged)) << "consumed";

    editor.registeredSliders.clear();
}

TEST (FrameTick, EndsTheFrameOfTheValueExchange)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    auto& processor = fixture.processor();

    ASSERT_TRUE (processor.refreshData (DataId::monoInput));
    // Without a raised flag here, the check after the tick would pass even if the tick cleared
    // nothing.
    ASSERT_TRUE (processor.isDataChanged (DataId::monoInput));
    // A changed value counts as new for one frame: the tick clears the flag once its own work is
    // done.
    editor.tick();
    EXPECT_FALSE (processor.isDataChanged (DataId::monoInput));
}
} // namespace
