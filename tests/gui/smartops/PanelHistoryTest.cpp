/*
 * Tests how the panel remembers, reloads and caches reference files. Paths go in through
 * addToReferenceHistory, loadReference or a menu choice, and the results are read back from the
 * stored setting, the button text, the controller and the recorded message boxes. Loading an audio
 * file either takes a newer companion file at once or starts an analysis in the controller, which
 * completes only while a panel's updateStatus is being called.
 */
#include "tests/gui/smartops/PanelTestSupport.h"

using namespace panelTest;

namespace
{
// Reads the stored setting rather than asking the panel, so the tests see what would persist. An
// empty value gives an empty array, while two adjacent bars give an empty entry, so leftovers of
// damaged settings stay visible.
juce::StringArray historyOf (PanelFixture& f)
{
    juce::String value;
    f.state().getSetting ("reference_history", "files", value);
    juce::StringArray entries;
    entries.addTokens (value, "|", "");
    return entries;
}

// A sound reference file (pink noise) at the path.
void writeReferenceFile (PanelFixture& f, const juce::File& file)
{
    f.controller().usePinkNoiseReference();
    ASSERT_TRUE (f.controller().saveReferenceFile (file));
    f.controller().clearReference();
}

// Without this preference switched on, a missing companion file would prove nothing about why it
// was not written.
void setCachePreference (PanelFixture& f, bool on)
{
    auto& preference = f.processor->getPreferences().getParameter (GlobalParamList::cacheAnalysedAudioFiles);
    preference.setNormalisedValue (preference.convertToNormalised (on ? 1.0 : 0.0), true, ParameterChange::allPending);
}

// Frames of the editor until the controller's file analysis has been finished by the panel.
bool finishAnalysis (PanelFixture& f)
{
    return kzvtest::pumpUntil (
        [&] {
            // The update comes before the check, so the panel has had its turn to take over a
            // finished analysis when the progress is read; -1 means none is pending.
            f.panel->updateStatus();
            return f.controller().getFileAnalysisProgress() == -1;
        },
        20000);
}
} // namespace

TEST (PanelHistoryTest, KeepsTheNewestSixteenAndMovesARepeatToTheFront)
{
    PanelFixture f;
    TemporaryFolder folder;
    juce::StringArray paths;

    for (int i = 0; i < 17; ++i)
    {
        const auto file = folder.file ("ref" + juce::String (i) + ".veskzqref");
        // The files must exist, since the history drops paths that are no files, but their content
        // is not a valid reference: adding an entry does not load it.
        ASSERT_TRUE (file.replaceWithText ("x"));
        paths.add (file.getFullPathName());
        f.panel->addToReferenceHistory (file.getFullPathName());
    }

    auto history = historyOf (f);
    // Seventeen were added, ref0 to ref16, so only ref0 has fallen out and ref1 is now the oldest.
    ASSERT_EQ (history.size(), 16);
    EXPECT_EQ (history[0], paths[16]);
    EXPECT_EQ (history[15], paths[1]);
    EXPECT_FALSE (history.contains (paths[0]));

    f.panel->addToReferenceHistory (paths[5]);
    history = historyOf (f);
    ASSERT_EQ (history.size(), 16);
    EXPECT_EQ (history[0], paths[5]);
    EXPECT_EQ (history.indexOf (paths[5]), 0);
    // Searching from index 1 shows that the old position was removed, not just that a second copy
    // was put in front. The order is now ref5, ref16, and so on down to ref1.
    EXPECT_EQ (history.indexOf (paths[5], false, 1), -1);
    EXPECT_EQ (history[1], paths[16]);

    // The menu shows them by name, newest first.
    const auto items = itemsOf (f.panel->buildReferenceMenu());
    ASSERT_NE (findItem (items, SmartActionComponent::firstHistoryEntry), nullptr);
    EXPECT_EQ (findItem (items, SmartActionComponent::firstHistoryEntry)->text, "ref5");
    EXPECT_EQ (findItem (items, SmartActionComponent::firstHistoryEntry + 15)->text, "ref1");
}

TEST (PanelHistoryTest, DropsEntriesThatAreNoFiles)
{
    PanelFixture f;
    TemporaryFolder folder;
    const auto file = folder.file ("kept.veskzqref");
    ASSERT_TRUE (file.replaceWithText ("x"));

    // Damaged settings: a relative path, a folder, a missing file, an empty entry.
    f.state().setSetting ("reference_history", "files",
                          "relative/x.veskzqref|" + folder.folder.getFullPathName() + "|"
                              + folder.file ("gone.wav").getFullPathName() + "||" + file.getFullPathName());
    // An empty path adds nothing itself, yet the call still cleans the stored list: of the five
    // entries only the last is an existing file.
    f.panel->addToReferenceHistory ({});

    EXPECT_EQ (historyOf (f), juce::StringArray (file.getFullPathName()));
}

TEST (PanelHistoryTest, AChosenEntryWhoseFileIsGoneLeaves)
{
    PanelFixture f;
    TemporaryFolder folder;
    const auto kept = folder.file ("kept.veskzqref");
    const auto gone = folder.file ("gone.veskzqref");
    writeReferenceFile (f, kept);
    writeReferenceFile (f, gone);
    f.panel->addToReferenceHistory (kept.getFullPathName());
    f.panel->addToReferenceHistory (gone.getFullPathName());
    ASSERT_EQ (historyOf (f).size(), 2);

    // The menu is built while both files exist, so the choice below refers to an entry that went
    // missing after it was offered. The file added last, gone, is the first entry.
    f.panel->buildReferenceMenu();
    ASSERT_TRUE (gone.deleteFile());
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstHistoryEntry, f.panel.get());

    // A failed choice removes its entry and shows one message. That moves kept to the first
    // position, so the same menu id loads it next.
    EXPECT_EQ (historyOf (f), juce::StringArray (kept.getFullPathName()));
    EXPECT_EQ (f.fakes.messageBoxes->shown.size(), 1u);
    EXPECT_FALSE (f.controller().hasReference());

    // The remaining entry loads.
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstHistoryEntry, f.panel.get());
    EXPECT_TRUE (f.controller().hasReference());
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "kept");
}

TEST (PanelHistoryTest, ANewerCompanionLoadsAtOnceAndATouchedFileIsAnalysedAgain)
{
    PanelFixture f;
    TemporaryFolder folder;
    const auto audio = folder.file ("song.wav");
    ASSERT_TRUE (writeNoiseFile (audio));
    const auto companion = folder.file ("song.veskzqref");
    writeReferenceFile (f, companion);

    const auto now = juce::Time::getCurrentTime();
    // Explicit times ten seconds apart keep the comparison independent of how fast the files were
    // written and how finely the file system stores times.
    ASSERT_TRUE (audio.setLastModificationTime (now - juce::RelativeTime::seconds (10)));
    ASSERT_TRUE (companion.setLastModificationTime (now));

    ASSERT_TRUE (f.panel->loadReference (audio.getFullPathName()));
    // No analysis was started: the curve came from the companion. The history still records the
    // audio file the user chose.
    EXPECT_EQ (f.controller().getFileAnalysisProgress(), -1);
    EXPECT_TRUE (f.controller().hasReference());
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "song");
    EXPECT_EQ (historyOf (f), juce::StringArray (audio.getFullPathName()));

    // Touched after its companion was written: analysed again.
    f.controller().clearReference();
    // Now the audio is ten seconds newer than its companion, so the companion no longer counts as
    // current and the progress leaves -1.
    ASSERT_TRUE (audio.setLastModificationTime (now + juce::RelativeTime::seconds (10)));
    ASSERT_TRUE (f.panel->loadReference (audio.getFullPathName()));
    EXPECT_NE (f.controller().getFileAnalysisProgress(), -1);
    ASSERT_TRUE (finishAnalysis (f));
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "song");
}

TEST (PanelHistoryTest, TheExtensionInOtherLettersIsAudio)
{
    PanelFixture f;
    TemporaryFolder folder;
    const auto upper = folder.file ("shout.VESKZQREF");
    // The content is a valid reference, so only the spelling of the extension can make the load
    // fail. It is compared case-sensitively, the file is treated as audio, and a failed load
    // leaves the history untouched.
    writeReferenceFile (f, upper);

    EXPECT_FALSE (f.panel->loadReference (upper.getFullPathName()));
    EXPECT_FALSE (f.controller().hasReference());
    ASSERT_EQ (f.fakes.messageBoxes->shown.size(), 1u);
    EXPECT_EQ (f.fakes.messageBoxes->shown[0].box.message, "\nshout.VESKZQREF");
    EXPECT_TRUE (historyOf (f).isEmpty());
}

TEST (PanelHistoryTest, AnAnalysisOutlivesItsPanelAndIsCachedBesideTheFile)
{
    PanelFixture f;
    TemporaryFolder folder;
    setCachePreference (f, true);
    // The dot in the folder name catches a companion path cut at the wrong dot, which would end up
    // as my.veskzqref beside the folder instead of track.veskzqref inside it.
    const auto dotted = folder.file ("my.music");
    ASSERT_TRUE (dotted.createDirectory());
    const auto audio = dotted.getChildFile ("track.wav");
    ASSERT_TRUE (writeNoiseFile (audio, 2.0));

    ASSERT_TRUE (f.panel->loadReference (audio.getFullPathName()));
    // The analysis must still be pending here, otherwise replacing the panel would not test the
    // handover to the new one.
    ASSERT_NE (f.controller().getFileAnalysisProgress(), -1);

    // The editor closes while the file is analysed; a later one finishes it.
    f.makePanel();
    ASSERT_TRUE (finishAnalysis (f));

    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "track");
    EXPECT_EQ (f.controller().panelSettings["reference_name"], "track");
    const auto companion = dotted.getChildFile ("track.veskzqref");
    EXPECT_TRUE (companion.existsAsFile());
    EXPECT_FALSE (folder.file ("my.veskzqref").exists());
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (".veskzqref").exists());
    // With caching on, the history names the companion just written rather than the audio file.
    EXPECT_EQ (historyOf (f), juce::StringArray (companion.getFullPathName()));

    // The cached curve is the analysed one.
    double analysed[analysisBandCount];
    // The analysed levels must be copied before the reference is cleared, as loading the companion
    // then replaces them in the controller.
    f.controller().getReferenceLevels (analysed);
    f.controller().clearReference();
    ASSERT_TRUE (f.controller().loadReferenceFile (companion, nullptr));
    double cached[analysisBandCount];
    f.controller().getReferenceLevels (cached);

    for (int i = 0; i < analysisBandCount; ++i)
        EXPECT_NEAR (cached[i], analysed[i], 1e-4) << i; // the file keeps six digits
}

TEST (PanelHistoryTest, AStoppedAnalysisIsNotCached)
{
    PanelFixture f;
    TemporaryFolder folder;
    setCachePreference (f, true);
    const auto audio = folder.file ("long.wav");
    // A much longer file than in the test above, so that the analysis is still running when the
    // button is pressed.
    ASSERT_TRUE (writeNoiseFile (audio, 30.0));

    ASSERT_TRUE (f.panel->loadReference (audio.getFullPathName()));
    f.panel->buttonClicked (&f.panel->getLearnButton()); // STOP
    ASSERT_TRUE (finishAnalysis (f));

    // Stopping still leaves the panel showing the file's name, but a curve from part of the file
    // must not be stored as if it described the whole.
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "long");
    EXPECT_FALSE (folder.file ("long.veskzqref").exists());
}

TEST (PanelHistoryTest, TheCompanionLiesBesideItsAudioFile)
{
    // Only the last extension of the file name is replaced: a.b.c.flac keeps a.b.c. A name without
    // one gets the extension appended, and dots in folder names do not count. The paths need not
    // exist, as only names are computed.
    const struct
    {
        const char* audio;
        const char* companion;
    } cases[] = {
        { "/data/my.music/track", "/data/my.music/track.veskzqref" },
        { "/data/my.music/track.wav", "/data/my.music/track.veskzqref" },
        { "/data/a.b.c.flac", "/data/a.b.c.veskzqref" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SmartActionComponent::companionFileOf (juce::File (c.audio), "*.veskzqref").getFullPathName(),
                   c.companion)
            << c.audio;
}
