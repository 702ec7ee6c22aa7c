/*
 * Checks the panel's menus from both ends: which items they offer in a given state, and what
 * choosing one does. No menu is opened on screen; a test builds one, finds items by id and passes
 * an id to handleMenuResult as if it had been picked. The effects are read back from the
 * controller, the button texts, the stored settings and the fakes that stand in for file choosers
 * and message boxes. A fake chooser keeps its request until the test answers it with choose, so
 * what was asked can be checked before the file is loaded or saved.
 */
#include "tests/gui/smartops/PanelTestSupport.h"

using namespace panelTest;

TEST (PanelMenusTest, MatchOperationsNeedAReference)
{
    PanelFixture f;
    // The fixture has learned input but no reference, which is the state that disables the match
    // operations.
    ASSERT_FALSE (f.controller().hasReference());

    auto items = itemsOf (f.panel->buildOperationMenu());
    ASSERT_NE (findItem (items, 6000), nullptr);
    EXPECT_EQ (findItem (items, 6000)->text, "None");

    // Operation ids count from 5000 in the order of the list, so 5000 is Static Match and 5002
    // Static Deresonate.
    const auto* staticMatch = findItem (items, 5000);
    const auto* dynamicMatch = findItem (items, 5001);
    ASSERT_TRUE (staticMatch != nullptr && dynamicMatch != nullptr);
    EXPECT_EQ (staticMatch->text, "Static Match (reference required)");
    EXPECT_FALSE (staticMatch->enabled);
    EXPECT_EQ (dynamicMatch->text, "Dynamic Match (reference required)");
    EXPECT_FALSE (dynamicMatch->enabled);
    // The separator takes up a number without being an item, so the operation after it has index
    // 5, not 4. Stored operation numbers depend on that gap.
    EXPECT_EQ (findItem (items, 5004), nullptr); // the separator
    EXPECT_EQ (findItem (items, 5002)->text, "Static Deresonate");
    EXPECT_TRUE (findItem (items, 5007)->enabled);

    SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, f.panel.get());
    // The menu is built anew because its texts and enabled states are fixed when it is built.
    // Items are looked up again too, since the old list is replaced.
    items = itemsOf (f.panel->buildOperationMenu());
    EXPECT_EQ (findItem (items, 5000)->text, "Static Match");
    EXPECT_TRUE (findItem (items, 5000)->enabled);
}

TEST (PanelMenusTest, PinkNoiseBecomesTheReference)
{
    PanelFixture f;
    SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, f.panel.get());

    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "Pink Noise");
    // The name is kept in the controller's settings as well as on the button, so a panel made
    // later can show it.
    EXPECT_EQ (f.controller().panelSettings["reference_name"], "Pink Noise");
    EXPECT_TRUE (f.panel->referenceCurveChanged);

    auto& layer = f.panel->getLayer (SmartActionComponent::referenceLayer);
    EXPECT_TRUE (layer.isVisible());
    EXPECT_TRUE (layer.hasData());

    double levels[analysisBandCount];
    f.controller().getReferenceLevels (levels);

    // The curve is flat: the same level in all analysis bands.
    for (const double level : levels)
        EXPECT_DOUBLE_EQ (level, -16.317);

    // The reference menu now offers it back as learned input.
    const auto items = itemsOf (f.panel->buildReferenceMenu());
    EXPECT_TRUE (findItem (items, SmartActionComponent::referenceAsLearned)->enabled);
    EXPECT_TRUE (findItem (items, SmartActionComponent::learnedAsReference)->enabled);
}

TEST (PanelMenusTest, ABadReferenceFileAlertsAndChangesNothing)
{
    PanelFixture f;
    TemporaryFolder folder;
    // The extension is right but the content is not, so the file gets past the chooser's pattern
    // and fails while being read.
    const auto bad = folder.file ("broken.veskzqref");
    ASSERT_TRUE (bad.replaceWithText ("not a reference"));

    SmartActionComponent::handleMenuResult (SmartActionComponent::fromFile, f.panel.get());
    ASSERT_EQ (f.fakes.fileChoosers->shown.size(), 1u);
    const auto& request = f.fakes.fileChoosers->shown[0].request;
    EXPECT_EQ (request.title, "Load Reference from File");
    EXPECT_TRUE (request.patterns.startsWith ("*.veskzqref;"));
    EXPECT_TRUE (request.patterns.contains ("*.wav"));

    // choose answers the chooser, and the load and its alert are over when it returns; nothing is
    // pumped before the checks.
    ASSERT_TRUE (f.fakes.fileChoosers->choose (bad));

    ASSERT_EQ (f.fakes.messageBoxes->shown.size(), 1u);
    const auto& box = f.fakes.messageBoxes->shown[0].box;
    EXPECT_EQ (box.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (box.title, "KZV Vesk ZQ");
    // The message is the controller's error, a line break and the file's name without its folder.
    EXPECT_TRUE (box.message.endsWith ("\nbroken.veskzqref"));
    EXPECT_GT (box.message.indexOf ("\n"), 0); // the controller's error comes first

    EXPECT_FALSE (f.controller().hasReference());
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "None");
    // The folder is remembered even though the load failed, so the next chooser can start where
    // the user was looking.
    EXPECT_EQ (SmartActionComponent::getLastReferenceFolder(), folder.folder.getFullPathName());

    juce::String history;
    f.state().getSetting ("reference_history", "files", history);
    // A file that could not be read must not enter the history.
    EXPECT_TRUE (history.isEmpty());
}

TEST (PanelMenusTest, SavedReferencesProposeACleanName)
{
    PanelFixture f;
    TemporaryFolder folder;
    // The last folder is static and so shared by all panels; setting it here makes the proposed
    // location predictable.
    SmartActionComponent::setLastReferenceFolder (folder.folder.getFullPathName());

    SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, f.panel.get());
    f.panel->getReferenceButton().setButtonText ("AC/DC: Back? <in> \"Black\".|*%\\");
    SmartActionComponent::handleMenuResult (SmartActionComponent::saveActiveReference, f.panel.get());

    ASSERT_EQ (f.fakes.fileChoosers->shown.size(), 1u);
    const auto& shown = f.fakes.fileChoosers->shown[0];
    EXPECT_EQ (shown.request.title, "Save Reference File");
    EXPECT_TRUE (shown.forSaving);
    EXPECT_TRUE (shown.warnAboutOverwriting);
    EXPECT_EQ (shown.request.patterns, "*.veskzqref");
    EXPECT_EQ (shown.request.initialLocation, folder.file ("ACDC Back in Black"));

    const auto target = folder.file ("saved.veskzqref");
    ASSERT_TRUE (f.fakes.fileChoosers->choose (target));
    EXPECT_TRUE (target.existsAsFile());
    // Saving renames the active reference after the file, without its extension.
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "saved");

    juce::String history;
    f.state().getSetting ("reference_history", "files", history);
    // One saved file makes a history of exactly its full path.
    EXPECT_EQ (history, target.getFullPathName());

    // A learned curve is proposed under the instance's cleaned name.
    f.processor->setInstanceName ("Kick/Snare: 2", false);
    SmartActionComponent::handleMenuResult (SmartActionComponent::saveLearnedCurve, f.panel.get());
    // The fake keeps earlier requests, so the second chooser is at index 1.
    ASSERT_EQ (f.fakes.fileChoosers->shown.size(), 2u);
    EXPECT_EQ (f.fakes.fileChoosers->shown[1].request.title, "Save Learned Curve");
    EXPECT_EQ (f.fakes.fileChoosers->shown[1].request.initialLocation.getFileName(), "KickSnare 2");
}

TEST (PanelMenusTest, AFailedSaveAlertsWithTheFileName)
{
    PanelFixture f;
    SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, f.panel.get());
    SmartActionComponent::handleMenuResult (SmartActionComponent::saveActiveReference, f.panel.get());
    // The parent folder does not exist, so the file cannot be created.
    ASSERT_TRUE (f.fakes.fileChoosers->choose (juce::File ("/nonexistent-folder/deeper/x.veskzqref")));

    ASSERT_EQ (f.fakes.messageBoxes->shown.size(), 1u);
    EXPECT_EQ (f.fakes.messageBoxes->shown[0].box.message, "Can't create file.\nx.veskzqref");
    // The name changes only after a successful save; here it must not become "x".
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "Pink Noise");
}

TEST (PanelMenusTest, SelectAllFollowsTheInstancesTicked)
{
    PanelFixture f;
    f.processor->setInstanceName ("Main", false);
    auto other1 = learnTest::makeProcessor();
    auto other2 = learnTest::makeProcessor();
    other1->setInstanceName ("Bass", false);
    other2->setInstanceName ("Drums", false);
    // In the registry's order, whatever that is.
    const auto others = f.controller().getOtherInstanceNames();
    ASSERT_EQ (others.size(), 2);
    ASSERT_TRUE (others.contains ("Bass") && others.contains ("Drums"));
    // Menu ids follow the position in this list, so the processors are matched to it by name.
    // Assuming the order of creation would tick the wrong one.
    auto& firstOther = others[0] == "Bass" ? *other1 : *other2;
    auto& secondOther = others[0] == "Bass" ? *other2 : *other1;

    auto items = itemsOf (f.panel->buildLearnTargetsMenu());
    const auto* self = findItem (items, SmartActionComponent::thisInstance);
    ASSERT_NE (self, nullptr);
    EXPECT_EQ (self->text, "Main (this plugin)");
    EXPECT_TRUE (self->ticked);
    // This instance takes part in learning in any case, so its item is ticked and cannot be
    // changed.
    EXPECT_FALSE (self->enabled);
    EXPECT_FALSE (findItem (items, SmartActionComponent::selectAllInstances)->ticked);

    // Ticked one by one in order: "Select All" comes on.
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOtherInstance, f.panel.get());
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOtherInstance + 1, f.panel.get());
    items = itemsOf (f.panel->buildLearnTargetsMenu());
    EXPECT_TRUE (findItem (items, SmartActionComponent::selectAllInstances)->ticked);
    EXPECT_TRUE (findItem (items, SmartActionComponent::firstOtherInstance)->ticked);
    EXPECT_TRUE (findItem (items, SmartActionComponent::firstOtherInstance + 1)->ticked);

    // Ticking one afterwards clears "Select All" and toggles only that one.
    SmartActionComponent::handleMenuResult (SmartActionComponent::firstOtherInstance + 1, f.panel.get());
    items = itemsOf (f.panel->buildLearnTargetsMenu());
    EXPECT_FALSE (findItem (items, SmartActionComponent::selectAllInstances)->ticked);
    EXPECT_TRUE (findItem (items, SmartActionComponent::firstOtherInstance)->ticked);
    EXPECT_FALSE (findItem (items, SmartActionComponent::firstOtherInstance + 1)->ticked);

    // LEARN then starts this instance and the ticked one only.
    f.panel->getLearnButton().setEnabled (true);
    // The same button starts and stops, depending on whether the controller is learning at the
    // time of the click.
    f.panel->buttonClicked (&f.panel->getLearnButton());
    EXPECT_TRUE (f.controller().isLearning());
    EXPECT_TRUE (firstOther.getLearnController().isLearning());
    EXPECT_FALSE (secondOther.getLearnController().isLearning());

    // And stops every learning instance.
    f.panel->buttonClicked (&f.panel->getLearnButton());
    EXPECT_FALSE (f.controller().isLearning());
    EXPECT_FALSE (firstOther.getLearnController().isLearning());
}

TEST (PanelMenusTest, EveryResultEndsWithALayoutAndANullPanelIsIgnored)
{
    PanelFixture f;
    // The button is moved out of place by hand, so finding it back at its bounds proves that a
    // layout took place.
    f.panel->getLearnButton().setBounds (0, 0, 1, 1);
    // JUCE menus give 0 when they are dismissed without a choice.
    SmartActionComponent::handleMenuResult (0, f.panel.get());
    EXPECT_EQ (f.panel->getLearnButton().getBounds(), juce::Rectangle<int> (145, 214, 181, 31));

    f.panel->getLearnButton().setBounds (0, 0, 1, 1);
    // An id that belongs to no item still ends with a layout.
    SmartActionComponent::handleMenuResult (4242, f.panel.get());
    EXPECT_EQ (f.panel->getLearnButton().getX(), 145);

    // JUCE's menu callbacks bound to a component pass null once that component has been deleted,
    // so the static handler has to accept it.
    SmartActionComponent::handleMenuResult (SmartActionComponent::pinkNoise, nullptr);
    EXPECT_FALSE (f.controller().hasReference());
}

TEST (PanelMenusTest, TheCachePreferenceToggles)
{
    PanelFixture f;
    auto& preference = f.processor->getPreferences().getParameter (GlobalParamList::cacheAnalysedAudioFiles);
    // The value is read first and the expectations follow from it, so the test works whether the
    // preference starts as 0 or 1.
    const int before = preference.getIntValue();
    EXPECT_EQ (findItem (itemsOf (f.panel->buildSaveMenu()), SmartActionComponent::cacheAnalysedFiles)->ticked,
               before == 1);

    SmartActionComponent::handleMenuResult (SmartActionComponent::cacheAnalysedFiles, f.panel.get());
    EXPECT_EQ (preference.getIntValue(), before == 1 ? 0 : 1);
    EXPECT_EQ (findItem (itemsOf (f.panel->buildSaveMenu()), SmartActionComponent::cacheAnalysedFiles)->ticked,
               before != 1);

    // Written to the maker's file.
    const auto file = juce::File (f.processor->getPreferences().getFullPath());
    // The key in the file is spelled with "Analyzed", unlike the enum's name. Changing it would
    // lose the stored setting.
    EXPECT_TRUE (file.loadFileAsString().contains ("cacheAnalyzedAudioFiles"));
}

TEST (PanelMenusTest, AnotherInstanceLendsItsLearnedCurve)
{
    PanelFixture f;
    f.processor->setInstanceName ("Main", false);
    auto other = learnTest::makeProcessor();
    other->setInstanceName ("Guitar", false);

    auto items = itemsOf (f.panel->buildReferenceMenu());
    // The reference menu numbers the other instances from firstInstance, while the learn targets
    // menu uses firstOtherInstance.
    ASSERT_NE (findItem (items, SmartActionComponent::firstInstance), nullptr);
    EXPECT_EQ (findItem (items, SmartActionComponent::firstInstance)->text, "Guitar");
    // An instance without a learned curve is listed but cannot be chosen.
    EXPECT_FALSE (findItem (items, SmartActionComponent::firstInstance)->enabled); // nothing learned yet

    learnTest::learnSignal (*other, learnTest::pinkNoise (2, 48000, 9));
    items = itemsOf (f.panel->buildReferenceMenu());
    EXPECT_TRUE (findItem (items, SmartActionComponent::firstInstance)->enabled);

    SmartActionComponent::handleMenuResult (SmartActionComponent::firstInstance, f.panel.get());
    EXPECT_TRUE (f.controller().hasReference());
    // The reference takes the name of the instance that lent it.
    EXPECT_EQ (f.panel->getReferenceButton().getButtonText(), "Guitar");
}
