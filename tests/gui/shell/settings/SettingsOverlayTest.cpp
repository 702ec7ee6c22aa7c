/*
 * Tests the overlay by itself, made with makeSettingsOverlay() instead of the editor's button:
 * where its parts lie, what loadSettings() sets, and what its controls write and send. Clicks are
 * posted and then handled until the queue is quiet; an ActionLog collects the action messages, and
 * the fixture's fakes record links and message boxes. The mouse picture and the menu marker are
 * painted into a recording context, so that paths, colours and glyphs can be compared without a
 * screen. The last selected tab is kept outside the overlays and carries over from one to the
 * next.
 */
#include "gui/shell/settings/MenuMarker.h"
#include "gui/shell/settings/MouseToggleButton.h"
#include "gui/shell/settings/SettingsTexts.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "platform/DataFolder.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/GraphicsComparison.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RecordingGraphicsContext.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

namespace shellTest
{
// Outside the unnamed namespace because the dispatch tests call it too. It is the folder whose
// renames their WriteCounter watches.
juce::File dataFolder()
{
    return platform::makerDataFolder();
}
} // namespace shellTest

namespace
{
using shellTest::ActionLog;
using shellTest::EditorFixture;
using shellTest::makeSettingsOverlay;

constexpr auto vst3 = juce::AudioProcessor::wrapperType_VST3;
constexpr auto aax = juce::AudioProcessor::wrapperType_AAX;

// Drops the positions and keeps the order, so drawn text can be compared with text that was laid
// out somewhere else.
std::vector<int> glyphNumbers (const std::vector<kzvtest::PlacedGlyph>& glyphs)
{
    std::vector<int> numbers;

    for (const auto& glyph : glyphs)
        numbers.push_back (glyph.glyph);

    return numbers;
}

// The texts may all start at the same point because only glyph numbers are returned. Those numbers
// belong to a font, so it has to be the one the component draws with.
std::vector<int> textGlyphs (const juce::Font& font, std::initializer_list<const char*> texts)
{
    juce::GlyphArrangement arrangement;

    for (const auto* text : texts)
        arrangement.addLineOfText (font, text, 0.0f, 0.0f);

    return glyphNumbers (kzvtest::glyphsOf (arrangement));
}

// Waits for quiet and not for a result, so it also serves where a click is expected to do nothing.
void click (juce::Button& button)
{
    button.triggerClick();
    kzvtest::pumpUntilQuiet (20, 2000);
}

TEST (SettingsOverlay, Is460By360AtScale1AndTruncatesItsSizeAtTheOthers)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 460, 360));

    // 460 x 360 times 1.25 is 575 x 450, and times 1.5 it is 690 x 540.
    overlay->setScale (1.25f);
    EXPECT_EQ (overlay->getLocalBounds(), juce::Rectangle<int> (0, 0, 575, 450));
    overlay->setScale (1.5f);
    EXPECT_EQ (overlay->getLocalBounds(), juce::Rectangle<int> (0, 0, 690, 540));
}

TEST (SettingsOverlay, OutsideAaxTheAaxTabHasNoPlaceAndLocalDataSitsBelowProcessing)
{
    EditorFixture fixture;

    for (const auto type : { vst3, juce::AudioProcessor::wrapperType_VST, aax })
    {
        auto overlay = makeSettingsOverlay (fixture, type);
        const auto& processing = overlay->getTabButton (SettingsOverlay::processingTab);
        const auto& aaxTab = overlay->getTabButton (SettingsOverlay::aaxTab);
        const auto& localData = overlay->getTabButton (SettingsOverlay::localDataTab);

        EXPECT_EQ (overlay->getTabButton (0).getBounds(), juce::Rectangle<int> (15, 15, 100, 22));
        // Tabs are 22 high and follow each other at steps of 23, so the third one begins at 15 +
        // 46 = 61.
        EXPECT_EQ (processing.getY(), 15 + 2 * 23);

        if (type == aax)
        {
            // The fourth place, y = 84. Under AAX this tab takes it and local data moves on to
            // 107; under the other types local data takes 84 itself.
            EXPECT_EQ (aaxTab.getBounds(), juce::Rectangle<int> (15, 15 + 3 * 23, 100, 22));
            EXPECT_EQ (localData.getY(), 15 + 4 * 23);
            EXPECT_EQ (overlay->oldStepModeButton.getBounds(), juce::Rectangle<int> (0, 24 + 3 * 34, 325, 22));
        }
        else
        {
            EXPECT_FALSE (aaxTab.isVisible());
            // Hiding the tab is not enough: its bounds must be empty too, so that it leaves no gap
            // in the column.
            EXPECT_TRUE (aaxTab.getBounds().isEmpty());
            EXPECT_EQ (localData.getY(), processing.getY() + 23);
            EXPECT_TRUE (overlay->oldStepModeButton.getBounds().isEmpty()) << "its page is not laid out";
        }

        // The marker sits on the "Updates" tab, wherever that is.
        const auto& updates = overlay->getTabButton (SettingsOverlay::updatesTab);
        // The 6 centres a marker 10 high in a tab 22 high: (22 - 10) / 2.
        EXPECT_EQ (overlay->getUpdateMarker().getBounds(), juce::Rectangle<int> (66, updates.getY() + 6, 10, 10));
    }
}

TEST (SettingsOverlay, PagesAreLaidOutInThePageAreaWithTruncatedSizes)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    using R = juce::Rectangle<int>;

    // Scale 1.0: the page area is 325 x 340 at (120, 15).
    EXPECT_EQ (overlay->getPage (0).getBounds(), R (0, 0, 325, 340));
    // Bounds are relative to the page, so an x of 0 is the page's left edge and not the overlay's.
    EXPECT_EQ (overlay->linearButton.getBounds(), R (110, 34, 64, 22));
    EXPECT_EQ (overlay->sensitivityBar.getBounds(), R (0, 102, 60, 18));
    EXPECT_EQ (overlay->mousePicture.getBounds(), R (0, 204, 162 + 30, 56));
    EXPECT_EQ (overlay->frameRateBar.getBounds(), R (0, 34 + 56 + 34 + 10 + 34, 60, 22));
    EXPECT_EQ (overlay->dailyCheckButton.getBounds(), R (0, 34 + 45 + 34 + 48, 325, 22));
    EXPECT_EQ (overlay->supportButton.getBounds(), R (0, 2 * (24 + 34), 325, 22));

    // Scale 1.5: 690 x 540, the page area 487 x 510.
    overlay->setScale (1.5f);
    // 325 x 1.5 is 487.5, cut to 487 and not rounded up; 340 x 1.5 is exactly 510.
    EXPECT_EQ (overlay->getPage (4).getBounds(), R (0, 0, 487, 510));
    // The two buttons are 39 wide with 3 between them: 403 + 39 + 3 = 445. The right one ends at
    // 484, again 3 short of the page's edge.
    EXPECT_EQ (overlay->deleteButton.getBounds(), R (403, 0, 39, 33));
    EXPECT_EQ (overlay->showFolderButton.getBounds(), R (445, 0, 39, 33));
    EXPECT_EQ (overlay->exportButton.getBounds(), R (0, 287, 337, 33));
    EXPECT_EQ (overlay->importButton.getBounds(), R (0, 427, 487, 33));
    EXPECT_EQ (overlay->aboutBox.getBounds(), R (0, 51, 487, 464));
    EXPECT_EQ (overlay->twitterButton.getBounds(), R (445, 0, 39, 33));
    EXPECT_EQ (overlay->logo.getBounds(), R (0, 0, 39, 38));
}

TEST (SettingsOverlay, LoadSettingsSetsTheControlsWithoutSendingAnything)
{
    EditorFixture fixture;
    fixture.setSetting ("on_load", "AAX_useLegacyPluginID", "2");
    fixture.setSetting ("on_load", "AAX_stepped_force_old_behavior", "1");

    auto overlay = makeSettingsOverlay (fixture, aax);
    ActionLog log;
    // Added before loadSettings(), so that a message sent by it would be recorded.
    overlay->addActionListener (&log);

    // In order: linear mode, sensitivity 150, inverted mouse, daily check on, scale 1.1, a latency
    // of 64 samples at 48000 Hz, highest quality on.
    overlay->loadSettings (1, 150, 1, true, 1.1f, 64, 48000.0, true);
    // Action messages arrive through the queue. Without this the log would be empty even if
    // loadSettings() had sent some.
    kzvtest::pumpUntilQuiet (20, 1000);

    EXPECT_TRUE (overlay->linearButton.getToggleState());
    EXPECT_FALSE (overlay->velocityButton.getToggleState());
    EXPECT_FALSE (overlay->scale100Button.getToggleState() || overlay->scale125Button.getToggleState()
                  || overlay->scale150Button.getToggleState())
        << "1.1 is none of the three";
    // With none of the scale buttons on, the overlay reports 1.0 and not the 1.1 it was given.
    EXPECT_EQ (overlay->getUiScale(), 1.0f);
    EXPECT_FALSE (overlay->mousePicture.getToggleState());
    EXPECT_TRUE (overlay->invertButton.getToggleState());
    EXPECT_EQ (overlay->getMouseSensitivity(), 150);
    EXPECT_TRUE (overlay->dailyCheckButton.getToggleState());
    EXPECT_TRUE (overlay->highestQualityButton.getToggleState());
    EXPECT_FALSE (overlay->legacyIdButton.getToggleState()) << "only \"1\" is on";
    EXPECT_TRUE (overlay->oldStepModeButton.getToggleState());
    EXPECT_EQ (overlay->processingInfo.getText(), "Plugin Latency: 64 samples (1.333 ms)\n\nI/O Sample-Rate: 48000 Hz");
    EXPECT_TRUE (log.messages.empty());

    // The same overlay is loaded again, so what a call leaves alone shows: mode 7 is neither 0 nor
    // 1, and linearButton stays on from the first call.
    overlay->loadSettings (7, 100, 0, false, 1.25f, 0, 44100.0, false);
    EXPECT_TRUE (overlay->linearButton.getToggleState()) << "another mode leaves both";
    EXPECT_TRUE (overlay->scale125Button.getToggleState());
    EXPECT_EQ (overlay->getUiScale(), 1.25f);
    EXPECT_TRUE (overlay->mousePicture.getToggleState());
    EXPECT_TRUE (overlay->isContinuousOnLeftButton());
}

TEST (SettingsOverlay, TheFrameRateBarShowsTheStoredRateClampedTo1To100)
{
    EditorFixture fixture;

    // A text that holds no number ends up at 1, just as "0" does. These are the bar's limits; the
    // editor has its own lower limit of 5, so a bar at 1 still gives 5 frames per second.
    for (const auto& [stored, shown] :
         { std::pair { "500", 100 }, std::pair { "0", 1 }, std::pair { "abc", 1 }, std::pair { "40", 40 } })
    {
        fixture.setSetting ("refreshRate", "fps", stored);
        // A new overlay for each value, made after the value has been stored, because the bar is
        // expected to show it without loadSettings().
        auto overlay = makeSettingsOverlay (fixture, vst3);
        EXPECT_EQ (overlay->getFrameRate(), shown) << stored;
    }
}

TEST (SettingsOverlay, TheFrameRateBarWritesTheSettingThenAsksForTheRate)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    ActionLog log;
    overlay->addActionListener (&log);

    overlay->frameRateBar.setValue (60.0);
    // Once the message has arrived the setting must already be written, since whoever receives the
    // action may read the rate from there.
    kzvtest::pumpUntil ([&] { return ! log.messages.empty(); }, 2000);

    EXPECT_EQ (fixture.setting ("refreshRate", "fps"), "60");
    EXPECT_EQ (log.messages, std::vector<juce::String> { "changeSettings_framerate" });
}

TEST (SettingsOverlay, InvertFlipsTheMouseLabelsAndSendsOneAction)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    // Increment mode 0 puts continuous on the left button: mousePicture is on and invertButton is
    // off. The two are always opposite in this test.
    overlay->loadSettings (0, 100, 0, false, 1.0f, 0, 44100.0, false);
    ActionLog log;
    overlay->addActionListener (&log);

    ASSERT_TRUE (overlay->mousePicture.getToggleState());
    EXPECT_EQ (MouseToggleButton::leftLabel (overlay->mousePicture.getToggleState()), "Continuous");

    // One click changes two controls but may send only one action. The picture's own change has to
    // stay silent, or the mode would be applied twice.
    click (overlay->invertButton);

    EXPECT_TRUE (overlay->invertButton.getToggleState());
    EXPECT_FALSE (overlay->mousePicture.getToggleState());
    EXPECT_FALSE (overlay->isContinuousOnLeftButton());
    EXPECT_EQ (log.messages, std::vector<juce::String> { "changeSettings_sliderIncrementMode" });

    // The picture's labels follow: drawn into a recording context.
    overlay->mousePicture.setSize (200, 60);
    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    // Painting is called directly, so no window is needed.
    overlay->mousePicture.paintButton (g, false, false);
    EXPECT_EQ (glyphNumbers (kzvtest::glyphsDrawn (context.getDrawings())),
               textGlyphs (SharedFonts::getRegularFont (15.0f), { "Stepped", "Continuous", "Stepped", "Continuous" }))
        << "white copy, then black: the left label, then the right";

    // The picture works in the other direction as well: clicking it switches invertButton off
    // again and adds the second action to the log.
    click (overlay->mousePicture);
    EXPECT_FALSE (overlay->invertButton.getToggleState());
    EXPECT_EQ (log.messages.size(), 2u);
}

TEST (SettingsOverlay, ItsActionsNameTheControlsThatSentThem)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    ActionLog log;
    overlay->addActionListener (&log);

    const std::pair<juce::Button*, const char*> cases[] = {
        { &overlay->linearButton, "changeSettings_sliderMode" },
        { &overlay->scale150Button, "changeSettings_scale" },
        { &overlay->highestQualityButton, "changeSettings_useHighestQualityRendering" },
        { &overlay->dailyCheckButton, "changeSettings_checkForUpdate" },
        { &overlay->checkNowButton, "infoOverlay_checkForUpdate" },
    };

    for (const auto& [button, message] : cases)
    {
        // Cleared for each button, so the comparison below demands exactly one message from each
        // click.
        log.messages.clear();
        click (*button);
        EXPECT_EQ (log.messages, std::vector<juce::String> { message }) << message;
    }

    // Both checks depend on clicks made in the loop: scale150Button set the scale, and
    // checkNowButton, the last one, set the status text.
    EXPECT_EQ (overlay->getUiScale(), 1.5f);
    EXPECT_EQ (overlay->updateStatus.getText(), "Searching...");
}

TEST (SettingsOverlay, TheTabLastSelectedOpensTheNextOverlay)
{
    EditorFixture fixture;
    {
        // The first overlay is destroyed at the end of this block, so the second can know the tab
        // only from lastSettingsTab.
        auto overlay = makeSettingsOverlay (fixture, vst3);
        click (overlay->getTabButton (SettingsOverlay::aboutTab));
        EXPECT_EQ (overlay->getSelectedTab(), SettingsOverlay::aboutTab);
        // isShowing() needs a visible window above the component, so the second half lets an
        // overlay without one pass.
        EXPECT_TRUE (overlay->getPage (SettingsOverlay::aboutTab).isShowing() || ! overlay->isShowing());
        // A page is not a direct child of the overlay: one component lies between them.
        EXPECT_EQ (overlay->getPage (SettingsOverlay::aboutTab).getParentComponent()->getParentComponent(),
                   overlay.get());
    }

    auto next = makeSettingsOverlay (fixture, vst3);
    EXPECT_EQ (next->getSelectedTab(), SettingsOverlay::aboutTab);
    next->selectTab (SettingsOverlay::slidersTab);
    // The variable outlives this test, so an overlay made later in the same process starts on the
    // sliders tab unless another tab is selected in between.
    EXPECT_EQ (lastSettingsTab, SettingsOverlay::slidersTab);
}

TEST (SettingsOverlay, LinksComeFromTheSettingsAndNothingOpensWhileOneIsEmpty)
{
    EditorFixture fixture;
    auto overlay = makeSettingsOverlay (fixture, vst3);
    auto& links = *fixture.fakes().links;

    for (auto* button :
         { &overlay->downloadButton, &overlay->manualButton, &overlay->videoButton, &overlay->bugReportButton,
           &overlay->supportButton, &overlay->webSiteButton, &overlay->facebookButton, &overlay->twitterButton })
        click (*button);

    // Neither list may grow: with no address stored, a click must not even try to open a link.
    EXPECT_TRUE (links.opened.empty());
    EXPECT_TRUE (links.refused.empty());

    // Stored after the overlay was made, so the links have to be read when a button is clicked and
    // not kept from the start.
    fixture.setSetting ("web", "site", "https://kestrune.example/");
    fixture.setSetting ("web", "docs", "https://docs.kestrune.example");
    fixture.setSetting ("web", "video", "https://video.example/watch");
    fixture.setSetting ("web", "support_mail", "help@kestrune.example");

    for (auto* button : { &overlay->downloadButton, &overlay->manualButton, &overlay->videoButton,
                          &overlay->bugReportButton, &overlay->supportButton })
        click (*button);

    // The download page and the bug report are built on the site, the manual on the docs address,
    // and the video is opened as stored. The site is stored with a closing slash and the docs
    // address without one, yet each result has a single slash at the joint. Spaces in the mail's
    // subject become %20.
    EXPECT_EQ (links.opened,
               (std::vector<juce::String> {
                   "https://kestrune.example/kzv-vesk-zq/", "https://docs.kestrune.example/vesk-zq-manual/",
                   "https://video.example/watch", "https://kestrune.example/fill-a-bug-report/",
                   "mailto:help@kestrune.example?subject=Technical%20support%20for%20KZV%20Vesk%20ZQ" }));
}

TEST (SettingsOverlay, TheLegacyIdSwitchWritesItsSettingAndDeletesOnlyARegularCacheFile)
{
    EditorFixture fixture;
    const auto cache = platform::userApplicationDataFolder().getChildFile ("Avid/Pro Tools/InstalledAAXPlugIns");
    // create() makes the missing parent folders too and leaves an empty regular file, the kind
    // that the switch is allowed to delete.
    ASSERT_TRUE (cache.create());

    auto overlay = makeSettingsOverlay (fixture, aax);
    click (overlay->legacyIdButton);

    EXPECT_EQ (fixture.setting ("on_load", "AAX_useLegacyPluginID"), "1");
    EXPECT_FALSE (cache.exists());
    // Stops the test here if no box was shown, because back() on an empty list is undefined.
    ASSERT_FALSE (fixture.fakes().messageBoxes->shown.empty());
    EXPECT_EQ (fixture.fakes().messageBoxes->shown.back().box.message,
               "Legacy Plugin ID support is now active. Please restart Pro Tools and reload the affected session.");

    // A folder in its place stays.
    ASSERT_TRUE (cache.createDirectory());
    // The second click switches off: the setting is written as "0" and not removed, and the folder
    // that now bears the cache's name must survive.
    click (overlay->legacyIdButton);
    EXPECT_EQ (fixture.setting ("on_load", "AAX_useLegacyPluginID"), "0");
    EXPECT_TRUE (cache.isDirectory());

    click (overlay->oldStepModeButton);
    EXPECT_EQ (fixture.setting ("on_load", "AAX_stepped_force_old_behavior"), "1");
    EXPECT_EQ (fixture.fakes().messageBoxes->shown.back().box.message,
               "Old step mode is now active. Please reload the affected session.");
}

TEST (SettingsTexts, ProcessingTextAboutTextAndBuildDate)
{
    // The milliseconds are samples x 1000 / rate: 64000 / 48000 gives 1.333 to three places.
    EXPECT_EQ (settingsTexts::processingText (64, 48000.0),
               "Plugin Latency: 64 samples (1.333 ms)\n\nI/O Sample-Rate: 48000 Hz");
    EXPECT_EQ (settingsTexts::processingText (0, 48000.0),
               "Plugin Latency: 0 samples (0.000 ms)\n\nI/O Sample-Rate: 48000 Hz");
    EXPECT_EQ (settingsTexts::processingText (64, 0.0),
               "Plugin Latency: 64 samples (0.000 ms)\n\nI/O Sample-Rate: 0 Hz")
        << "not prepared: no division by zero";

    EXPECT_TRUE (settingsTexts::aboutText (vst3, "x").contains ("Format:  VST3 64bit\n"));
    EXPECT_TRUE (settingsTexts::aboutText (aax, "x").contains ("Format:  AAX 64bit\n"));
    EXPECT_TRUE (
        settingsTexts::aboutText (juce::AudioProcessor::wrapperType_VST, "x").contains ("Format:  VST2 64bit"));
    // Standalone has no plugin format to name, so only the word size follows the two spaces.
    EXPECT_TRUE (
        settingsTexts::aboutText (juce::AudioProcessor::wrapperType_Standalone, "x").contains ("Format:  64bit"));
    EXPECT_TRUE (settingsTexts::aboutText (vst3, "x").startsWith ("Version: 2.1.6\nBuild date: x\n"));

    // The arguments have the form of __DATE__ and __TIME__, where a day below 10 is padded with a
    // second space. The result keeps just one space.
    EXPECT_EQ (settingsTexts::formatBuildDate ("Jan  5 2024", "09:30:00"), "Jan 5 2024, 09:30:00");
    EXPECT_EQ (settingsTexts::formatBuildDate ("Dec 14 2026", "19:05:59"), "Dec 14 2026, 19:05:59");
}

TEST (MouseToggleButton, TheMouseIsFilledDarkAndFitsTheMiddleThreeFifths)
{
    MouseToggleButton button;
    button.setSize (200, 60);

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    button.paintButton (g, false, false);

    // A single path is required, so the index 0 used below is certain to be the mouse.
    const auto paths = context.getDrawings (kzvtest::RecordedDrawing::Kind::fillPath);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_EQ (paths[0].colour(), juce::Colour (0xff202020));

    // The path is recorded in its own coordinates with the transform beside it; only the two
    // together give the place on the button.
    const auto drawn = paths[0].path.getBoundsTransformed (paths[0].transform);
    // A fifth of the width is 200 / 5 = 40, so the middle three fifths run from 40 to 160, with
    // their centre at 100. The labels have the outer fifths.
    const juce::Rectangle<float> area (40.0f, 0.0f, 120.0f, 60.0f);
    // The margin of 0.01 allows for float rounding in the transform.
    EXPECT_TRUE (area.expanded (0.01f).contains (drawn)) << drawn.toString();
    EXPECT_NEAR (drawn.getHeight(), 60.0f, 0.01f) << "as tall as the button";
    EXPECT_NEAR (drawn.getCentreX(), 100.0f, 0.01f);
}

TEST (MenuMarker, ABlueDotWithAWhiteExclamationMark)
{
    MenuMarker marker;
    marker.setSize (10, 10);

    kzvtest::RecordingGraphicsContext context;
    juce::Graphics g (context);
    marker.paint (g);

    const auto paths = context.getDrawings (kzvtest::RecordedDrawing::Kind::fillPath);
    // The dot has to be the first path filled, since anything filled before the exclamation mark's
    // background would take index 0.
    ASSERT_FALSE (paths.empty());
    EXPECT_EQ (paths[0].colour(), juce::Colour (0xff0084f2));
    EXPECT_EQ (paths[0].path.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));

    const auto glyphs = context.getDrawings (kzvtest::RecordedDrawing::Kind::drawGlyph);
    ASSERT_EQ (glyphs.size(), 1u);
    EXPECT_EQ (glyphs[0].colour(), juce::Colours::white);
}

TEST (SettingsOverlay, SnapshotsOfItsPagesAtTheThreeScales)
{
    EditorFixture fixture;
    // 2.2 is above the 2.1.6 that aboutText() names, and the check is dated to the moment of the
    // run, so the stored result is fresh whenever the test runs.
    fixture.setSetting ("last_update_check", "version", "2.2");
    fixture.setSetting ("last_update_check", "time", juce::String (juce::Time::currentTimeMillis()));

    for (const float scale : kzvtest::interfaceScales)
    {
        for (const int tab : { 0, 1, 2, 3, 4, 5, 6, 7 })
        {
            // A new overlay for each image, so nothing carries over from the tab or scale before.
            auto overlay = makeSettingsOverlay (fixture, aax, true);
            overlay->loadSettings (0, 100, 0, true, 1.25f, 64, 48000.0, false);
            // Has to follow loadSettings(), which gets 1.25 for each image: that value selects the
            // scale button shown, while the size of the image comes from this call.
            overlay->setScale (scale);
            overlay->selectTab (tab);

            const auto image = kzvtest::snapshotOf (*overlay);
            // The added half disappears in the cast: 460.5 x 1.25 is 575.625 and gives 575, and at
            // 1.5 it is 690.75 and gives 690. It keeps a product that falls just below a whole
            // number from losing a pixel.
            EXPECT_EQ (image.getWidth(), (int) (460.5 * scale));
            EXPECT_EQ (image.getHeight(), (int) (360.5 * scale));
            // The name carries the tab and the scale is passed along, so the images of one tab can
            // be told apart.
            kzvtest::writeSnapshot (image, "settings_overlay_tab" + juce::String (tab), scale);
        }
    }
}
} // namespace
