#include "gui/shell/settings/LocalDataJob.h"
#include "gui/shell/settings/FolderJobTurn.h"
#include "gui/shell/settings/LocalData.h"
#include "platform/DataFolder.h"
#include "platform/FileLock.h"
#include "tests/gui/shell/settings/LocalDataTestSupport.h"
#include "tests/gui/shell/settings/SettingsTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// An export or import of the local data belongs to the plug-in instance, not to the editor that
// started it: hiding, closing or deleting the editor is no answer to it. It runs to its end and
// its report is shown by the editor that can be seen then, this one or the next of the instance;
// no host thread (closing a dialog, deleting an editor or a processor) waits for its thread, and
// only the instance's end stops it.
namespace
{
using localDataTest::contentOf;
using shellTest::dataFolder;
using shellTest::EditorFixture;
using shellTest::TestEditor;

const LocalDataJob::Report exported { "Local data export complete", "The local data package has been exported." };

// A job's work that holds until the test lets it go, and tells what it saw. Should a deletion
// wait for the job's thread, a watchdog lets it go after a long while, so that the test ends
// and fails rather than hangs.
class HeldWork
{
public:
    HeldWork()
        : watchdog ([this] {
              if (! watchdogDone.wait (30000))
              {
                  releasedByWatchdog = true;
                  letGo();
              }
          })
    {
    }

    ~HeldWork()
    {
        letGo();
        watchdogDone.signal();
        watchdog.join();

        // A job's thread that runs the work reads the members: it has returned before they go.
        if (started)
            returnedEvent.wait (-1);
    }

    LocalDataJob::Work work (LocalDataJob::Report report = exported)
    {
        return [this, report] (const TaskControl& control) {
            started = true;
            control.report (0.5);
            go.wait (-1);
            toldToStop = control.stopped();
            returned = true;
            returnedEvent.signal();
            return report;
        };
    }

    void letGo() { go.signal(); }

    // Whether anything waited for the work while the test did not let it go.
    bool wasWaitedFor() const { return releasedByWatchdog.load(); }

    std::atomic<bool> started { false };
    std::atomic<bool> returned { false };
    std::atomic<bool> toldToStop { false };
    juce::WaitableEvent returnedEvent { true };

private:
    juce::WaitableEvent go { true }, watchdogDone { true };
    std::atomic<bool> releasedByWatchdog { false };
    std::thread watchdog;
};

// The threads of the process with the name.
int threadsNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}

// The fixture's editor opened, shown on the desktop, with its settings open.
TestEditor& openShownWithSettings (EditorFixture& fixture)
{
    auto& editor = fixture.open();
    editor.addToDesktop (0);
    editor.setVisible (true);
    editor.tick();
    editor.openSettingsDialog();
    return editor;
}

kzvtest::FakeMessageBoxes& boxesOf (EditorFixture& fixture)
{
    return *fixture.fakes().messageBoxes;
}

juce::String lastBoxTitle (EditorFixture& fixture)
{
    const auto& shown = boxesOf (fixture).shown;
    return shown.empty() ? juce::String() : shown.back().box.title;
}

// Lets the job's end reach the message thread: the work has returned (its own signal), then its
// listeners are told.
void letTheEndArrive (LocalDataJob& job)
{
    ASSERT_TRUE (job.waitForWorkToEnd (60000));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! job.isRunning(); }));
}

SettingsOverlay* settingsOf (TestEditor& editor)
{
    return dynamic_cast<SettingsOverlay*> (editor.getDialogOverlay());
}

struct LeavingCase
{
    const char* what;
    std::function<void (EditorFixture&)> leave;
    bool editorStays;
    bool editorSeen; // after leaving
};

const LeavingCase leavingCases[] = {
    { "the settings dialog closed", [] (EditorFixture& f) { f.editor().getDialog()->closeButtonPressed(); }, true,
      true },
    { "the settings dialog closed and the editor hidden",
      [] (EditorFixture& f) {
          f.editor().getDialog()->closeButtonPressed();
          f.editor().setVisible (false);
          f.editor().tick();
      },
      true, false },
    { "the editor deleted", [] (EditorFixture& f) { f.close(); }, false, false },
};

TEST (LocalDataJob, RunsToItsEndWhateverBecomesOfTheEditorAndAnEditorThatCanBeSeenShowsTheReport)
{
    for (const auto& c : leavingCases)
    {
        EditorFixture fixture;
        auto& editor = openShownWithSettings (fixture);

        HeldWork held;
        auto& job = LocalDataJob::of (fixture.processor());
        ASSERT_TRUE (job.start (LocalDataJob::Kind::exporting, held.work()));
        EXPECT_FALSE (settingsOf (editor)->exportButton.isVisible()) << c.what << ": the bar in its place";
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return settingsOf (editor)->getLocalDataProgress() == 0.5; }));
        EXPECT_FALSE (job.start (LocalDataJob::Kind::importing, held.work())) << c.what << ": one at a time";

        c.leave (fixture);
        EXPECT_FALSE (held.wasWaitedFor()) << c.what;
        EXPECT_FALSE (held.returned) << c.what;
        EXPECT_TRUE (job.isRunning()) << c.what;

        held.letGo();
        letTheEndArrive (job);
        EXPECT_FALSE (held.toldToStop) << c.what;

        if (c.editorStays)
            fixture.editor().tick();

        // The editor that can be seen shows it, once: this one, shown again if need be, or the
        // next.
        EXPECT_EQ (boxesOf (fixture).shown.size(), c.editorSeen ? 1u : 0u) << c.what;
        auto& shownEditor = c.editorStays ? fixture.editor() : fixture.open();
        shownEditor.setVisible (true);
        shownEditor.tick();
        shownEditor.tick();
        ASSERT_EQ (boxesOf (fixture).shown.size(), 1u) << c.what;
        EXPECT_EQ (lastBoxTitle (fixture), "Local data export complete") << c.what;
        EXPECT_EQ (boxesOf (fixture).shown.back().box.associatedComponent, &shownEditor) << c.what;
        EXPECT_FALSE (boxesOf (fixture).withdrawn) << c.what;
        EXPECT_FALSE (job.hasReport()) << c.what;
        shownEditor.removeFromDesktop();
    }
}

// The job that ends while the settings are open shows its report over them, once they can be
// seen: an editor hidden meanwhile shows it when it shows again, or, deleted before, leaves it to
// the next editor of the instance.
TEST (LocalDataJob, EndingUnderOpenSettingsTheReportIsShownOverThemWhenTheyCanBeSeen)
{
    for (const bool deletedWhileHidden : { false, true })
    {
        SCOPED_TRACE (deletedWhileHidden ? "deleted while hidden" : "shown again");
        EditorFixture fixture;
        auto& editor = openShownWithSettings (fixture);
        auto* settings = settingsOf (editor);

        HeldWork held;
        auto& job = LocalDataJob::of (fixture.processor());
        ASSERT_TRUE (job.start (LocalDataJob::Kind::importing, held.work ({ "Opening file failed", "Failed." })));
        EXPECT_FALSE (settings->importButton.isVisible());
        EXPECT_TRUE (settings->exportButton.isVisible());
        EXPECT_FALSE (settings->exportButton.isEnabled());

        editor.setVisible (false);
        editor.tick();
        EXPECT_TRUE (boxesOf (fixture).withdrawn);

        held.letGo();
        letTheEndArrive (job);
        editor.tick();
        EXPECT_TRUE (boxesOf (fixture).shown.empty()) << "nothing while nothing can be seen";
        EXPECT_TRUE (settings->importButton.isVisible());
        EXPECT_TRUE (settings->exportButton.isEnabled());

        if (deletedWhileHidden)
        {
            editor.removeFromDesktop();
            fixture.close();
            fixture.open().tick();
            ASSERT_EQ (boxesOf (fixture).shown.size(), 1u);
            EXPECT_EQ (boxesOf (fixture).shown[0].box.associatedComponent, &fixture.editor());
            continue;
        }

        editor.setVisible (true);
        editor.tick();
        EXPECT_FALSE (boxesOf (fixture).withdrawn);
        ASSERT_EQ (boxesOf (fixture).shown.size(), 1u);
        EXPECT_EQ (lastBoxTitle (fixture), "Opening file failed");
        EXPECT_EQ (boxesOf (fixture).shown[0].box.associatedComponent, settings);
        editor.removeFromDesktop();
    }
}

// A settings overlay opened while a job runs, in the same editor or the next, shows it.
TEST (LocalDataJob, SettingsOpenedWhileAJobRunsShowItsBar)
{
    EditorFixture fixture;
    HeldWork held;
    auto& job = LocalDataJob::of (fixture.processor());
    ASSERT_TRUE (job.start (LocalDataJob::Kind::importing, held.work()));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return held.started && job.getProgress() == 0.5; }));

    auto& editor = fixture.open();
    editor.openSettingsDialog();
    auto* settings = settingsOf (editor);
    EXPECT_TRUE (settings->isLocalDataBusy());
    EXPECT_FALSE (settings->importButton.isVisible());
    EXPECT_EQ (settings->getLocalDataProgress(), 0.5);

    // Nothing else starts meanwhile.
    settings->exportLocalData();
    settings->deleteLocalData();
    EXPECT_TRUE (fixture.fakes().fileChoosers->shown.empty());
    EXPECT_TRUE (boxesOf (fixture).shown.empty());

    held.letGo();
    letTheEndArrive (job);
    EXPECT_FALSE (settings->isLocalDataBusy());
    EXPECT_TRUE (settings->importButton.isVisible());
    EXPECT_EQ (lastBoxTitle (fixture), "Local data export complete");
}

// Deleting the processor, as a host does on its own thread, tells the job to stop and waits for
// nothing; the thread ends on its own.
TEST (LocalDataJob, TheInstancesEndStopsItsJobWithoutWaitingForIt)
{
    HeldWork held;

    {
        EditorFixture fixture;
        fixture.open().openSettingsDialog();
        ASSERT_TRUE (LocalDataJob::of (fixture.processor()).start (LocalDataJob::Kind::importing, held.work()));
    }

    EXPECT_FALSE (held.wasWaitedFor());
    EXPECT_FALSE (held.returned);

    held.letGo();
    ASSERT_TRUE (held.returnedEvent.wait (60000));
    EXPECT_TRUE (held.toldToStop);
    EXPECT_TRUE (shellTest::waitWithoutPumping ([] { return threadsNamed ("local data") == 0; }))
        << "the job's thread ended";
}

// The job's end reaches the editor's next frame, also when the signal of the job's thread has not
// been handled yet (the host's loop runs the editor's frames whenever it runs that signal): its
// settings take the buttons back and the report is shown, once.
TEST (LocalDataJob, AnEndItsSignalHasNotBroughtYetIsReportedByTheEditorsNextFrame)
{
    EditorFixture fixture;
    auto& editor = openShownWithSettings (fixture);
    auto* settings = settingsOf (editor);

    HeldWork held;
    auto& job = LocalDataJob::of (fixture.processor());
    ASSERT_TRUE (job.start (LocalDataJob::Kind::importing, held.work ({ "Opening file failed", "Failed." })));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return settings->getLocalDataProgress() == 0.5; }));

    // No message is handled from here on but the frame's.
    held.letGo();
    ASSERT_TRUE (job.waitForWorkToEnd (60000));
    editor.tick();
    EXPECT_FALSE (job.isRunning());
    EXPECT_TRUE (settings->importButton.isVisible()) << "the bar gone";
    ASSERT_EQ (boxesOf (fixture).shown.size(), 1u);
    EXPECT_EQ (lastBoxTitle (fixture), "Opening file failed");
    EXPECT_EQ (boxesOf (fixture).shown[0].box.associatedComponent, settings);

    // The signal that comes afterwards tells nothing more.
    kzvtest::pumpUntilQuiet();
    editor.tick();
    EXPECT_EQ (boxesOf (fixture).shown.size(), 1u);
    editor.removeFromDesktop();
}

//==============================================================================
namespace
{
// A package of a data folder other than the test's, beside the data folder.
juce::File makePackage()
{
    for (const auto* sibling : { "Kestrune.old", "Kestrune.old.temp", "Kestrune.temp", "work" })
        dataFolder().getSiblingFile (sibling).deleteRecursively();

    const auto source = dataFolder().getSiblingFile ("work").getChildFile ("Kestrune");
    source.getChildFile ("presets").createDirectory();
    source.getChildFile ("global.conf").replaceWithText ("<Kestrune/>");
    source.getChildFile ("presets/imported.xml").replaceWithText ("<presets/>");
    const auto package = source.getSiblingFile ("package.zip");
    const auto packed = localData::exportPackage (source, package);
    EXPECT_TRUE (packed.wasOk()) << packed.getErrorMessage();
    return package;
}

// The turn of the data folder's exports and imports, held by another job (of another instance
// or process) until the test lets it go.
class OtherJob
{
public:
    OtherJob()
        : thread ([this] {
              const platform::FileLock turn (FolderJobTurn::lockFileOf (dataFolder()), 0);
              holding = turn.isLocked();
              started.signal();
              done.wait (60000);
          })
    {
        started.wait (60000);
    }

    ~OtherJob() { end(); }

    bool isHolding() const { return holding.load(); }

    void end()
    {
        done.signal();

        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> holding { false };
    juce::WaitableEvent started { true }, done { true };
    std::thread thread;
};
} // namespace

// An import started while another export or import of the data folder works waits for it,
// touching nothing, while its bar says so; it goes on once the other has ended.
TEST (LocalDataJob, AnImportWaitsForAnotherJobOfTheFolderAndSaysSoOnItsBar)
{
    const auto package = makePackage();
    ASSERT_TRUE (package.existsAsFile());
    const auto source = package.getSiblingFile ("Kestrune");
    EditorFixture fixture;
    OtherJob other;
    ASSERT_TRUE (other.isHolding());

    auto& editor = fixture.open();
    editor.openSettingsDialog();
    auto* settings = settingsOf (editor);
    EXPECT_TRUE (settings->getLocalDataBarText().isEmpty());
    settings->importLocalData();
    ASSERT_TRUE (fixture.fakes().fileChoosers->choose (package));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return settings->getLocalDataBarText().isNotEmpty(); }, 60000));

    EXPECT_EQ (settings->getLocalDataBarText(), SettingsOverlay::localDataWaitingText);
    EXPECT_TRUE (LocalDataJob::of (fixture.processor()).isWaiting());
    EXPECT_FALSE (settings->importButton.isVisible()) << "the bar in its place";
    EXPECT_FALSE (dataFolder().getChildFile ("presets/imported.xml").exists()) << "nothing of the package";
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());

    // The page as the user sees it meanwhile: the bar's text where the import button was.
    settings->selectTab (SettingsOverlay::localDataTab);

    for (const float scale : kzvtest::interfaceScales)
    {
        settings->setScale (scale);
        kzvtest::writeSnapshot (kzvtest::snapshotOf (*settings), "settings_overlay_local_data_waiting", scale);
    }

    settings->setScale (1.0f);
    other.end();
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return ! settings->isLocalDataBusy(); }, 60000));
    EXPECT_EQ (lastBoxTitle (fixture), "Local data import complete");
    EXPECT_EQ (contentOf (dataFolder()), contentOf (source));
    EXPECT_TRUE (settings->getLocalDataBarText().isEmpty());
}

// An instance that goes while its job waits for its turn stops the job there: the folder stays as
// it was, and the job's thread ends while the other job still works.
TEST (LocalDataJob, AJobThatWaitsForItsTurnStopsThereWhenItsInstanceGoes)
{
    const auto package = makePackage();
    ASSERT_TRUE (package.existsAsFile());
    OtherJob other;
    ASSERT_TRUE (other.isHolding());

    {
        EditorFixture fixture;
        auto& editor = fixture.open();
        editor.openSettingsDialog();
        settingsOf (editor)->importLocalData();
        ASSERT_TRUE (fixture.fakes().fileChoosers->choose (package));
        auto& job = LocalDataJob::of (fixture.processor());
        ASSERT_TRUE (kzvtest::pumpUntil ([&] { return job.isWaiting(); }, 60000));
        EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
    }

    EXPECT_TRUE (shellTest::waitWithoutPumping ([] { return threadsNamed ("local data") == 0; }, 60000))
        << "the job's thread ended";
    EXPECT_TRUE (other.isHolding());
    EXPECT_FALSE (dataFolder().getSiblingFile ("Kestrune.temp").exists());
    EXPECT_FALSE (dataFolder().getChildFile ("presets/imported.xml").exists()) << "nothing of the package";
}

//==============================================================================
// The import as the user starts it: it waits for the data folder's lock, which another writer
// holds, while its editor goes; it then completes, and the next editor reports it.
TEST (LocalDataJob, AnImportWhoseEditorWentCompletesAndTheNextEditorReportsIt)
{
    const auto package = makePackage();
    ASSERT_TRUE (package.existsAsFile());
    const auto source = package.getSiblingFile ("Kestrune");
    EditorFixture fixture;

    auto holder = std::make_unique<platform::FileLock> (platform::lockFileOf (dataFolder()), 0);
    ASSERT_TRUE (holder->isLocked());

    auto& editor = fixture.open();
    editor.openSettingsDialog();
    settingsOf (editor)->importLocalData();
    ASSERT_TRUE (fixture.fakes().fileChoosers->choose (package));
    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return settingsOf (editor)->getLocalDataProgress() >= 0.95; }, 60000))
        << "unpacked and backed up, it waits for the lock";

    fixture.close();
    holder.reset();

    ASSERT_TRUE (kzvtest::pumpUntil ([&] { return contentOf (dataFolder()) == contentOf (source); }, 60000));
    auto& next = fixture.open();
    ASSERT_TRUE (kzvtest::pumpUntil (
        [&] {
            next.tick();
            return lastBoxTitle (fixture).isNotEmpty();
        },
        60000));
    EXPECT_EQ (lastBoxTitle (fixture), "Local data import complete");
}
} // namespace
