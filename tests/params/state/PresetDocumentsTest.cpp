/*
 * Checks how a ParamManager reads presets from XML and writes them to the settings file, and which
 * state each step leaves behind. A test seeds either the manager, through an XML literal, or the
 * file, through writeSettingsFile, calls the manager, then compares slots, parameter values and
 * change flags with the document read back from disk. Managers in one test share nothing but that
 * file, so a second one stands in for another running instance. The fixture resets the folder
 * before each test, since free slots and element counts depend on what the file already holds.
 * Flags are consumed or cleared before the step whose effect on them is measured.
 */
#include "params/settings/AppDataPath.h"
#include "params/settings/XmlFiles.h"

#include "tests/params/PresetTestSupport.h"

#include <gtest/gtest.h>

using namespace presetTest;

namespace
{
const char* const settingsName = "KZV Vesk ZQ.conf";

// Three presets, one of them deleted, element names in other letter cases.
const char* const factoryDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<presets>
  <preset _Name_="Default">
    <Kestrune bandGain_1="0.0" bandFreq_1="1200" bandType_1="High S" bandActive_1="On" bandQ_1="0.41"
              qualityParam="Insane-" bypass_master="Off" gain_master="0.0"/>
  </preset>
  <preset _Name_="Gone" _Deleted_="1">
    <Kestrune bandGain_1="9.0"/>
  </preset>
  <PRESET _Name_="Minimum">
    <KESTRUNE bandGain_1="-3.5" bandFreq_1="150" bandType_1="Low S" bandActive_1="Off" bandQ_1="0.71"
              qualityParam="Eco" bypass_master="Off" gain_master="1.5"/>
  </PRESET>
  <preset _Name_="Bright">
    <Kestrune bandGain_1="4.0" bandFreq_1="6000" bandType_1="High S" bandActive_1="On" bandQ_1="0.50"
              qualityParam="Precise" bypass_master="On" gain_master="-1.0"/>
  </preset>
</presets>
)";

// gtest's ASSERT macros return without a value, so a function that returns something has to use
// EXPECT. Malformed text therefore records a failure and still returns null, and the callers here
// dereference the result at once: each literal passed in must be well-formed XML.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr);
    return element;
}

std::unique_ptr<ParamManager> makeFactoryManager()
{
    auto manager = makeManager();
    // The parsed document is a temporary that is destroyed at the end of this statement, so the
    // presets have to be in the manager's own slots by the time the call returns.
    manager->loadFactoryPresets (*parse (factoryDocument));
    return manager;
}

juce::File settingsFile()
{
    return juce::File (makeAppDataPath (settingsName));
}

void writeSettingsFile (const juce::String& text)
{
    // The folder may not be there yet on a fresh start, and the text cannot be written without it.
    settingsFile().getParentDirectory().createDirectory();
    // ASSERT leaves only this helper, not the test that called it. After a failed write the test
    // goes on and its later expectations fail as well.
    ASSERT_TRUE (settingsFile().replaceWithText (text));
}

// Null stands for each outcome other than a parsed document, so callers check it, or use
// PresetFile, before they look inside.
std::unique_ptr<juce::XmlElement> readSettingsFile()
{
    auto read = readXmlFile (settingsFile());
    return read.status == XmlFileContent::Status::parsed ? std::move (read.root) : nullptr;
}

// Returns the preset elements in document order and skips other children such as a note. The
// pointers belong to root and dangle once it is destroyed, so a result may outlive the call only
// while its document is kept.
std::vector<const juce::XmlElement*> presetElements (const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> result;

    if (const auto* presets = root.getChildByName ("presets"))
        for (const auto* child : presets->getChildWithTagNameIterator ("preset"))
            result.push_back (child);

    return result;
}

// The settings file's preset elements, with the document that holds them.
struct PresetFile
{
    // Reads the file once, on construction. Later writes do not show up here, so a test that
    // changes the file again needs a second PresetFile. If the file cannot be parsed the list
    // stays empty, and a size check then fails before an element is touched.
    PresetFile() : root (readSettingsFile())
    {
        if (root != nullptr)
            presets = presetElements (*root);
    }

    // Owns the elements that presets points into; the two have to live and die together.
    std::unique_ptr<juce::XmlElement> root;
    std::vector<const juce::XmlElement*> presets;
};

// Keeps the order in which the element holds its attributes, so comparing with a literal list
// checks order as well as presence.
juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

double valueOf (const ParamManager& manager, int index)
{
    return manager.getParameter (index).getValue();
}

class PresetDocumentsTest : public testing::Test
{
protected:
    // A settings file left by an earlier test would take up user numbers and change the slots
    // expected from findFreeUserSlot, 25 for an empty start.
    void SetUp() override { freshMakerFolder(); }
};
} // namespace

// The document has four preset elements. Default goes to slot 0, Gone is skipped because of its
// _Deleted_ mark, Minimum goes to slot 1 although its tags are in upper case, and Bright to slot
// 2. Slots the document does not reach keep their generated names.
TEST_F (PresetDocumentsTest, TheFactoryDocumentFillsSlotsInOrderAndSetsTheDefaults)
{
    auto manager = makeFactoryManager();

    EXPECT_EQ (manager->getPresetName (0), "Default");
    EXPECT_EQ (manager->getPresetName (1), "Minimum") << "a deleted preset takes no position";
    EXPECT_EQ (manager->getPresetName (2), "Bright");
    EXPECT_EQ (manager->getPresetName (3), "PRST003");
    EXPECT_EQ (manager->getPresetName (25), "USER001");
    EXPECT_TRUE (manager->consumePresetListChanged());

    for (const int slot : { 0, 1, 2 })
    {
        EXPECT_TRUE (manager->findSlot (slot)->isStored()) << slot;
        EXPECT_TRUE (manager->findStoredSlot (slot)->isStored()) << slot;
    }

    EXPECT_FALSE (manager->findSlot (25)->isStored());

    // Slot 0 is applied whole, parameters not recalled by presets included, and supplies
    // every default.
    EXPECT_EQ (valueOf (*manager, freq), 1200.0);
    EXPECT_EQ (manager->getParameter (freq).getDefaultValue(), 1200.0);
    EXPECT_EQ (manager->getParameter (type).getText(), "High S");
    // Choice texts are turned into their index: High S is 2 in the list of types, and Insane- is 4
    // in the list of qualities.
    EXPECT_EQ (manager->getParameter (type).getDefaultValue(), 2.0);
    EXPECT_EQ (manager->getParameter (quality).getText(), "Insane-");
    EXPECT_EQ (manager->getParameter (quality).getDefaultValue(), 4.0);
    EXPECT_EQ (manager->getParameter (q).getDefaultValue(), 0.41);

    // The slots hold their values without being selected: slot 1 already has gain -3.5 and its own
    // frequency default of 150 while slot 0 is the current one.
    EXPECT_EQ (manager->findSlot (1)->getValue (gain), -3.5);
    EXPECT_EQ (manager->findSlot (1)->getDefault (freq), 150.0);
    EXPECT_EQ (manager->findStoredSlot (2)->getValue (freq), 6000.0);
    // Loading puts slot 0 into both comparison states, and it does not count as an edit of the
    // current preset.
    EXPECT_EQ (manager->getStateA().getValue (freq), 1200.0);
    EXPECT_EQ (manager->getStateB().getValue (q), 0.41);
    EXPECT_FALSE (manager->isCurrentPresetModified());

    // Selecting Minimum brings its gain and its frequency default of 150. Its text Eco for the
    // quality is not applied, because a selection leaves alone the parameters that presets do not
    // recall; only the load of slot 0 set that one.
    manager->selectPreset (1, true);
    EXPECT_EQ (valueOf (*manager, gain), -3.5);
    EXPECT_EQ (manager->getParameter (quality).getText(), "Insane-") << "not recalled by presets";
    EXPECT_EQ (manager->getParameter (freq).getDefaultValue(), 150.0);
}

// A user number n belongs to slot n - 1000 + 25, so 1001 fills slot 26. Numbers 1060 and 0 would
// give slots 85 and -1, both outside the range, and are dropped. An element without a number goes
// by its position among the presets, here the second, hence slot 1. The element called other would
// mean slot 4, which keeps its generated name because the tag does not match.
TEST_F (PresetDocumentsTest, ElementsWithNumbersFillTheirSlots)
{
    auto manager = makeManager();
    manager->loadPresetsFromXml (*parse (R"(<presets>
        <preset _No_="1001" _Name_="Second user" bandGain_1="2.0"/>
        <preset _Name_="By position" bandGain_1="1.0"/>
        <preset _No_="1060" _Name_="No such slot" bandGain_1="3.0"/>
        <preset _No_="0" _Name_="Nor this" bandGain_1="3.0"/>
        <other _No_="5" _Name_="Not a preset"/>
      </presets>)"));

    EXPECT_EQ (manager->getPresetName (26), "Second user");
    EXPECT_EQ (manager->findSlot (26)->getValue (gain), 2.0);
    EXPECT_TRUE (manager->findSlot (26)->isStored());
    EXPECT_EQ (manager->getPresetName (1), "By position") << "the second preset read";
    EXPECT_EQ (manager->getPresetName (4), "PRST004");
}

TEST_F (PresetDocumentsTest, ReadingFallsBackToLogicalThenToTheShortIdThenToTheCurrentValue)
{
    auto manager = makeManager ({ { "colour", "red" } });
    // The parameter gets 440 and the snapshot below 1000, so the result shows which of the two a
    // failed text falls back to.
    manager->getParameter (freq).setValue (440.0, true);
    manager->getParameter (q).setValue (2.0, true);

    ParamSnapshot snapshot (count);
    snapshot.setValue (freq, 1000.0, false);
    snapshot.setValue (active, 1.0, false);
    snapshot.setName ("Kept");

    // Each attribute takes another way through the reader. "loud" fails and logical supplies 3.25;
    // "high" fails and logical has nothing, so the parameter's 440 is used; "0.8" is read
    // directly. outGain has a readable text, which wins over the -7 in logical. bandActive_1
    // appears nowhere, and a missing value is treated differently from a failed one: the snapshot
    // keeps what it had. The attribute unknown is dropped, as the manager knows only colour.
    const auto element = parse (R"(<preset bandGain_1="loud" bandFreq_1="high" bandQ_1="0.8" bandType_1="Sideways"
                                            outGain="2.5" colour="blue" unknown="x">
                                      <logical bandGain_1="3.25" bandType_1="none" qualityParam="1e999" outGain="-7"/>
                                    </preset>)");
    manager->readSnapshotFromXml (snapshot, *element);

    EXPECT_EQ (snapshot.getValue (gain), 3.25) << "from logical";
    EXPECT_EQ (snapshot.getValue (freq), 440.0) << "the parameter's current value, not the snapshot's";
    EXPECT_EQ (snapshot.getValue (q), 0.8);
    EXPECT_EQ (snapshot.getValue (type), 0.0) << "a logical text without a number reads 0";
    EXPECT_EQ (snapshot.getValue (quality), 0.0) << "nor does a number that is not finite";
    EXPECT_EQ (snapshot.getValue (outputGain), 2.5) << "the short id's text";
    EXPECT_EQ (snapshot.getValue (active), 1.0) << "missing: the snapshot's value stays";

    for (int i = 0; i < count; ++i)
        EXPECT_TRUE (snapshot.isIncluded (i)) << "a full element includes every value";

    EXPECT_FALSE (snapshot.isPartial());
    EXPECT_TRUE (snapshot.isStored());
    // The element carries no _Name_, so the name set before the read survives.
    EXPECT_EQ (snapshot.getName(), "Kept");
    EXPECT_EQ (snapshot.getExtraValues(), (ExtraValues { { "colour", "blue" } }));

    // A partial element: only what it carries is included, and extra values start empty.
    ParamSnapshot partial (count);
    // The mark counts as set for the text " yes" with its leading space, just as for "1"
    // elsewhere. Only q is then included, and values the element does not carry stay out of
    // whatever is done with the snapshot later.
    manager->readSnapshotFromXml (partial, *parse (R"(<preset _Partial_=" yes" bandQ_1="0.8"/>)"));
    EXPECT_TRUE (partial.isPartial());
    EXPECT_TRUE (partial.isIncluded (q));
    EXPECT_FALSE (partial.isIncluded (gain));
    EXPECT_TRUE (partial.getExtraValues().empty());

    ParamSnapshot full (count);
    // "0" means a full element. Nothing stands on the preset itself, so outGain comes from logical
    // this time and gives -7, where a readable text took precedence above. A full element without
    // extra attributes gets the manager's defaults for them, unlike the partial one, whose list
    // stays empty.
    manager->readSnapshotFromXml (full, *parse (R"(<preset _Partial_="0"><LOGICAL outGain="-7"/></preset>)"));
    EXPECT_FALSE (full.isPartial());
    EXPECT_EQ (full.getValue (outputGain), -7.0) << "the short id in logical, element name in any case";
    EXPECT_EQ (full.getExtraValues(), (ExtraValues { { "colour", "red" } })) << "the defaults";
}

// A partial element touches only the parameters it carries and marks no others as changed. A full
// element marks each parameter as changed, even those whose value stays the same, such as the
// frequency at 300.
TEST_F (PresetDocumentsTest, PartialAndFullElementsApplyDifferently)
{
    auto manager = makeManager();
    manager->getParameter (freq).setValue (300.0, true);
    // Setting the frequency has raised flags of its own, which would make the check for untouched
    // parameters fail.
    clearChangeFlags (*manager);

    manager->applyXml (*parse (R"(<preset _Partial_="1" bandGain_1="2.5"/>)"));
    EXPECT_EQ (valueOf (*manager, gain), 2.5);
    // The partial element moves the value only; the default it had before is still in place.
    EXPECT_EQ (manager->getParameter (gain).getDefaultValue(), 0.0);

    for (int i = 0; i < count; ++i)
    {
        if (i != gain)
        {
            EXPECT_FALSE (manager->getParameter (i).hasChangeFlags (ParameterChange::allPending)) << i;
        }
    }

    // The flags left by the partial element must not count for the full one.
    clearChangeFlags (*manager);
    manager->applyXml (*parse (R"(<preset bandGain_1="-1.5" qualityParam="Eco"/>)"));
    EXPECT_EQ (valueOf (*manager, gain), -1.5);
    EXPECT_EQ (valueOf (*manager, freq), 300.0);
    // Eco is the first choice, index 0. Selecting a preset would have left this parameter alone,
    // but a fragment applied directly sets it.
    EXPECT_EQ (valueOf (*manager, quality), 0.0) << "fragments ignore notRecalledByPresets";

    for (int i = 0; i < count; ++i)
        EXPECT_TRUE (manager->getParameter (i).hasChangeFlags (ParameterChange::allPending)) << i;

    // A text that fails keeps the value in both forms.
    manager->applyXml (*parse (R"(<preset _Partial_="1" bandGain_1="abc"/>)"));
    manager->applyXml (*parse (R"(<preset bandGain_1="abc"/>)"));
    EXPECT_EQ (valueOf (*manager, gain), -1.5);
}

// Bypass is absent from the written attributes, and the extra values follow the parameters. The
// texts are display texts with the parameter's own precision: one decimal for the gain, none for
// the frequency, two for the Q.
TEST_F (PresetDocumentsTest, CurrentValuesAreWrittenAsTextsWithoutLogical)
{
    auto manager = makeManager ({ { "colour", "red" } });
    manager->getParameter (q).setValue (0.41, true);

    juce::XmlElement element ("Kestrune");
    manager->writeValuesToXml (element);

    EXPECT_EQ (attributeNames (element), juce::StringArray ({ "bandGain_1", "bandFreq_1", "bandType_1", "bandActive_1",
                                                              "bandQ_1", "qualityParam", "gain_master", "colour" }));
    EXPECT_EQ (element.getStringAttribute ("bandGain_1"), "0.0");
    EXPECT_EQ (element.getStringAttribute ("bandFreq_1"), "1000");
    EXPECT_EQ (element.getStringAttribute ("bandType_1"), "Bell");
    EXPECT_EQ (element.getStringAttribute ("bandActive_1"), "On");
    EXPECT_EQ (element.getStringAttribute ("bandQ_1"), "0.41");
    EXPECT_EQ (element.getStringAttribute ("qualityParam"), "Precise-");
    EXPECT_EQ (element.getStringAttribute ("colour"), "red");
    EXPECT_EQ (element.getNumChildElements(), 0);

    // Read back by another store, the texts give the same values.
    auto other = makeManager ({ { "colour", "blue" } });
    // The round trip is exact only because each value here survives its text: 0.41 needs no more
    // than the two decimals written. A gain of 3.25 would come back changed. The other manager
    // starts with blue, so red has to come from the element.
    other->applyXml (element);

    for (int i = 0; i < count; ++i)
    {
        // Bypass is not written, so there is nothing in the element to compare it with.
        if (i != bypass)
        {
            EXPECT_EQ (valueOf (*other, i), valueOf (*manager, i)) << i;
        }
    }

    EXPECT_EQ (other->getExtraValue ("colour"), "red");
}

// Number and name come first, then the parameters in index order, then the extra values by name:
// amount stands before colour although they were handed over the other way round. The logical
// child repeats the parameters but not the extra values.
TEST_F (PresetDocumentsTest, ANewUserElementListsItsAttributesInOrderWithExactLogicalValues)
{
    auto manager = makeManager ({ { "colour", "red" }, { "amount", "3" } });
    manager->getParameter (gain).setValue (3.25, true);
    manager->getParameter (q).setValue (0.41, true);
    manager->getParameter (freq).setValue (1200.0, true);

    ASSERT_TRUE (manager->storeUserPreset (settingsName, 25, "Mine"));

    const auto root = readSettingsFile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Kestrune");
    const auto presets = presetElements (*root);
    ASSERT_EQ (presets.size(), 1u);
    const auto& preset = *presets[0];

    EXPECT_EQ (attributeNames (preset),
               juce::StringArray ({ "_No_", "_Name_", "bandGain_1", "bandFreq_1", "bandType_1", "bandActive_1",
                                    "bandQ_1", "qualityParam", "gain_master", "amount", "colour" }));
    // Slot 25 is the first user slot and has number 1000.
    EXPECT_EQ (preset.getStringAttribute ("_No_"), "1000");
    EXPECT_EQ (preset.getStringAttribute ("_Name_"), "Mine");
    // The text rounds 3.25 to one decimal. Reading this attribute alone would give 3.3, which is
    // why the logical child stores "3.25" beside it.
    EXPECT_EQ (preset.getStringAttribute ("bandGain_1"), "3.3");
    EXPECT_EQ (preset.getStringAttribute ("bandQ_1"), "0.41");

    ASSERT_EQ (preset.getNumChildElements(), 1);
    const auto& logical = *preset.getFirstChildElement();
    EXPECT_EQ (logical.getTagName(), "logical");
    EXPECT_EQ (attributeNames (logical), juce::StringArray ({ "bandGain_1", "bandFreq_1", "bandType_1", "bandActive_1",
                                                              "bandQ_1", "qualityParam", "gain_master" }));
    EXPECT_EQ (logical.getStringAttribute ("bandGain_1"), "3.25");
    EXPECT_EQ (logical.getStringAttribute ("bandFreq_1"), "1200");
    // The double nearest to 0.41 lies slightly below it. Twenty decimals are enough to read back
    // the very same double.
    EXPECT_EQ (logical.getStringAttribute ("bandQ_1"), "0.40999999999999997558");
    // Bell is written as its index in the list of types, not as its text.
    EXPECT_EQ (logical.getStringAttribute ("bandType_1"), "1");

    // The exact value comes back where the text lost it.
    auto other = makeManager();
    ParamSnapshot read (count);
    juce::XmlElement logicalOnly ("preset");
    // addChildElement takes ownership, and logical still belongs to root, so the new parent gets a
    // copy. With no attributes on the preset itself, the values can come only from logical.
    logicalOnly.addChildElement (new juce::XmlElement (logical));
    other->readSnapshotFromXml (read, logicalOnly);
    EXPECT_EQ (read.getValue (gain), 3.25);
    EXPECT_EQ (read.getValue (q), 0.41);
}

// An update rewrites values where they stand: attributes already present keep their places, even
// _Name_ before _No_, and missing ones are appended in parameter order. A foreign attribute such
// as comment, the child extra and the neighbouring elements stay as they were.
TEST_F (PresetDocumentsTest, AnUpdatedElementKeepsItsOrderAndWhatElseTheFileHolds)
{
    writeSettingsFile (R"(<?xml version="1.0" encoding="UTF-8"?>
<Kestrune>
  <rendering always_highest_quality="yes"/>
  <presets>
    <note>kept</note>
    <preset comment="mine" bandFreq_1="50" _Name_="Old" _No_="1000"><extra/></preset>
    <preset _No_="1003" _Name_="Other" bandGain_1="2.0"/>
  </presets>
  <snap bandFreq_1=":::10S"/>
</Kestrune>
)");

    auto manager = makeManager();
    // Number 1000 is taken and the next element in the file has 1003, so 1001, slot 26, is the
    // lowest gap. This also shows that the seeded file was understood before it is written to.
    ASSERT_EQ (manager->findFreeUserSlot (settingsName), 26);
    // Selecting slot 25 does not read the file. The slot still has its starting values, so the
    // write below replaces the file's frequency of 50 with 1000 and its name Old with New.
    manager->selectPreset (25, true);
    ASSERT_TRUE (manager->renamePreset (25, "New"));
    ASSERT_TRUE (manager->writeCurrentPresetToFile (settingsName));

    const auto root = readSettingsFile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getChildByName ("rendering")->getStringAttribute ("always_highest_quality"), "yes");
    EXPECT_EQ (root->getChildByName ("snap")->getStringAttribute ("bandFreq_1"), ":::10S");
    EXPECT_EQ (root->getChildByName ("presets")->getChildByName ("note")->getAllSubText(), "kept");

    const auto presets = presetElements (*root);
    ASSERT_EQ (presets.size(), 2u);
    const auto& updated = *presets[0];

    EXPECT_EQ (attributeNames (updated),
               juce::StringArray ({ "comment", "bandFreq_1", "_Name_", "_No_", "bandGain_1", "bandType_1",
                                    "bandActive_1", "bandQ_1", "qualityParam", "gain_master" }));
    EXPECT_EQ (updated.getStringAttribute ("_Name_"), "New");
    EXPECT_EQ (updated.getStringAttribute ("bandFreq_1"), "1000");
    EXPECT_NE (updated.getChildByName ("extra"), nullptr);
    EXPECT_NE (updated.getChildByName ("logical"), nullptr);
    EXPECT_EQ (presets[1]->getStringAttribute ("_Name_"), "Other");
}

// The lowest user number that no live element uses decides the result; what the manager holds in
// memory has no part in it. Deleted elements free their number, and elements without a number, or
// with a factory number such as 1, take none.
TEST_F (PresetDocumentsTest, FreeUserSlotsComeFromTheFileAlone)
{
    auto manager = makeManager();
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25) << "no file";

    writeSettingsFile (R"(<Kestrune><presets><preset _No_="1000"/><preset _No_="1002"/><preset _Name_="no number"/>
                          <preset _No_="1"/></presets></Kestrune>)");
    // 1000 and 1002 are taken, which leaves 1001 as the first gap: 1001 - 1000 + 25 is 26.
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 26);

    writeSettingsFile (
        R"(<Kestrune><presets><preset _No_="1000" _Deleted_="1"/><preset _No_="1001"/></presets></Kestrune>)");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25);

    writeSettingsFile (R"(<Foreign><PRESETS><Preset _No_="1000"/></PRESETS></Foreign>)");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 26) << "any root, names in any case";

    juce::String all = "<Kestrune><presets>";

    // The sixty numbers 1000 to 1059 stand for slots 25 to 84. With all of them in use there is no
    // free slot, and -1 says so.
    for (int number = 1000; number < 1060; ++number)
        all << "<preset _No_=\"" << number << "\"/>";

    writeSettingsFile (all + "</presets></Kestrune>");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), -1);

    writeSettingsFile ("<Kestrune><settings/></Kestrune>");
    // A document without a presets element is valid and leaves all user numbers free.
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25);
}

// Storing moves the edits from the current preset to the new one: slot 25 gets the gain of 7.0 and
// becomes current, while slot 2, where the edit was made, goes back to Bright's 4.0. The parameter
// itself keeps 7.0 throughout, so nothing jumps for the user.
TEST_F (PresetDocumentsTest, StoringAUserPresetMovesTheEditsIntoIt)
{
    auto manager = makeFactoryManager();
    manager->selectPreset (2, true);
    manager->getParameter (gain).setValue (7.0, true);
    // Selecting slot 2 and loading the factory document have raised both flags. They are taken
    // here so that the checks below see only what the store raises.
    manager->consumeCurrentPresetChanged();
    manager->consumePresetListChanged();

    const int slot = manager->findFreeUserSlot (settingsName);
    ASSERT_EQ (slot, 25);
    ASSERT_TRUE (manager->storeUserPreset (settingsName, slot, "Mine"));

    EXPECT_EQ (manager->getCurrentPreset(), 25);
    EXPECT_TRUE (manager->consumeCurrentPresetChanged());
    EXPECT_TRUE (manager->consumePresetListChanged());
    EXPECT_EQ (manager->getPresetName (25), "Mine");
    EXPECT_TRUE (manager->findSlot (25)->isStored());
    EXPECT_EQ (manager->findSlot (25)->getValue (gain), 7.0);
    EXPECT_EQ (valueOf (*manager, gain), 7.0);
    EXPECT_EQ (manager->findSlot (2)->getValue (gain), 4.0) << "the factory preset is back at its stored values";

    manager->selectPreset (2, true);
    // Slot 3 got nothing from the factory document and is still the next one after 2.
    EXPECT_EQ (manager->nextPresetIndex(), 3);
    manager->selectPreset (24, true);
    EXPECT_EQ (manager->nextPresetIndex(), 25) << "the stored user preset is selectable";

    const PresetFile file;
    const auto& presets = file.presets;
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0]->getStringAttribute ("bandGain_1"), "7.0");

    // Storing from a user preset returns that one to what the file holds.
    manager->selectPreset (25, true);
    // Slot 25 now carries an unsaved -2.0. Storing it as slot 26 moves that value there and sets
    // slot 25 back to the 7.0 that the file has for it.
    manager->getParameter (gain).setValue (-2.0, true);
    ASSERT_TRUE (manager->storeUserPreset (settingsName, 26, "Second"));
    EXPECT_EQ (manager->findSlot (25)->getValue (gain), 7.0);
    EXPECT_TRUE (manager->findSlot (25)->isStored());
    EXPECT_EQ (manager->findSlot (26)->getValue (gain), -2.0);

    // User slots run from 25 to 84. The list tries the factory slots at both ends, 0 and 24, and
    // the values just outside the whole range, -1 and 85.
    for (const int wrong : { -1, 0, 24, 85 })
        EXPECT_FALSE (manager->storeUserPreset (settingsName, wrong, "Wrong")) << wrong;
}

// Writing, deleting and storing again work on the same element, so the file never gets two
// elements for number 1000. Deletion only sets _Deleted_ to 1; a later store into the slot sets it
// to 0 and replaces the name.
TEST_F (PresetDocumentsTest, ANumberHasOneElementThatDeletionHidesAndAStoreReuses)
{
    auto manager = makeManager();

    ASSERT_TRUE (manager->storeUserPreset (settingsName, 25, "First"));
    manager->getParameter (gain).setValue (1.0, true);
    ASSERT_TRUE (manager->writeCurrentPresetToFile (settingsName));
    EXPECT_EQ (presetElements (*readSettingsFile()).size(), 1u);
    // The document is a temporary that lives until the end of this statement. Keeping the element
    // pointer for a later line would leave it dangling, which is why PresetFile is used where
    // several checks follow.
    EXPECT_EQ (presetElements (*readSettingsFile())[0]->getStringAttribute ("bandGain_1"), "1.0");

    ASSERT_TRUE (manager->markUserPresetDeleted (settingsName, 25));
    EXPECT_EQ (presetElements (*readSettingsFile())[0]->getStringAttribute ("_Deleted_"), "1");
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25);

    ASSERT_TRUE (manager->storeUserPreset (settingsName, 25, "Again"));
    const PresetFile file;
    const auto& presets = file.presets;
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0]->getStringAttribute ("_Deleted_"), "0");
    EXPECT_EQ (presets[0]->getStringAttribute ("_Name_"), "Again");

    EXPECT_FALSE (manager->markUserPresetDeleted (settingsName, -1));
    EXPECT_FALSE (manager->markUserPresetDeleted (settingsName, 85));
    // The name has to be a plain file name; one that leads out of the settings folder is refused
    // even though the slot is valid.
    EXPECT_FALSE (manager->markUserPresetDeleted ("../elsewhere.conf", 25));
}

// Factory slots are written with their position counted from 1: slot 0 gets number 1 and slot 3
// gets number 4. User slots have their own range from 1000, so the two cannot collide.
TEST_F (PresetDocumentsTest, WritingTheCurrentFactoryPresetUsesItsNumber)
{
    auto manager = makeFactoryManager();

    ASSERT_TRUE (manager->writeCurrentPresetToFile (settingsName));
    manager->selectPreset (3, true);
    ASSERT_TRUE (manager->writeCurrentPresetToFile (settingsName));

    const PresetFile file;
    const auto& presets = file.presets;
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0]->getStringAttribute ("_No_"), "1");
    EXPECT_EQ (presets[0]->getStringAttribute ("_Name_"), "Default");
    EXPECT_EQ (presets[1]->getStringAttribute ("_No_"), "4");
}

// Slot 25 finds its element; "loud" cannot be read, so the gain comes from logical. Slot 26 finds
// only a deleted one, which counts as none: the edit of 8.0 is dropped, and values and name return
// to their starting state.
TEST_F (PresetDocumentsTest, RevertingAUserPresetReadsItBackFromTheFile)
{
    writeSettingsFile (R"(<Kestrune><presets>
        <preset _No_="1000" _Name_="Loaded" bandGain_1="loud"><logical bandGain_1="3.25"/></preset>
        <preset _No_="1001" _Name_="Hidden" _Deleted_="1" bandGain_1="5.0"/>
      </presets></Kestrune>)");

    auto manager = makeManager();
    manager->selectPreset (25, true);
    manager->loadCurrentPresetFromFile (settingsName);

    EXPECT_EQ (valueOf (*manager, gain), 3.25);
    EXPECT_EQ (manager->getPresetName (25), "Loaded");
    EXPECT_TRUE (manager->findSlot (25)->isStored());

    manager->selectPreset (26, true);
    manager->getParameter (gain).setValue (8.0, true);
    manager->loadCurrentPresetFromFile (settingsName);
    EXPECT_EQ (valueOf (*manager, gain), 0.0) << "a deleted element is not read";
    EXPECT_FALSE (manager->findSlot (26)->isStored());
    EXPECT_EQ (manager->getPresetName (26), "USER002");
}

// After the default has been overwritten, the file holds number 1 with a gain of 9.0. Storing the
// later edit of 3.0 into slot 25 has to set slot 0 back to that 9.0. Going back to the factory
// document's 0.0 would lose the user's own default.
TEST_F (PresetDocumentsTest, StoringAUserPresetFromTheUsersOwnDefaultKeepsThatDefault)
{
    auto manager = makeFactoryManager();
    manager->getParameter (gain).setValue (9.0, true);
    ASSERT_TRUE (manager->overwriteDefaultPreset (settingsName));

    manager->getParameter (gain).setValue (3.0, true);
    ASSERT_TRUE (manager->storeUserPreset (settingsName, 25, "Mine"));

    EXPECT_EQ (manager->getCurrentPreset(), 25);
    EXPECT_EQ (valueOf (*manager, gain), 3.0);
    EXPECT_TRUE (manager->findSlot (0)->isStored()) << "still the user's own";
    EXPECT_EQ (manager->findSlot (0)->getValue (gain), 9.0) << "its stored values, not the factory's";
}

// Overwriting the default makes slot 0 current with the present values, but unlike a user store it
// leaves the source alone: slot 2 still has the edited 9.0. Reverting marks the file's element as
// deleted and brings back the factory values.
TEST_F (PresetDocumentsTest, OverwritingAndRevertingTheDefaultPreset)
{
    auto manager = makeFactoryManager();
    manager->selectPreset (2, true);
    manager->getParameter (gain).setValue (9.0, true);

    ASSERT_TRUE (manager->overwriteDefaultPreset (settingsName));
    EXPECT_EQ (manager->getCurrentPreset(), 0);
    EXPECT_TRUE (manager->findSlot (0)->isStored());
    EXPECT_EQ (manager->findSlot (0)->getValue (gain), 9.0);
    EXPECT_EQ (valueOf (*manager, gain), 9.0);
    EXPECT_EQ (manager->findSlot (2)->getValue (gain), 9.0) << "slot 2 keeps the edits made on it";

    {
        // The inner scope ends this reading of the file; the one after the revert is a separate
        // read with new contents.
        const PresetFile file;
        ASSERT_EQ (file.presets.size(), 1u);
        EXPECT_EQ (file.presets[0]->getStringAttribute ("_No_"), "1");
        EXPECT_EQ (file.presets[0]->getStringAttribute ("bandGain_1"), "9.0");
    }

    manager->getParameter (gain).setValue (1.0, true);
    ASSERT_TRUE (manager->revertDefaultPreset (settingsName));
    EXPECT_EQ (valueOf (*manager, gain), 0.0) << "the factory Default again";
    // Once reverted, slot 0 no longer counts as stored.
    EXPECT_FALSE (manager->findSlot (0)->isStored());

    const PresetFile file;
    ASSERT_EQ (file.presets.size(), 1u);
    EXPECT_EQ (file.presets[0]->getStringAttribute ("_Deleted_"), "1");
}

// A write that fails has to leave the current preset, its edited value, the slots, the names and
// both change flags as they were. Otherwise the user would see a preset that exists nowhere on
// disk.
TEST_F (PresetDocumentsTest, FailedWritesChangeNothing)
{
    auto manager = makeFactoryManager();
    manager->selectPreset (2, true);
    manager->getParameter (gain).setValue (6.0, true);
    manager->consumePresetListChanged();
    manager->consumeCurrentPresetChanged();

    // The settings file's name is taken by a folder: nothing can be read or written there.
    settingsFile().createDirectory();

    // Nothing can be read, so no number is known to be taken and the first user slot is reported.
    // That says nothing about whether a store into it will succeed.
    EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25);
    EXPECT_FALSE (manager->storeUserPreset (settingsName, 25, "Lost"));
    EXPECT_FALSE (manager->overwriteDefaultPreset (settingsName));
    EXPECT_FALSE (manager->revertDefaultPreset (settingsName));
    EXPECT_FALSE (manager->markUserPresetDeleted (settingsName, 25));
    EXPECT_FALSE (manager->writeCurrentPresetToFile (settingsName));
    // This name and the empty one are refused for what they are, whatever the folder contains.
    EXPECT_FALSE (manager->writeCurrentPresetToFile ("../KZV Vesk ZQ.conf"));
    EXPECT_FALSE (manager->writeCurrentPresetToFile (""));

    EXPECT_EQ (manager->getCurrentPreset(), 2);
    EXPECT_FALSE (manager->consumeCurrentPresetChanged());
    EXPECT_FALSE (manager->consumePresetListChanged());
    EXPECT_EQ (valueOf (*manager, gain), 6.0);
    EXPECT_EQ (manager->getPresetName (25), "USER001");
    EXPECT_FALSE (manager->findSlot (25)->isStored());
    EXPECT_EQ (manager->findSlot (0)->getValue (gain), 0.0);
    EXPECT_TRUE (settingsFile().isDirectory());
}

TEST_F (PresetDocumentsTest, ADamagedSettingsFileIsNeitherReadNorReplaced)
{
    // Cut short; and one quote missing, which JUCE's parser read as a document that lacked the
    // preset's values and the rest of the file.
    for (const juce::String damaged : { R"(<?xml version="1.0" encoding="UTF-8"?>
<Kestrune><presets><preset _No_="1000" _Name_="Precious" bandGain_1="5.0"/></pres)",
                                        R"(<?xml version="1.0" encoding="UTF-8"?>
<Kestrune><presets><preset _No_="1000" _Name_=Precious" bandGain_1="5.0"/><preset _No_="1001" _Name_="Other"/></presets><web a="1"/></Kestrune>)" })
    {
        // Each round needs an empty folder, because the round before leaves both a new settings
        // file and the copy it kept aside.
        presetTest::freshMakerFolder();
        writeSettingsFile (damaged);
        const auto original = settingsFile().loadFileAsString();

        auto manager = makeManager();
        // The text mentions number 1000, yet the slot counts as free: no part of a damaged
        // document is used. Marking the preset as deleted fails, as it would need a document to
        // change.
        EXPECT_EQ (manager->findFreeUserSlot (settingsName), 25);
        EXPECT_FALSE (manager->markUserPresetDeleted (settingsName, 25));

        manager->selectPreset (25, true);
        manager->loadCurrentPresetFromFile (settingsName);
        EXPECT_EQ (valueOf (*manager, gain), 0.0);
        EXPECT_FALSE (manager->findSlot (25)->isStored());
        // Looking for a slot, trying to delete and loading have not altered a byte of the damaged
        // file.
        EXPECT_EQ (settingsFile().loadFileAsString(), original);

        manager->getParameter (gain).setValue (2.0, true);
        // The store succeeds in spite of the damage. The old text goes to a file with .damaged
        // added to the name, and a new document is started that contains only this preset, without
        // Precious or Other.
        ASSERT_TRUE (manager->storeUserPreset (settingsName, 25, "New"));

        EXPECT_EQ (juce::File (makeAppDataPath ("KZV Vesk ZQ.conf.damaged")).loadFileAsString(), original)
            << "the user's presets in it are kept aside";

        const PresetFile file;
        const auto& presets = file.presets;
        ASSERT_EQ (presets.size(), 1u);
        EXPECT_EQ (presets[0]->getStringAttribute ("_Name_"), "New");
    }
}

// Neither manager hears of the other's changes; the file is their only link. Each search for a
// free slot and each load therefore has to read it anew.
TEST_F (PresetDocumentsTest, TwoStoresWritingOneFileSeeEachOthersPresets)
{
    auto first = makeManager();
    auto second = makeManager();

    first->getParameter (gain).setValue (1.0, true);
    ASSERT_TRUE (first->storeUserPreset (settingsName, first->findFreeUserSlot (settingsName), "First"));
    EXPECT_EQ (first->getCurrentPreset(), 25);

    const int free = second->findFreeUserSlot (settingsName);
    ASSERT_EQ (free, 26);
    second->getParameter (gain).setValue (2.0, true);
    ASSERT_TRUE (second->storeUserPreset (settingsName, free, "Second"));

    // The second store picks up the first one's preset and overwrites it, within the second.
    second->selectPreset (25, true);
    second->loadCurrentPresetFromFile (settingsName);
    EXPECT_EQ (second->getPresetName (25), "First");
    EXPECT_EQ (valueOf (*second, gain), 1.0);

    second->getParameter (gain).setValue (3.0, true);
    ASSERT_TRUE (second->writeCurrentPresetToFile (settingsName));

    // This edit was never written, so loading replaces it with the 3.0 that the second manager put
    // into the file.
    first->getParameter (gain).setValue (-5.0, true);
    first->loadCurrentPresetFromFile (settingsName);
    EXPECT_EQ (valueOf (*first, gain), 3.0);
    // Number 1001 was stored by the second manager. The first one skips it all the same, because
    // the search goes by the file.
    EXPECT_EQ (first->findFreeUserSlot (settingsName), 27);

    const PresetFile file;
    const auto& presets = file.presets;
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0]->getStringAttribute ("_Name_"), "First");
    EXPECT_EQ (presets[1]->getStringAttribute ("_Name_"), "Second");
}

// Two instances (in two processes) find the same slot free, and both store a new preset: the
// second goes to the next free slot instead of replacing the first.
TEST_F (PresetDocumentsTest, ANewPresetNeverTakesASlotAnotherStoreTookMeanwhile)
{
    auto first = makeManager();
    auto second = makeManager();
    const int firstSlot = first->findFreeUserSlot (settingsName);
    const int secondSlot = second->findFreeUserSlot (settingsName);
    ASSERT_EQ (firstSlot, 25);
    ASSERT_EQ (secondSlot, 25);

    first->getParameter (gain).setValue (1.0, true);
    ASSERT_TRUE (first->storeUserPreset (settingsName, firstSlot, "First"));
    second->getParameter (gain).setValue (2.0, true);
    ASSERT_TRUE (second->storeUserPreset (settingsName, secondSlot, "Second"));

    EXPECT_EQ (second->getCurrentPreset(), 26);
    EXPECT_EQ (second->getPresetName (26), "Second");
    EXPECT_TRUE (second->findSlot (26)->isStored());
    // The second manager does not load the other's preset into slot 25; it only steps around it.
    EXPECT_FALSE (second->findSlot (25)->isStored());

    {
        const PresetFile file;
        ASSERT_EQ (file.presets.size(), 2u);
        EXPECT_EQ (file.presets[0]->getStringAttribute ("_No_"), "1000");
        EXPECT_EQ (file.presets[0]->getStringAttribute ("_Name_"), "First");
        EXPECT_EQ (file.presets[0]->getStringAttribute ("bandGain_1"), "1.0");
        EXPECT_EQ (file.presets[1]->getStringAttribute ("_No_"), "1001");
        EXPECT_EQ (file.presets[1]->getStringAttribute ("_Name_"), "Second");
        EXPECT_EQ (file.presets[1]->getStringAttribute ("bandGain_1"), "2.0");
    }

    // Every slot taken meanwhile: nothing is stored, nothing replaced.
    for (int slot = 27; slot < ParamManager::presetSlotCount; ++slot)
        ASSERT_TRUE (first->storeUserPreset (settingsName, slot, "Filler " + juce::String (slot)));

    const auto before = settingsFile().loadFileAsString();
    auto late = makeManager();
    EXPECT_FALSE (late->storeUserPreset (settingsName, 25, "Late"));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
    EXPECT_FALSE (late->findSlot (25)->isStored());
}

// Compares the file's bytes, as the layout matters here and not just the content: CR LF at each
// line end, an empty line after the declaration and two spaces of indentation.
TEST_F (PresetDocumentsTest, TheSettingsFileIsWrittenInTheSharedTextFormat)
{
    auto manager = makeManager();
    ASSERT_TRUE (manager->writeCurrentPresetToFile (settingsName));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
    const auto text = bytes.toString();

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kestrune>\r\n  <presets>\r\n"));
    // With all CR LF pairs removed, any line feed that remains had no carriage return before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
}
