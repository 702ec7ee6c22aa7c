/*
 * Checks the list of global preferences against its file, global.conf, in the application's data
 * folder. setFileName loads the file, or creates it when there is none; changed values stay in
 * memory until saveAndStamp writes them, and refreshIfChanged reloads the file when somebody else
 * has written it. Two lists in one test play two programs that share the file. Times are passed in
 * as milliseconds, so no test has to sleep.
 */
#include "params/settings/GlobalParamList.h"
#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"

#include "tests/params/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::File globalFile()
{
    return juce::File (makeAppDataPath ("global.conf"));
}

// The folder may not exist yet, so it is created first. The ASSERT ends only this helper, not the
// test that called it, and it needs a function that returns void.
void writeGlobalFile (const juce::String& text)
{
    globalFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (globalFile().replaceWithText (text));
}

// Gives null for any status other than parsed, so a test can check for a readable file and its
// content in one go.
std::unique_ptr<juce::XmlElement> parseGlobalFile()
{
    auto read = readXmlFile (globalFile());
    return read.status == XmlFileContent::Status::parsed ? std::move (read.root) : nullptr;
}

juce::String text (const GlobalParamList& list, int index)
{
    return list.getParameter (index).getText();
}

class GlobalParamListTest : public testing::Test
{
protected:
    // Runs before each test, so none sees a file that another one left behind.
    void SetUp() override { presetTest::freshMakerFolder(); }
};
} // namespace

TEST_F (GlobalParamListTest, HoldsTheSevenPreferencesAtTheirDefaults)
{
    // No file name is set, so the values are the built-in defaults and not something loaded.
    const GlobalParamList list;
    ASSERT_EQ (list.getNumParameters(), 7);

    // The ids are also the element names in the file, so changing one would orphan saved values.
    // The last id is spelled with a z, unlike its enumerator.
    const std::tuple<int, const char*, double, double, const char*> expected[] = {
        { GlobalParamList::sliderMode, "sliderMode", 0.0, 1.0, "velocity" },
        { GlobalParamList::mouseSensitivity, "mouseSensitivity", 1.0, 200.0, "100" },
        { GlobalParamList::useOpenGL, "useOpenGL", 0.0, 1.0, "no" },
        { GlobalParamList::checkForUpdate, "checkForUpdate", 0.0, 1.0, "no" },
        { GlobalParamList::showUpdateNotifications, "showUpdateNotifications", 0.0, 1.0, "no" },
        { GlobalParamList::cacheAnalysedAudioFiles, "cacheAnalyzedAudioFiles", 0.0, 1.0, "no" },
    };

    for (const auto& [index, id, minimum, maximum, defaultText] : expected)
    {
        const auto& preference = list.getParameter (index);
        EXPECT_EQ (preference.getId(), id);
        EXPECT_EQ (preference.getTypeName(), "DiscreteParameter");
        EXPECT_EQ (preference.getMinimum(), minimum) << id;
        EXPECT_EQ (preference.getMaximum(), maximum) << id;
        EXPECT_EQ (preference.getText(), defaultText) << id;
        EXPECT_EQ (preference.getStyle(), 0);
        EXPECT_TRUE (preference.getUnit().isEmpty());
    }

    // The id is drawn at random, so only its bounds can be checked: a whole number from 0 to
    // 99999999, with the maximum itself excluded.
    const auto& id = list.getParameter (GlobalParamList::randomId);
    EXPECT_EQ (id.getId(), "id");
    EXPECT_EQ (id.getMaximum(), 100000000.0);
    EXPECT_GE (id.getValue(), 0.0);
    EXPECT_LT (id.getValue(), 100000000.0);
    EXPECT_EQ (id.getValue(), std::floor (id.getValue()));
}

TEST_F (GlobalParamListTest, AFirstStartCreatesTheFolderAndFileWithTheDefaults)
{
    // Without this the test could not show that setFileName makes the folder as well.
    ASSERT_FALSE (juce::File (makeAppDataPath ("")).exists());

    GlobalParamList list;
    // Naming the file is enough to write it: no save is called before the file is parsed below.
    list.setFileName ("global.conf");

    EXPECT_EQ (list.getFileName(), "global.conf");
    EXPECT_EQ (list.getFullPath(), globalFile().getFullPathName());

    const auto root = parseGlobalFile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Kestrune");
    ASSERT_EQ (root->getNumChildElements(), 7);

    const char* expected[][2] = {
        { "sliderMode", "velocity" }, { "mouseSensitivity", "100" },       { "useOpenGL", "no" },
        { "checkForUpdate", "no" },   { "showUpdateNotifications", "no" }, { "cacheAnalyzedAudioFiles", "no" }
    };

    // Elements stand in the order of the list. The seventh, the random id, has no fixed text and
    // is compared with the list's own below.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (root->getChildElement (i)->getTagName(), expected[i][0]);
        EXPECT_EQ (root->getChildElement (i)->getAllSubText(), expected[i][1]);
    }

    EXPECT_EQ (root->getChildElement (6)->getTagName(), "id");
    EXPECT_EQ (root->getChildElement (6)->getAllSubText(), text (list, GlobalParamList::randomId));

    // The id now lives in the file: another list takes it over instead of its own.
    GlobalParamList other;
    other.setFileName ("global.conf");
    EXPECT_EQ (text (other, GlobalParamList::randomId), text (list, GlobalParamList::randomId));
}

TEST_F (GlobalParamListTest, LoadingClampsToTheRangeAndKeepsValuesForUnreadableTexts)
{
    // Each element tries another path: 250 is above the maximum of 200, "maybe" is no value of a
    // yes/no preference, and "1" is a number where the list itself writes "yes".
    writeGlobalFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kestrune>"
                     "<mouseSensitivity>250</mouseSensitivity><sliderMode>linear</sliderMode>"
                     "<useOpenGL>maybe</useOpenGL><checkForUpdate>1</checkForUpdate>"
                     "<id>87654321</id></Kestrune>");

    GlobalParamList list;
    // Set to "yes" first, so that keeping the value can be told from falling back to the default
    // "no". The flags are then cleared so that those checked below come from the load alone.
    list.getParameter (GlobalParamList::useOpenGL).setValue (1.0, true);
    presetTest::clearChangeFlags (list);
    list.load ("global.conf");

    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 200.0);
    EXPECT_EQ (text (list, GlobalParamList::sliderMode), "linear");
    EXPECT_EQ (text (list, GlobalParamList::useOpenGL), "yes") << "a text that is no value leaves it";
    EXPECT_EQ (text (list, GlobalParamList::checkForUpdate), "yes");
    // A float has 24 bits of precision and would turn 87654321 into 87654320, so the load must not
    // go through the normalised position.
    EXPECT_EQ (list.getParameter (GlobalParamList::randomId).getValue(), 87654321.0) << "exact, not via float";

    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getChangeFlags() & 0xffff, 0xffff);
    // Neither a text that does not read nor a missing element may raise a flag, or consumers would
    // react to a change that never happened.
    EXPECT_EQ (list.getParameter (GlobalParamList::useOpenGL).getChangeFlags(), 0);
    EXPECT_EQ (list.getParameter (GlobalParamList::showUpdateNotifications).getChangeFlags(), 0);

    // applyXml takes an element directly, without a file. The -3 is clamped to the minimum of 1.
    juce::XmlElement below ("Kestrune");
    below.createNewChildElement ("mouseSensitivity")->addTextElement ("-3");
    list.applyXml (below);
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 1.0);

    // Saving writes the id back digit for digit.
    ASSERT_TRUE (list.save ("global.conf"));
    EXPECT_EQ (parseGlobalFile()->getChildByName ("id")->getAllSubText(), "87654321");
}

TEST_F (GlobalParamListTest, ElementNamesMatchInAnyLetterCase)
{
    writeGlobalFile ("<KESTRUNE><MouseSensitivity>42</MouseSensitivity><SLIDERMODE>linear</SLIDERMODE></KESTRUNE>");

    GlobalParamList list;
    list.setFileName ("global.conf");
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 42.0);
    EXPECT_EQ (text (list, GlobalParamList::sliderMode), "linear");

    // Saving writes into the elements found, under the names the file already uses, the root's
    // included. Two matched elements plus five appended ones make seven.
    list.getParameter (GlobalParamList::mouseSensitivity).setValue (7.0, true);
    ASSERT_TRUE (list.saveAndStamp());

    const auto root = parseGlobalFile();
    EXPECT_EQ (root->getTagName(), "KESTRUNE");
    EXPECT_EQ (root->getChildElement (0)->getTagName(), "MouseSensitivity");
    EXPECT_EQ (root->getChildElement (0)->getAllSubText(), "7");
    EXPECT_EQ (root->getNumChildElements(), 7) << "matched elements are reused, not duplicated";
}

TEST_F (GlobalParamListTest, ASaveKeepsWhatOtherProgramsWrote)
{
    // The sliderMode element holds both a text and a child, so a save that replaced the whole
    // element would lose the note.
    writeGlobalFile ("<Kestrune><otherProduct colour=\"teal\">kept</otherProduct>"
                     "<sliderMode>linear<note>inner</note></sliderMode></Kestrune>");

    GlobalParamList list;
    list.setFileName ("global.conf");
    list.getParameter (GlobalParamList::sliderMode).setValue (0.0, true);
    ASSERT_TRUE (list.saveAndStamp());

    const auto root = parseGlobalFile();
    ASSERT_NE (root, nullptr);
    // otherProduct, sliderMode and the six preferences that were missing.
    ASSERT_EQ (root->getNumChildElements(), 8);

    const auto* other = root->getChildElement (0);
    EXPECT_EQ (other->getTagName(), "otherProduct");
    EXPECT_EQ (other->getStringAttribute ("colour"), "teal");
    EXPECT_EQ (other->getAllSubText(), "kept");

    const auto* slider = root->getChildElement (1);
    EXPECT_EQ (slider->getTagName(), "sliderMode");
    ASSERT_NE (slider->getChildByName ("note"), nullptr) << "child elements stay";
    EXPECT_EQ (slider->getChildByName ("note")->getAllSubText(), "inner");

    juce::String ownText;

    // getAllSubText would include the note's "inner" as well, so only the element's direct text is
    // gathered. Exactly "velocity" shows that the old "linear" was replaced and not added to.
    for (auto* child : slider->getChildIterator())
        if (child->isTextElement())
            ownText += child->getText();

    EXPECT_EQ (ownText, "velocity");

    // The preferences that were missing are appended after the existing children, in order.
    EXPECT_EQ (root->getChildElement (2)->getTagName(), "mouseSensitivity");
    EXPECT_EQ (root->getChildElement (7)->getTagName(), "id");
}

TEST_F (GlobalParamListTest, ADamagedOrForeignFileIsSetAsideNotOverwritten)
{
    // Cut off in the middle of a tag, as an interrupted write might leave it. The 150 is legible
    // but must not be taken over.
    const juce::String damaged = "<Kestrune><mouseSensitivity>150</mouseSensitivity><sliderMo";
    writeGlobalFile (damaged);

    GlobalParamList list;
    // A missing file is created here, but a damaged one is left as it is and the list keeps its
    // defaults.
    list.setFileName ("global.conf");
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 100.0);
    EXPECT_EQ (globalFile().loadFileAsString(), damaged) << "loading never writes over it";

    // Only a save moves the damaged file aside, under a name of its own, and then writes a
    // complete new one.
    ASSERT_TRUE (list.saveAndStamp());
    EXPECT_EQ (juce::File (makeAppDataPath ("global.conf.damaged")).loadFileAsString(), damaged);
    ASSERT_NE (parseGlobalFile(), nullptr);
    EXPECT_EQ (parseGlobalFile()->getNumChildElements(), 7);

    // This file is well formed, but its root has another name, so its 150 is ignored and the next
    // save sets it aside too.
    const juce::String foreign = "<Settings><mouseSensitivity>150</mouseSensitivity></Settings>";
    writeGlobalFile (foreign);
    list.load ("global.conf");
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 100.0);

    ASSERT_TRUE (list.saveAndStamp());
    EXPECT_EQ (juce::File (makeAppDataPath ("global.conf.damaged")).loadFileAsString(), damaged);
    // The second copy gets a number, so the first one is not overwritten.
    EXPECT_EQ (juce::File (makeAppDataPath ("global.conf.damaged.1")).loadFileAsString(), foreign);
}

TEST_F (GlobalParamListTest, AFileThatCannotBeReadIsNeitherLoadedNorReplaced)
{
    // A folder in the file's place exists but cannot be read as a file, which gives the failure
    // without touching permissions.
    globalFile().createDirectory();

    GlobalParamList list;
    list.setFileName ("global.conf");
    EXPECT_FALSE (list.saveAndStamp());
    EXPECT_TRUE (globalFile().isDirectory());

    GlobalParamList unnamed;
    EXPECT_FALSE (unnamed.saveAndStamp()) << "no file name: nothing to write";
    // A name that leads out of the data folder is refused, so save returns false.
    EXPECT_FALSE (unnamed.save ("../global.conf"));
}

TEST_F (GlobalParamListTest, ChecksLookAtTheFileAtMostOncePerSecond)
{
    GlobalParamList list;
    list.setFileName ("global.conf");
    GlobalParamList other;
    other.setFileName ("global.conf");

    const juce::int64 start = 5'000'000;
    // The first check sets the moment from which the next second is counted.
    list.refreshIfChanged (start);

    other.getParameter (GlobalParamList::mouseSensitivity).setValue (150.0, true);
    ASSERT_TRUE (other.saveAndStamp());

    // One millisecond early, the check returns false and the list still shows 100, although the
    // file already holds 150.
    EXPECT_FALSE (list.refreshIfChanged (start + 999));
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 100.0);

    EXPECT_TRUE (list.refreshIfChanged (start + 1000)) << "reloaded";
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 150.0);
    EXPECT_FALSE (list.refreshIfChanged (start + 2000)) << "unchanged since";

    // A clock set back does not stall the checks.
    other.getParameter (GlobalParamList::mouseSensitivity).setValue (160.0, true);
    ASSERT_TRUE (other.saveAndStamp());
    // This time lies before the last check at start + 2000. A plain comparison of elapsed time
    // would be negative and hold back checks until the clock caught up, so an earlier time counts
    // as due.
    EXPECT_TRUE (list.refreshIfChanged (start - 60'000));
    EXPECT_EQ (list.getParameter (GlobalParamList::mouseSensitivity).getValue(), 160.0);
}

TEST_F (GlobalParamListTest, OwnWritesAreNotReloaded)
{
    GlobalParamList list;
    list.setFileName ("global.conf");

    auto& sensitivity = list.getParameter (GlobalParamList::mouseSensitivity);
    sensitivity.setValue (120.0, true);
    ASSERT_TRUE (list.saveAndStamp());

    // A value changed but not yet saved would be lost to a reload of the own write.
    sensitivity.setValue (130.0, true);
    list.refreshIfChanged (10'000);
    // Ten seconds after the previous check, so the limit of one look per second cannot be what
    // preserves the 130.
    list.refreshIfChanged (20'000);
    EXPECT_EQ (sensitivity.getValue(), 130.0);
}

TEST_F (GlobalParamListTest, TwoListsSeeEachOthersWritesWithinTheSameSecond)
{
    GlobalParamList first;
    first.setFileName ("global.conf");
    GlobalParamList second;
    second.setFileName ("global.conf");

    // Raised by 1000 in each round, so that every refresh is due and really looks at the file.
    juce::int64 now = 1'000'000;

    // Texts of one length, written back to back: stamps and sizes alike where the file
    // system's clock is coarse.
    for (const double value : { 151.0, 152.0, 153.0, 154.0 })
    {
        // The second list saves last, so its value must win in both: for 151 each ends at 161. All
        // of these texts have three digits, so the file keeps its size and a reload cannot depend
        // on size and time stamp alone.
        first.getParameter (GlobalParamList::mouseSensitivity).setValue (value, true);
        ASSERT_TRUE (first.saveAndStamp());
        second.getParameter (GlobalParamList::mouseSensitivity).setValue (value + 10.0, true);
        ASSERT_TRUE (second.saveAndStamp());

        now += 1000;
        first.refreshIfChanged (now);
        second.refreshIfChanged (now);
        EXPECT_EQ (first.getParameter (GlobalParamList::mouseSensitivity).getValue(), value + 10.0);
        EXPECT_EQ (second.getParameter (GlobalParamList::mouseSensitivity).getValue(), value + 10.0);
    }

    // And the other way round.
    second.getParameter (GlobalParamList::cacheAnalysedAudioFiles).setValue (1.0, true);
    ASSERT_TRUE (second.saveAndStamp());
    now += 1000;
    first.refreshIfChanged (now);
    EXPECT_EQ (text (first, GlobalParamList::cacheAnalysedAudioFiles), "yes");
}

TEST_F (GlobalParamListTest, ADeletedFileIsWrittenAgainOnTheNextCheck)
{
    GlobalParamList list;
    list.setFileName ("global.conf");
    // Changed in memory but not saved. When "linear" turns up in the new file, it was written from
    // the list's current values and not from the defaults, which would give "velocity".
    list.getParameter (GlobalParamList::sliderMode).setValue (1.0, true);

    ASSERT_TRUE (globalFile().deleteFile());
    // A missing file makes the check write instead of reload, so the user's settings outlast the
    // deletion.
    list.refreshIfChanged (50'000);

    ASSERT_NE (parseGlobalFile(), nullptr);
    EXPECT_EQ (parseGlobalFile()->getChildByName ("sliderMode")->getAllSubText(), "linear");
}
