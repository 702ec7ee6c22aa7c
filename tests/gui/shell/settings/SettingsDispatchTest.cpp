/*
 * Drives the settings overlay inside a real editor. A control sends an action message, and the
 * test handles messages until the preference, the settings entry or the editor shows the result.
 * openSettings() stops the editor's clock, so a test that needs a frame calls tick() itself.
 * Values also travel the other way: a second processor or an imported package changes them, and
 * the open controls have to follow. Files are written later than the values change, so tests wait
 * for DeferredWrites to be idle before they read a file or count its writes.
 */
#include "gui/shell/editor/EditorIds.h"
#include "gui/shell/settings/LocalData.h"
#include "gui/shell/settings/SettingsOverlay.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"

#include "params/settings/DeferredWrites.h"
#include "params/settings/ProcessSettings.h"
#include "params/settings/XmlFiles.h"
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
using shellTest::EditorFixture;

// Reads the processor's value and not the overlay's control, so a match proves that the action was
// carried out and not merely that a button looks pressed.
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
    // triggerClick() only posts the click. The overlay exists after the message has been handled,
    // hence the pumping before getDialogOverlay() is used.
    editor.settingsButton.triggerClick();
    kzvtest::pumpUntil ([&] { return editor.getDialogOverlay() != nullptr; }, 5000);
    auto* overlay = dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
    EXPECT_NE (overlay, nullptr);
    return *overlay;
}

// Clicks the button and handles messages until the click has had its effect.
void clickUntil (juce::Button& button, const std::function<bool()>& done)
{
    // The effect is two steps away: the posted click has to be handled first, then the action it
    // sends. Waiting for the final condition covers both without knowing how many messages that
    // takes.
    button.triggerClick();
    EXPECT_TRUE (kzvtest::pumpUntil (done, 5000)) << button.getButtonText();
}

TEST (SettingsDispatch, TheSettingsButtonOpensTheOverlayFilledFromTheCurrentValues)
{
    EditorFixture fixture (juce::AudioProcessor::wrapperType_VST3);
    // Stored before the editor opens, so the overlay has to pick it up while it is being filled.
    // Mode "1" is the inverted one, which is why invertButton is expected to be on.
    fixture.setSetting ("sliderIncrement", "mode", "1");
    auto& overlay = openSettings (fixture);

    EXPECT_EQ (overlay.getTitle(), "SETTINGS");
    EXPECT_EQ (fixture.editor().getDialog()->getOverlay(), &overlay);
    EXPECT_TRUE (overlay.velocityButton.getToggleState());
    EXPECT_EQ (overlay.getMouseSensitivity(), 100);
    EXPECT_TRUE (overlay.invertButton.getToggleState());
    EXPECT_TRUE (overlay.scale100Button.getToggleState());
    EXPECT_EQ (overlay.getFrameRate(), 25);
    // settingsTexts::processingText() gives 0.000 ms for a latency of 0 and also for a sample rate
    // of 0, so this holds without preparing the processor.
    EXPECT_TRUE (overlay.processingInfo.getText().contains ("(0.000 ms)")) << overlay.processingInfo.getText();
    EXPECT_TRUE (overlay.aboutBox.getText().contains ("Format:  VST3 64bit"));
}

TEST (SettingsDispatch, EachControlReachesThePreferenceOrSettingItStandsFor)
{
    EditorFixture fixture;
    auto& overlay = openSettings (fixture);
    auto& editor = fixture.editor();

    // sliderMode is 0 for velocity and 1 for linear. Velocity is in force at the start, so the
    // condition cannot hold before the click.
    clickUntil (overlay.linearButton, [&] { return preference (fixture, GlobalParamList::sliderMode) == 1; });

    overlay.sensitivityBar.setValue (40.0);
    EXPECT_TRUE (
        kzvtest::pumpUntil ([&] { return preference (fixture, GlobalParamList::mouseSensitivity) == 40; }, 5000));

    // Saved once the bar rests: the preferences file says so too.
    ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (5000));
    EXPECT_TRUE (juce::File (fixture.processor().getPreferences().getFullPath()).loadFileAsString().contains ("40"));

    // invertButton and mousePicture are two views of one setting. Switching the first on stores
    // "1"; clicking the picture afterwards turns the same setting back to "0".
    clickUntil (overlay.invertButton, [&] { return fixture.setting ("sliderIncrement", "mode") == "1"; });
    clickUntil (overlay.mousePicture, [&] { return fixture.setting ("sliderIncrement", "mode") == "0"; });
    EXPECT_TRUE (editor.sliderSettingsDirty);

    overlay.frameRateBar.setValue (50.0);
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return editor.getFramesPerSecond() == 50; }, 5000));
    EXPECT_EQ (fixture.setting ("refreshRate", "fps"), "50");

    // The target is the opposite of what is shown, so the click is a real change whatever the
    // default is. One click has to move both preferences, the check and its notifications.
    const int on = overlay.dailyCheckButton.getToggleState() ? 0 : 1;
    clickUntil (overlay.dailyCheckButton, [&] {
        return preference (fixture, GlobalParamList::checkForUpdate) == on
               && preference (fixture, GlobalParamList::showUpdateNotifications) == on;
    });

    // This setting is stored as "yes" and "no", unlike the slider mode's "1" and "0", so both
    // directions are checked in the text as well as in the processor.
    clickUntil (overlay.highestQualityButton, [&] { return fixture.processor().isAlwaysHighestQuality(); });
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "yes");
    clickUntil (overlay.highestQualityButton, [&] { return ! fixture.processor().isAlwaysHighestQuality(); });
    EXPECT_EQ (fixture.setting ("rendering", "always_highest_quality"), "no");

    // 1.25 is exact in binary, so comparing the floats with == is reliable here.
    clickUntil (overlay.scale125Button, [&] { return editor.getUiScale() == 1.25f; });
}

namespace
{
// Counts the files renamed into the data folder under one name: each is one complete write.
// Read after every step: the kernel folds like events that wait unread into one.
class WriteCounter
{
public:
    // Only renames after construction are counted. Writes still pending at that moment would be
    // counted too, so the caller lets them finish first.
    explicit WriteCounter (const juce::String& name) : fileName (name)
    {
        // Non-blocking, so that count() returns when no event waits instead of holding up the
        // test.
        descriptor = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

        // The folder is watched and not the file, because a rename puts a new file under the name
        // and a watch on the old one would not follow. IN_MOVED_TO leaves out the creation and
        // filling of a temporary file.
        if (descriptor >= 0)
            ::inotify_add_watch (descriptor, platform::makerDataFolder().getFullPathName().toRawUTF8(), IN_MOVED_TO);
    }

    ~WriteCounter()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool isWatching() const noexcept { return descriptor >= 0; }

    // Takes in the events that wait and returns the total since construction, not the number since
    // the last call. Calling it twice in a row is therefore harmless: the second call finds
    // nothing new and returns the same total.
    int count()
    {
        // The bytes are read as inotify_event, so the buffer needs that type's alignment. The
        // kernel pads each name so that the next event starts aligned as well.
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto length = ::read (descriptor, buffer, sizeof (buffer));

            // An empty queue makes the non-blocking read() return -1, which is the usual way out
            // of the loop.
            if (length <= 0)
                return writes;

            for (auto* at = buffer; at < buffer + length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (at);

                // len is the size of the name field with its padding and is 0 when there is no
                // name. The name ends at its first null byte, so the padding does not disturb the
                // comparison.
                if (event->len > 0 && fileName == juce::String::fromUTF8 (event->name))
                    ++writes;

                // Events differ in size: a header of 16 bytes with a name field of 32 puts the
                // next event 48 bytes further on.
                at += sizeof (inotify_event) + event->len;
            }
        }
    }

private:
    juce::String fileName;
    int descriptor = -1;
    int writes = 0;
};
} // namespace

// A settings bar dragged through a hundred steps applies every step at once and writes its file
// once it rests, with the last value: not a hundred times, each a whole file synced under the
// folder's lock while the editor waits.
TEST (SettingsDispatch, ADragOfAHundredStepsWritesTheFileOnceWithItsLastValue)
{
    struct Case
    {
        const char* bar;
        const char* fileName;
        int first, last;
    };

    // Each range has a hundred values. The sensitivity range begins above the starting value of
    // 100, so its first step is already a change.
    for (const auto& c :
         { Case { "frame rate", "KZV Vesk ZQ.conf", 1, 100 }, Case { "sensitivity", "global.conf", 101, 200 } })
    {
        EditorFixture fixture;
        auto& overlay = openSettings (fixture);
        auto& editor = fixture.editor();
        // The juce::String makes this a comparison of text; two const char* would be compared by
        // address.
        const bool frameRate = juce::String (c.bar) == "frame rate";
        auto& bar = frameRate ? overlay.frameRateBar : overlay.sensitivityBar;
        const auto applied = [&] (int value) {
            // The editor keeps its rate within 5 to 100 while the bar goes down to 1, so a bar at
            // 3 has to give 5 frames per second. The sensitivity arrives unchanged.
            return frameRate ? editor.getFramesPerSecond() == juce::jlimit (5, 100, value)
                             : preference (fixture, GlobalParamList::mouseSensitivity) == value;
        };

        // Opening the editor can leave a write pending. It has to land before the counter starts,
        // or it would count as one of the drag's.
        ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (5000)) << c.bar;
        WriteCounter writes (c.fileName);
        ASSERT_TRUE (writes.isWatching());

        // A step that came later than the quiet time after the one before may write too.
        int allowed = 1;
        // The clock is steady, so a change of the system time during the drag cannot distort the
        // gaps.
        auto previous = std::chrono::steady_clock::now();

        for (int value = c.first; value <= c.last; ++value)
        {
            bar.setValue (value);
            EXPECT_TRUE (kzvtest::pumpUntil ([&] { return applied (value); }, 5000)) << c.bar << " at " << value;
            writes.count();

            const auto now = std::chrono::steady_clock::now();

            // The gap includes the time spent handling messages. Each long one permits one more
            // write: with two slow steps in the drag, three writes are accepted.
            if (now - previous >= std::chrono::milliseconds (ProcessSettings::quietMilliseconds))
                ++allowed;

            previous = now;
        }

        // The last write comes only after the quiet time that follows the last step, so neither
        // the count nor the file is final before this.
        ASSERT_TRUE (DeferredWrites::shared().waitUntilIdle (5000)) << c.bar;
        // The lower bound shows that the counter sees this file's writes at all; without it a
        // count of 0 would satisfy the upper bound.
        EXPECT_GE (writes.count(), 1) << c.bar;
        EXPECT_LE (writes.count(), allowed) << c.bar;

        // Read back from the disk, because the value in memory has already been checked at each
        // step.
        const auto root = readXmlFile (platform::makerDataFolder().getChildFile (c.fileName)).root;
        ASSERT_NE (root, nullptr) << c.bar;
        juce::String last;

        // The two files are built differently: a setting is found by section and key, a preference
        // is the text of an element that bears its name.
        if (frameRate)
            readSettingFromXml (*root, "refreshRate", "fps", last);
        else if (const auto* element = findChildElement (*root, "mouseSensitivity"))
            last = element->getAllSubText();

        EXPECT_EQ (last, juce::String (frameRate ? 100 : 200)) << c.bar;
    }
}

namespace
{
// The preferences' and settings' texts that another instance or a package puts in force, each
// other than the defaults the editor opened with.
const std::pair<const char*, const char*> otherPreferences[] = {
    { "sliderMode", "linear" },
    { "mouseSensitivity", "38" },
    { "checkForUpdate", "yes" },
};

struct OtherSetting
{
    const char* section;
    const char* key;
    const char* value;
};

// EveryPageShowsWhatAnImportOrAnotherInstancePutsInForce expects these values as literals, so the
// two must be changed together: "50" here is the 50 it expects from getFramesPerSecond().
const OtherSetting otherSettings[] = {
    { "ui_scale", "scale", "1.25" },
    { "sliderIncrement", "mode", "1" },
    { "refreshRate", "fps", "50" },
    { "on_load", "AAX_stepped_force_old_behavior", "1" },
    { "on_load", "AAX_useLegacyPluginID", "1" },
};

// Another instance in this process changes them, as its settings do.
void changeInAnotherInstance (EditorFixture&, SettingsOverlay&)
{
    // This processor is destroyed when the function returns, so the open editor has to learn the
    // values from what outlives it.
    shellTest::EditorTestProcessor other;

    for (const auto& setting : otherSettings)
        other.getStateController().setSetting (setting.section, setting.key, setting.value);

    auto& preferences = other.getPreferences();
    auto root = std::make_unique<juce::XmlElement> ("Kestrune");

    for (const auto& [id, text] : otherPreferences)
        root->createNewChildElement (id)->addTextElement (text);

    // applyXml() changes the second processor's preferences; the file must be saved as well, since
    // that is where the open editor looks for them.
    preferences.applyXml (*root);
    ASSERT_TRUE (preferences.saveAndStamp());
}

// The user imports a package that holds them, through the overlay.
void importThem (EditorFixture& fixture, SettingsOverlay& overlay)
{
    // A sibling and not a child of the data folder: otherwise the copy would be made inside the
    // folder being copied. Deleting it first removes what an earlier run left.
    const auto work = shellTest::dataFolder().getSiblingFile ("work");
    work.deleteRecursively();
    // Only the copy is edited, so the new values can reach the editor through the import alone.
    const auto copy = work.getChildFile ("Kestrune");
    ASSERT_TRUE (shellTest::dataFolder().copyDirectoryTo (copy));

    const auto preferencesFile = copy.getChildFile (KestruneAudioProcessor::preferencesFileName);
    auto preferences = juce::parseXML (preferencesFile);
    ASSERT_NE (preferences, nullptr);

    for (const auto& [id, text] : otherPreferences)
    {
        auto* element = preferences->getChildByName (id);
        ASSERT_NE (element, nullptr) << id;
        // Text is added to what is there, so the old text has to go first: "100" followed by "38"
        // would read as 10038.
        element->deleteAllTextElements();
        element->addTextElement (text);
    }

    ASSERT_TRUE (preferences->writeTo (preferencesFile));

    const auto settingsFile = copy.getChildFile (KestruneAudioProcessor::settingsFileName);
    auto settings = juce::parseXML (settingsFile);
    ASSERT_NE (settings, nullptr);

    for (const auto& setting : otherSettings)
        ASSERT_TRUE (writeSettingToXml (*settings, setting.section, setting.key, setting.value));

    ASSERT_TRUE (settings->writeTo (settingsFile));

    const auto package = work.getChildFile ("package.zip");
    ASSERT_TRUE (localData::exportPackage (copy, package).wasOk());

    // The order matters: the import has to ask for a file before the fake chooser can answer with
    // the package. The work goes on after the choice, so the next step waits until the overlay is
    // no longer busy.
    overlay.importLocalData();
    ASSERT_TRUE (fixture.fakes().fileChoosers->choose (package));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! overlay.isLocalDataBusy(); }, 60000));
    EXPECT_EQ (fixture.fakes().messageBoxes->shown.back().box.title, "Local data import complete");
}
} // namespace

// The open settings show what is in force on every page as soon as it is, whichever page is
// selected, when an import or another instance puts other values in force.
TEST (SettingsDispatch, EveryPageShowsWhatAnImportOrAnotherInstancePutsInForce)
{
    struct Case
    {
        const char* what;
        // Both ways of changing share this signature so that one loop can run them;
        // changeInAnotherInstance() needs neither argument and leaves them unnamed.
        void (*change) (EditorFixture&, SettingsOverlay&);
    };

    for (const auto& c : { Case { "another instance", changeInAnotherInstance }, Case { "an import", importThem } })
    {
        // The AAX tab has a place only under this wrapper type, and two of the switches checked
        // below belong to it.
        EditorFixture fixture (juce::AudioProcessor::wrapperType_AAX);
        auto& overlay = openSettings (fixture);
        auto& editor = fixture.editor();
        overlay.selectTab (SettingsOverlay::slidersTab);
        ASSERT_EQ (overlay.getMouseSensitivity(), 100) << c.what;

        c.change (fixture, overlay);

        // Frames of the editor until it has the values in force: the preferences file is looked
        // at once a second, the settings when they changed.
        const auto framesUntil = [&editor] (const std::function<bool()>& inForce) {
            // Each round runs one frame by hand, since openSettings() stopped the clock that would
            // do it.
            return kzvtest::pumpUntil (
                [&] {
                    editor.tick();
                    return inForce();
                },
                5000);
        };

        // Preferences and settings arrive separately, so each group has its own wait. The checks
        // that follow do not wait: the other preferences and their controls have to be right in
        // the same frame as the sensitivity.
        ASSERT_TRUE (framesUntil ([&] { return preference (fixture, GlobalParamList::mouseSensitivity) == 38; }))
            << c.what;
        EXPECT_EQ (overlay.sensitivityBar.getValue(), 38.0) << c.what;
        EXPECT_EQ (preference (fixture, GlobalParamList::sliderMode), 1) << c.what;
        EXPECT_TRUE (overlay.linearButton.getToggleState()) << c.what;
        EXPECT_FALSE (overlay.velocityButton.getToggleState()) << c.what;
        EXPECT_EQ (preference (fixture, GlobalParamList::checkForUpdate), 1) << c.what;
        EXPECT_TRUE (overlay.dailyCheckButton.getToggleState()) << c.what;

        ASSERT_TRUE (framesUntil ([&] { return editor.getUiScale() == 1.25f; })) << c.what;
        EXPECT_TRUE (overlay.scale125Button.getToggleState()) << c.what;
        EXPECT_FALSE (overlay.scale100Button.getToggleState()) << c.what;
        EXPECT_EQ (editor.getFramesPerSecond(), 50) << c.what;
        EXPECT_EQ (overlay.getFrameRate(), 50) << c.what;
        EXPECT_TRUE (overlay.invertButton.getToggleState()) << c.what;
        EXPECT_FALSE (overlay.mousePicture.getToggleState()) << c.what;
        EXPECT_TRUE (overlay.oldStepModeButton.getToggleState()) << c.what;
        EXPECT_TRUE (overlay.legacyIdButton.getToggleState()) << c.what;
        // Showing new values on the other pages must not change the tab the user is on.
        EXPECT_EQ (overlay.getSelectedTab(), (int) SettingsOverlay::slidersTab) << c.what;
    }
}

// A frame that shows what is in force between a click and the action it sends to the editor
// leaves the click standing: only what changed elsewhere is shown again.
TEST (SettingsDispatch, AChangeElsewhereLeavesAClickWhoseActionIsOnItsWay)
{
    EditorFixture fixture;
    auto& overlay = openSettings (fixture);
    auto& editor = fixture.editor();
    // Empties the queue of what opening the overlay left, so the action sent below is the one
    // under test.
    kzvtest::pumpUntilQuiet();

    // The synchronous notification runs the button's handler at once, unlike triggerClick(). The
    // handler's action message is still queued, which gives the state between click and effect.
    overlay.linearButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (preference (fixture, GlobalParamList::sliderMode), 0) << "the action is on its way";

    fixture.setSetting ("ui_scale", "scale", "1.5");
    // tick() is called directly and handles no messages, so this frame runs ahead of the queued
    // action. The scale button proves that the frame did refresh the controls.
    editor.tick();
    EXPECT_TRUE (overlay.scale150Button.getToggleState());
    EXPECT_TRUE (overlay.linearButton.getToggleState());

    // Handling messages now delivers the action, and the preference catches up with the button.
    EXPECT_TRUE (kzvtest::pumpUntil ([&] { return preference (fixture, GlobalParamList::sliderMode) == 1; }, 5000));
    EXPECT_TRUE (overlay.linearButton.getToggleState());
    EXPECT_FALSE (overlay.velocityButton.getToggleState());
}

TEST (SettingsDispatch, SettingsActionsDoNothingWhileAnotherOverlayIsShown)
{
    EditorFixture fixture;
    auto& editor = fixture.open();
    editor.handleMenuResult (EditorMenuId::renameInstance);
    ASSERT_EQ (dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay()), nullptr);

    // The callback is called directly and not through the message queue, so the results can be
    // checked right after the loop.
    for (const auto* message : { "changeSettings_scale", "changeSettings_framerate", "changeSettings_sliderMode",
                                 "changeSettings_sliderIncrementMode", "changeSettings_checkForUpdate" })
        editor.actionListenerCallback (message);

    // The scale and the rate are those the editor starts with.
    EXPECT_EQ (editor.getUiScale(), 1.0f);
    EXPECT_EQ (editor.getFramesPerSecond(), 25);
    EXPECT_EQ (fixture.setting ("sliderIncrement", "mode"), "");
}
} // namespace
