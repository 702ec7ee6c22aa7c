/*
 * Checks how settings travel between an XML file, the document a ProcessSettings holds in memory
 * and the controllers that share it. A read loads the document if none is held and then answers
 * from memory. A write that changes something first reloads a document the file has moved past,
 * then applies the change and stores the result. Successful loads and writes raise the change
 * counter, so the tests combine that count with the file's stamp and text to tell which steps ran.
 * The later tests cover damaged files, failed writes and ruler settings, including ruler requests
 * made from another thread while the settings locks are held.
 */
#include "params/settings/ProcessSettings.h"
#include "params/settings/DamagedFileNotices.h"
#include "platform/FileStamp.h"

#include "tests/params/StateTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace presetTest;
using namespace stateTest;

namespace
{
// One settings file shared by two processes; each process has its own ProcessSettings and
// here one instance (controller) in it.
class ProcessSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        freshMakerFolder();
        // Making a controller loads nothing, so a test can still put its own file in place, or
        // delete the folder, before the first read or write.
        first = makeController (clock, firstProcess);
        second = makeController (clock, secondProcess);
    }

    // Members are destroyed in reverse order, so both controllers go before the ProcessSettings
    // and the clock they were made with. Keep the controllers last.
    ManualClock clock;
    ProcessSettings firstProcess;
    ProcessSettings secondProcess;
    std::unique_ptr<StateController> first;
    std::unique_ptr<StateController> second;
};

// Gives the file a write time in one fixed second, the given number of microseconds into it.
void pinWriteTimeToOneSecond (const juce::File& file, int microseconds)
{
    // Microseconds become nanoseconds here: 3 gives 3000 ns within the fixed second. The argument
    // has to stay below 1000000, or the nanosecond field leaves the range that utimensat accepts.
    const timespec time { 1700000000, static_cast<long> (microseconds) * 1000 };
    const timespec times[2] = { time, time };
    // ASSERT_EQ returns from the enclosing function and so needs one that returns void. A failure
    // here ends this helper only; the calling test is marked as failed but runs on.
    ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

// Reads through the controller, so the answer comes from the document its process holds, which can
// be older than the file. The tests use settingInFile where the file itself matters.
juce::String readSetting (StateController& controller, const juce::String& section, const juce::String& key)
{
    // A failed read leaves the output alone, so this text survives as the sign of a missing
    // setting and keeps it apart from one stored as empty. The result of getSetting is therefore
    // not needed.
    juce::String value = "<missing>";
    controller.getSetting (section, key, value);
    return value;
}
} // namespace

// Works on a parsed tree alone, with no file or process. The root starts with three children:
// "presets" at 0, "UI_Scale" at 1 and "ui_scale" at 2. Both section spellings match a search for
// "ui_scale", so the first in document order decides: 1.25 is read, not 9.
TEST (SettingsXml, SectionsMatchInAnyCaseAndKeysExactly)
{
    auto root =
        juce::parseXML (R"(<Kestrune><presets/><UI_Scale scale="1.25" Other="x"/><ui_scale scale="9"/></Kestrune>)");
    juce::String value = "unchanged";

    EXPECT_TRUE (readSettingFromXml (*root, "ui_scale", "scale", value));
    EXPECT_EQ (value, "1.25") << "the first section element of that name";
    EXPECT_FALSE (readSettingFromXml (*root, "ui_scale", "SCALE", value));
    EXPECT_FALSE (readSettingFromXml (*root, "refreshRate", "fps", value));
    EXPECT_EQ (value, "1.25") << "a failed read leaves the output alone";

    // The write has to find the same element as the read did, though spelled differently again.
    // Otherwise a value could be stored in one section and looked up in another.
    EXPECT_TRUE (writeSettingToXml (*root, "UI_SCALE", "scale", "1.5"));
    EXPECT_TRUE (writeSettingToXml (*root, "refreshRate", "fps", "25"));

    const auto* section = root->getChildElement (1);
    EXPECT_EQ (section->getAttributeName (0), "scale") << "an existing attribute keeps its place";
    EXPECT_EQ (section->getStringAttribute ("scale"), "1.5");
    EXPECT_EQ (root->getChildElement (3)->getTagName(), "refreshRate") << "a new section goes last";

    // Neither text can be an XML name, one for its space and the other for its equals sign and
    // quotes. Besides returning false, the refused writes must leave nothing behind: still four
    // children, and one attribute in "refreshRate".
    EXPECT_FALSE (writeSettingToXml (*root, "two words", "fps", "1"));
    EXPECT_FALSE (writeSettingToXml (*root, "refreshRate", "a=\"b\"", "1"));
    EXPECT_EQ (root->getNumChildElements(), 4);
    EXPECT_EQ (root->getChildElement (3)->getNumAttributes(), 1);
}

TEST_F (ProcessSettingsTest, TheDocumentIsLoadedWhenFirstNeeded)
{
    // Removes the folder that SetUp prepared, so that its return can only come from the load
    // below. The counter still being 0 shows that making the controllers has loaded nothing.
    platform::makerDataFolder().deleteRecursively();
    ASSERT_EQ (firstProcess.getChangeCounter(), 0);

    EXPECT_EQ (readSetting (*first, "rendering", "always_highest_quality"), "<missing>");
    EXPECT_TRUE (platform::makerDataFolder().isDirectory()) << "the maker folder is made on the first load";
    EXPECT_FALSE (settingsFile().exists()) << "the file only once something is written";
    // Finding no file counts as a successful load of an empty document, hence 1 and not 0.
    EXPECT_EQ (firstProcess.getChangeCounter(), 1);

    EXPECT_TRUE (first->setSetting ("rendering", "always_highest_quality", "no"));
    EXPECT_EQ (settingInFile ("rendering", "always_highest_quality"), "no");
    EXPECT_EQ (readSettingsFile()->getTagName(), "Kestrune");
    EXPECT_EQ (readSetting (*first, "rendering", "always_highest_quality"), "no");
}

// A value equal to the one held ends the call before the file is checked or written, yet still
// returns true: the caller's wish is already met.
TEST_F (ProcessSettingsTest, AnEqualSettingWritesNothing)
{
    ASSERT_TRUE (first->setSetting ("refreshRate", "fps", "25"));
    const auto stamp = platform::readFileStamp (settingsFile());
    const int counter = firstProcess.getChangeCounter();

    // Lets the clock move on, so that a needless rewrite would get a different write time and show
    // up in the stamp comparison.
    std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_TRUE (first->setSetting ("refreshRate", "fps", "25"));

    EXPECT_EQ (platform::readFileStamp (settingsFile()), stamp);
    EXPECT_EQ (firstProcess.getChangeCounter(), counter);

    // Compared exactly. The document last loaded is older than the file, which the write before
    // changed: it is read again first (one count), then written (another).
    EXPECT_TRUE (first->setSetting ("refreshRate", "fps", "25.0"));
    EXPECT_EQ (firstProcess.getChangeCounter(), counter + 2);
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "25.0");
}

// The first process holds a document that lacks the second one's setting and preset. Writing it
// back as it stands would erase both, so the reload has to come before the change is applied.
TEST_F (ProcessSettingsTest, AfterAnotherWriterTheDocumentIsReloadedFirst)
{
    ASSERT_TRUE (first->setSetting ("ui_scale", "scale", "1.25"));
    ASSERT_TRUE (second->setSetting ("refreshRate", "fps", "60"));
    ASSERT_TRUE (second->storeUserPreset (25, "From the other process"));

    const int counter = firstProcess.getChangeCounter();
    ASSERT_TRUE (first->setSetting ("sliderIncrement", "mode", "1"));
    EXPECT_EQ (firstProcess.getChangeCounter(), counter + 2) << "one reload, one write";

    EXPECT_EQ (settingInFile ("ui_scale", "scale"), "1.25");
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "60");
    EXPECT_EQ (settingInFile ("sliderIncrement", "mode"), "1");
    EXPECT_TRUE (fileHoldsUserPreset (1000, "From the other process"));
    EXPECT_EQ (readSetting (*first, "refreshRate", "fps"), "60");
}

TEST_F (ProcessSettingsTest, TwoProcessesWritingDifferentKeysWithinOneSecondKeepThemAll)
{
    // Both have loaded the file before either writes.
    readSetting (*first, "any", "key");
    readSetting (*second, "any", "key");

    // Every write leaves the file with the same whole second, as writes within one second do
    // however long this machine takes for them; only the nanoseconds tell the writes apart.
    int writes = 0;
    // The argument, which is the write itself, is evaluated before the body runs, so the time is
    // pinned after each write. The count goes up by one per call, giving the 14 writes of this
    // test 1000 to 14000 ns, no two alike.
    const auto withinOneSecond = [&writes] (bool written) {
        pinWriteTimeToOneSecond (settingsFile(), ++writes);
        return written;
    };

    for (int round = 0; round < 5; ++round)
    {
        ASSERT_TRUE (withinOneSecond (first->setSetting ("first", "key" + juce::String (round), "a")));
        ASSERT_TRUE (withinOneSecond (second->setSetting ("second", "key" + juce::String (round), "b")));
    }

    // The index passed in is not the number stored: index 25 appears in the file as preset 1000
    // and index 26 as 1001, as the checks at the end expect.
    ASSERT_TRUE (withinOneSecond (first->storeUserPreset (25, "First's")));
    ASSERT_TRUE (withinOneSecond (second->setSetting ("second", "last", "b")));
    ASSERT_TRUE (withinOneSecond (second->storeUserPreset (26, "Second's")));
    ASSERT_TRUE (withinOneSecond (first->setSetting ("first", "last", "a")));

    for (int round = 0; round < 5; ++round)
    {
        EXPECT_EQ (settingInFile ("first", "key" + juce::String (round)), "a") << round;
        EXPECT_EQ (settingInFile ("second", "key" + juce::String (round)), "b") << round;
    }

    EXPECT_EQ (settingInFile ("first", "last"), "a");
    EXPECT_EQ (settingInFile ("second", "last"), "b");
    EXPECT_TRUE (fileHoldsUserPreset (1000, "First's"));
    EXPECT_TRUE (fileHoldsUserPreset (1001, "Second's"));
}

// A read does not look at the file once a document is held, so the first process goes on answering
// 1.0 after the other has stored 1.5. Its next changing write, even of an unrelated key, reloads
// the document and brings in 1.5.
TEST_F (ProcessSettingsTest, ReadingASettingNeverReloadsALoadedDocument)
{
    ASSERT_TRUE (first->setSetting ("ui_scale", "scale", "1.0"));
    ASSERT_TRUE (second->setSetting ("ui_scale", "scale", "1.5"));

    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.0");

    ASSERT_TRUE (first->setSetting ("refreshRate", "fps", "30"));
    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.5");
}

// Releasing drops the held document, so the next read has to load the file and finds the other
// process's 1.5. Without the release it would still answer 1.0.
TEST_F (ProcessSettingsTest, AReleasedDocumentIsLoadedAgainWhenNextNeeded)
{
    ASSERT_TRUE (first->setSetting ("ui_scale", "scale", "1.0"));
    ASSERT_TRUE (second->setSetting ("ui_scale", "scale", "1.5"));

    firstProcess.releaseSettingsDocument();
    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.5");
}

// Each controller keeps its own note of what it has seen: consuming a change in one does not use
// it up for the other, and the one that made the change hears of it too.
TEST_F (ProcessSettingsTest, InstancesOfOneProcessShareTheDocumentAndHearOfItsChanges)
{
    auto sibling = makeController (clock, firstProcess);

    // Clears whatever is already waiting, so that the changes seen below come from the write
    // alone.
    first->consumeSettingsChange();
    sibling->consumeSettingsChange();
    EXPECT_FALSE (sibling->consumeSettingsChange());

    ASSERT_TRUE (first->setSetting ("refreshRate", "fps", "50"));

    EXPECT_TRUE (sibling->consumeSettingsChange());
    EXPECT_FALSE (sibling->consumeSettingsChange());
    EXPECT_TRUE (first->consumeSettingsChange());
    EXPECT_EQ (readSetting (*sibling, "refreshRate", "fps"), "50");
}

// An equal value is compared with the held document and not with the file, so it does not bring a
// deleted file back. The next differing write finds the file gone and starts from an empty
// document, which is why the earlier scale and fps are not restored.
TEST_F (ProcessSettingsTest, ADeletedFileStartsAnEmptyDocument)
{
    ASSERT_TRUE (first->setSetting ("ui_scale", "scale", "1.25"));
    ASSERT_TRUE (first->setSetting ("refreshRate", "fps", "25"));
    ASSERT_TRUE (settingsFile().deleteFile());

    EXPECT_TRUE (first->setSetting ("ui_scale", "scale", "1.25"));
    EXPECT_FALSE (settingsFile().exists()) << "equal to the loaded value: nothing is written";

    EXPECT_TRUE (first->setSetting ("sliderIncrement", "mode", "0"));
    EXPECT_EQ (settingInFile ("sliderIncrement", "mode"), "0");
    EXPECT_EQ (settingInFile ("ui_scale", "scale"), "<missing>");
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "<missing>");
}

namespace
{
// Names the copy that a damaged settings file is moved to: the full file name with ".damaged"
// added, then a suffix such as ".1" when the plain name is already taken.
juce::File damagedCopy (const char* suffix = "")
{
    return settingsFile().getSiblingFile (settingsFile().getFileName() + ".damaged" + suffix);
}

// The whole file as it was before one quote went missing, and the damaged file.
const juce::String intactSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kestrune>\r\n  <presets>\r\n"
    "    <preset _No_=\"1000\" _Name_=\"Mine\" bandGain_1=\"3.0\"/>\r\n"
    "    <preset _No_=\"1001\" _Name_=\"Next\" bandGain_1=\"-2.0\"/>\r\n  </presets>\r\n"
    "  <ui_scale scale=\"1.25\"/>\r\n  <web url=\"x\"/>\r\n</Kestrune>\r\n";
// Only the opening quote of the first preset's name is dropped. The replaced text must match the
// string above exactly, since replace returns its input unchanged when it finds nothing and the
// tests would then run on an intact file.
const juce::String missingQuote = intactSettings.replace ("_Name_=\"Mine\"", "_Name_=Mine\"");
} // namespace

TEST_F (ProcessSettingsTest, ADamagedFileIsNotReadAndSetAsideBeforeTheFirstWrite)
{
    // The notices are shared by the whole program run, so any left by earlier tests are taken out
    // first; the exact count at the end of each round depends on it.
    while (DamagedFileNotices::shared().take().has_value())
    {
    }

    settingsFile().getParentDirectory().createDirectory();

    // Three kinds of content that must be refused: a missing quote, a file cut off inside a tag,
    // and a root holding a processing instruction and loose text.
    for (const auto& damaged :
         { missingQuote, juce::String ("<?xml version=\"1.0\"?>\r\n<Kestrune><presets><preset _No_=\"1000\""),
           juce::String ("<Kestrune a=\"1\"><?x?>b</Kestrune>") })
    {
        freshMakerFolder().createDirectory();
        // A new ProcessSettings for each round, because one that had already loaded a document
        // would keep using it and the refused first read would not be tested.
        ProcessSettings process;
        auto controller = makeController (clock, process);
        ASSERT_TRUE (settingsFile().replaceWithText (damaged));

        EXPECT_EQ (readSetting (*controller, "ui_scale", "scale"), "<missing>") << "refused whole";
        EXPECT_EQ (settingsFile().loadFileAsString(), damaged) << "reading never moves or writes it";
        EXPECT_FALSE (damagedCopy().exists());

        EXPECT_TRUE (controller->setSetting ("refreshRate", "fps", "30"));
        EXPECT_EQ (damagedCopy().loadFileAsString(), damaged) << "kept byte for byte";
        EXPECT_EQ (settingInFile ("refreshRate", "fps"), "30");
        EXPECT_EQ (readSetting (*controller, "refreshRate", "fps"), "30");

        // The next damage goes under the next free name; the first copy stays.
        ASSERT_TRUE (settingsFile().replaceWithText (damaged + "x"));
        EXPECT_TRUE (controller->setSetting ("refreshRate", "fps", "25"));
        EXPECT_EQ (damagedCopy().loadFileAsString(), damaged);
        EXPECT_EQ (damagedCopy (".1").loadFileAsString(), damaged + "x");
        EXPECT_EQ (settingInFile ("refreshRate", "fps"), "25");

        // One notice for each of the two files set aside, and no third for the refused read.
        EXPECT_TRUE (DamagedFileNotices::shared().take().has_value());
        EXPECT_TRUE (DamagedFileNotices::shared().take().has_value());
        EXPECT_FALSE (DamagedFileNotices::shared().take().has_value());
    }
}

// A file read intact, then damaged by one missing quote (JUCE's parser read it as complete and
// the next write dropped a preset's name and values, moved the next preset out of "presets"
// and dropped the section after it): it is refused, kept, and the next write keeps everything
// that was read before.
TEST_F (ProcessSettingsTest, AWriteAfterDamageLosesNothingReadBefore)
{
    // Nothing has been loaded in this test yet, and it is the first load that makes the folder, so
    // it has to be made here before a file can be put into it.
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText (intactSettings));
    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.25");

    ASSERT_TRUE (settingsFile().replaceWithText (missingQuote));
    EXPECT_TRUE (first->setSetting ("refreshRate", "fps", "30"));

    EXPECT_EQ (damagedCopy().loadFileAsString(), missingQuote);

    const auto written = readSettingsFile();
    const auto before = juce::parseXML (intactSettings);
    ASSERT_NE (written, nullptr);
    // Takes out the one setting added since, so that the rest can be compared with the original as
    // a whole. The false below makes the order of attributes count as well.
    written->removeChildElement (written->getChildByName ("refreshRate"), true);
    EXPECT_TRUE (written->isEquivalentTo (before.get(), false)) << written->toString() << "\nshould hold all of\n"
                                                                << intactSettings;
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "30");

    // What this process held before the damage read on.
    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.25");
    EXPECT_EQ (readSetting (*second, "ui_scale", "scale"), "1.25") << "the other process reads the new file";
}

// Storing the ruler defaults when every one is stored already writes nothing, so a damaged
// file is left where it is, not set aside with nothing to take its place; the next write does
// both and keeps what was read before the damage.
TEST_F (ProcessSettingsTest, ADamagedFileIsSetAsideOnlyWhenSomethingTakesItsPlace)
{
    ASSERT_TRUE (first->storeRulerSettings());
    const auto rulers = settingInFile ("snap", "bandGain_1");
    ASSERT_NE (rulers, "<missing>");

    // The "snap" element is never closed, so the file is refused whole. Its differing bandGain_1
    // must not replace the ruler text already held.
    const juce::String damaged = "<Kestrune><snap bandGain_1=\"-3,3\"></Kestrune>";
    ASSERT_TRUE (settingsFile().replaceWithText (damaged));

    EXPECT_TRUE (first->storeRulerSettings());
    EXPECT_EQ (settingsFile().loadFileAsString(), damaged);
    EXPECT_FALSE (damagedCopy().exists());

    EXPECT_TRUE (first->setSetting ("refreshRate", "fps", "30"));
    EXPECT_EQ (damagedCopy().loadFileAsString(), damaged);
    EXPECT_EQ (settingInFile ("snap", "bandGain_1"), rulers);
    EXPECT_EQ (settingInFile ("refreshRate", "fps"), "30");

    // Takes out the notice left by the file set aside above, so that it does not wait for a later
    // test.
    while (DamagedFileNotices::shared().take().has_value())
    {
    }
}

// The root's name is not checked before its settings are used: the value is read and the write
// keeps "Other" as the root. The load does not raise the counter, though, so the reload before the
// write adds nothing and the write alone brings it to 1.
TEST_F (ProcessSettingsTest, AForeignRootIsUsedButReloadedAtEveryCheck)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (settingsFile().replaceWithText ("<Other><ui_scale scale=\"1.25\"/></Other>"));

    EXPECT_EQ (readSetting (*first, "ui_scale", "scale"), "1.25");
    EXPECT_EQ (firstProcess.getChangeCounter(), 0) << "a foreign root counts as a failed load";

    EXPECT_TRUE (first->setSetting ("ui_scale", "scale", "1.5"));
    EXPECT_EQ (firstProcess.getChangeCounter(), 1) << "the write";
    EXPECT_EQ (readSettingsFile()->getTagName(), "Other");
    EXPECT_EQ (settingInFile ("ui_scale", "scale"), "1.5");
}

TEST_F (ProcessSettingsTest, AFailedWriteIsNoSuccessAndNoChange)
{
    // A name the file system refuses: the document loads (there is no such file), but
    // nothing can be written.
    ProcessSettings process;
    // 305 characters in all, more than the 255 bytes that common file systems allow for one name.
    const auto tooLong = juce::String::repeatedString ("x", 300) + ".conf";
    StateController controller (makeFactoryManager(), tooLong, process, clock.function());

    EXPECT_EQ (readSetting (controller, "ui_scale", "scale"), "<missing>");
    ASSERT_EQ (process.getChangeCounter(), 1);

    // Every check reloads a missing file (one count); the failed write adds none.
    EXPECT_FALSE (controller.setSetting ("ui_scale", "scale", "1.5"));
    EXPECT_EQ (process.getChangeCounter(), 2);
    EXPECT_EQ (readSetting (controller, "ui_scale", "scale"), "<missing>") << "the document is unchanged";

    // The defaults it would have added must not stay in the held document after the failure, or
    // later reads would report rulers that were never stored.
    EXPECT_FALSE (controller.storeRulerSettings());
    EXPECT_EQ (process.getChangeCounter(), 3);
    EXPECT_EQ (readSetting (controller, "snap", "bandGain_1"), "<missing>");

    EXPECT_FALSE (first->setSetting ("two words", "scale", "1.5")) << "no XML name";
    EXPECT_FALSE (settingsFile().exists());
}

// Storing fills in only what is missing: parameters that have ruler values and no entry under
// either of their ids. Applying then prefers the stored text to the default passed in, and looks
// it up under the long id alone.
TEST_F (ProcessSettingsTest, RulerDefaultsAreStoredOnceAndStoredRulersApplied)
{
    auto& gainParameter = first->getManager().getParameter (gain);
    auto& outputParameter = first->getManager().getParameter (outputGain);
    const auto defaultGainRuler = gainParameter.getRulerText();

    // A ruler stored under the output gain's short id only.
    ASSERT_TRUE (first->setSetting ("snap", "outGain", "-6,0,6"));
    ASSERT_TRUE (first->setSetting ("snap", "bandQ_1", "0.5,1,2"));

    ASSERT_TRUE (first->storeRulerSettings());

    EXPECT_EQ (settingInFile ("snap", "bandGain_1"), defaultGainRuler);
    EXPECT_EQ (settingInFile ("snap", "bandFreq_1"), first->getManager().getParameter (freq).getRulerText());
    EXPECT_EQ (settingInFile ("snap", "bandQ_1"), "0.5,1,2") << "an existing entry stays";
    EXPECT_EQ (settingInFile ("snap", "gain_master"), "<missing>") << "the short id's entry counts";
    EXPECT_EQ (settingInFile ("snap", "bandType_1"), "<missing>") << "no ruler values";

    // The second time there is nothing to add: the file is only read again.
    const auto stamp = platform::readFileStamp (settingsFile());
    const int counter = firstProcess.getChangeCounter();
    ASSERT_TRUE (first->storeRulerSettings());
    EXPECT_EQ (firstProcess.getChangeCounter(), counter + 1);
    EXPECT_EQ (platform::readFileStamp (settingsFile()), stamp);

    // The stored "0.5,1,2" wins over the default given here. The parameter's own ends, 0.1 and 10,
    // are added around it, and each value is written in the parameter's format.
    first->applyRulerSetting (q, ":0.1:12.0:0.1");
    EXPECT_EQ (first->getManager().getParameter (q).getRulerText(), "0.10,0.50,1.00,2.00,10.00")
        << "the stored text, with the range's ends";

    first->applyRulerSetting (outputGain, "-12,12");
    EXPECT_EQ (outputParameter.getRulerText(), "-18.0,-12.0,12.0,18.0") << "the short id is not consulted";

    // Replaces the default that storeRulerSettings put there. The result has to show 9 and not the
    // 3 passed below, between the range's ends of -18 and 18.
    ASSERT_TRUE (first->setSetting ("snap", "bandGain_1", "-9,9"));
    first->applyRulerSetting (gain, "-3,3");
    EXPECT_EQ (gainParameter.getRulerText(), "-18.0,-9.0,9.0,18.0");
}

// A request only records the text, without taking a settings lock or allocating memory. Looking up
// the stored entry and changing the parameter wait until applyPendingRulerSettings is called.
TEST_F (ProcessSettingsTest, TheAudioThreadOnlyRequestsARulerAndTheMessageThreadAppliesIt)
{
    ASSERT_TRUE (first->setSetting ("snap", "bandQ_1", "0.5,1,2"));
    auto& qParameter = first->getManager().getParameter (q);
    auto& gainParameter = first->getManager().getParameter (gain);
    const auto gainRulerBefore = gainParameter.getRulerText();

    // The message thread holds both settings locks, as a long settings write would.
    bool requested = false;
    // Starts at -1 so that a count that was never taken cannot pass for 0. The thread writes this
    // and the flag as plain variables, which is enough because they are read only after the future
    // has become ready.
    long allocations = -1;

    {
        const platform::ScopedLock documentLock (firstProcess.getSettingsDocumentLock());
        const platform::ScopedLock fileLock (firstProcess.getPresetFileLock());

        auto audio = std::async (std::launch::async, [&] {
            const ScopedAllocationCount counting;
            first->requestRulerSetting (gain, "-3,3");
            first->requestRulerSetting (q, "0.3,0.35,0.4,0.5,0.6,0.7,0.8,1.0,1.3,1.6");
            first->requestRulerSetting (count, "1");
            first->requestRulerSetting (q, ":0.1:12.0:0.1");
            allocations = counting.allocations();
            requested = true;
        });

        ASSERT_EQ (audio.wait_for (std::chrono::seconds (5)), std::future_status::ready)
            << "a request must not wait for the settings locks";
    }

    EXPECT_TRUE (requested);
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (first->hasPendingRulerSettings());
    EXPECT_EQ (gainParameter.getRulerText(), gainRulerBefore) << "nothing applied yet";

    // Returns true when there was something to apply and empties the requests, so the second call
    // has nothing left and returns false.
    EXPECT_TRUE (first->applyPendingRulerSettings());
    EXPECT_FALSE (first->hasPendingRulerSettings());
    EXPECT_FALSE (first->applyPendingRulerSettings());

    // The same as applying them at once: the stored text where there is one, else the
    // default of the latest request.
    second->applyRulerSetting (q, ":0.1:12.0:0.1");
    // No entry is stored for this parameter, so the requested "-3,3" itself is used and becomes
    // "-18.0,-3.0,3.0,18.0". For q the entry that the first process wrote is found in the shared
    // file, so neither of its requested texts shows in the result.
    second->applyRulerSetting (gain, "-3,3");
    EXPECT_EQ (qParameter.getRulerText(), second->getManager().getParameter (q).getRulerText());
    EXPECT_EQ (qParameter.getRulerText(), "0.10,0.50,1.00,2.00,10.00");
    EXPECT_EQ (gainParameter.getRulerText(), "-18.0,-3.0,3.0,18.0");
    EXPECT_EQ (gainParameter.getRulerText(), second->getManager().getParameter (gain).getRulerText());
}
