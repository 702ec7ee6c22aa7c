// The panel's four menus and the handler of their results.

#include "gui/smartops/SmartActionComponent.h"

#include "params/state/StateController.h"
#include "processor/KestruneAudioProcessor.h"
#include "smartops/LearnController.h"

namespace
{
const juce::String referenceRequired (" (reference required)");
// The spaces belong to the separator: "A > x" is entry x of group A, while "A>x" stays a plain
// name at the top level.
const juce::String groupSeparator (" > ");
} // namespace

// The ticks are fixed when the menu is built. A pick comes back through handleMenuResult and
// changes learnInstances or learnAllInstances, so it shows the next time the menu is opened.
juce::PopupMenu SmartActionComponent::buildLearnTargetsMenu()
{
    const auto others = learnController->getOtherInstanceNames();

    // The string arrays compare by length, order and exact text, so names picked one by one turn
    // Select All on only when they stand in the controller's order.
    if (learnInstances == others)
        learnAllInstances = true;

    juce::PopupMenu menu;
    menu.addSectionHeader ("Trigger LEARN for plugin instances:");
    // Listed for information: the item is disabled, so it can't be picked, and handleResult has no
    // branch for its id.
    menu.addItem (thisInstance, learnController->getProcessor().getInstanceName() + " (this plugin)", false, true);

    // The id carries the position in the list: 8004 stands for others[2].
    for (int i = 0; i < others.size(); ++i)
        menu.addItem (firstOtherInstance + i, others[i], true,
                      learnAllInstances || learnInstances.contains (others[i]));

    menu.addSeparator();
    menu.addItem (selectAllInstances, "Select All", true, learnAllInstances);
    return menu;
}

juce::PopupMenu SmartActionComponent::buildReferenceMenu()
{
    juce::PopupMenu menu;
    menu.addItem (fromFile, "From File...");

    // Kept in a member because the result carries only a position: handleResult resolves id 1002
    // as otherInstanceNames[2]. Asking the controller again at that point could hit another name
    // if an instance came or went while the menu was open.
    otherInstanceNames = learnController->getOtherInstanceNames();
    juce::PopupMenu instances;

    for (int i = 0; i < otherInstanceNames.size(); ++i)
        instances.addItem (firstInstance + i, otherInstanceNames[i],
                           learnController->canUseInstanceAsReference (otherInstanceNames[i]), false);

    menu.addSubMenu ("From Plugin Instance", instances, true);
    menu.addItem (pinkNoise, "Pink Noise");
    menu.addSeparator();
    menu.addItem (learnedAsReference, "Use Learned Input As Reference", hasUsableLearnedInput(), false);
    menu.addItem (referenceAsLearned, "Set Reference As Learned Input", learnController->hasReference(), false);

    if (learnController->canShowReferenceOnDisplay())
    {
        menu.addSeparator();
        menu.addItem (showReference, "Show Reference On The Main Display", true, showReferenceOnDisplay);
    }

    menu.addSeparator();
    menu.addSectionHeader ("Last References");
    // Read at each build, because addToReferenceHistory writes only the stored setting and leaves
    // referenceHistory as it was.
    loadReferenceHistory();

    // Only the bare file name is shown, so files of the same name in different folders look alike;
    // the id still leads to the full path.
    for (int i = 0; i < referenceHistory.size(); ++i)
        menu.addItem (firstHistoryEntry + i, juce::File (referenceHistory[i]).getFileNameWithoutExtension());

    return menu;
}

juce::PopupMenu SmartActionComponent::buildSaveMenu()
{
    auto& preferences = learnController->getProcessor().getPreferences();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Create reference file from:");
    menu.addItem (saveLearnedCurve, "Learned Curve", hasUsableLearnedInput(), false);
    menu.addItem (saveActiveReference, "Active Reference", learnController->hasReference(), false);
    menu.addSeparator();
    menu.addSectionHeader ("Preferences");
    // Any value other than 1 counts as off, the same test that toggleCachePreference and
    // finishFileAnalysis use.
    menu.addItem (cacheAnalysedFiles, "Automatically cache analyzed audio files", true,
                  preferences.getParameter (GlobalParamList::cacheAnalysedAudioFiles).getIntValue() == 1);
    return menu;
}

// Turns the controller's flat list into a menu: an empty name becomes a separator, a plain name an
// item, and a run of grouped names a submenu. An operation's index is its position in the flat
// list with the empty names counted, so ids stay 5000 plus that position at either menu level.
juce::PopupMenu SmartActionComponent::buildOperationMenu()
{
    operationNames = learnController->getOperationNames();
    const bool hasReference = learnController->hasReference();

    const auto addOperation = [&] (juce::PopupMenu& menu, int index, const juce::String& text) {
        // An operation that lacks its reference is greyed with the reason but keeps its tick, so a
        // selected operation stays recognisable after the reference has been cleared.
        if (learnController->operationNeedsReference (index) && ! hasReference)
            menu.addItem (firstOperation + index, text + referenceRequired, false, index == selectedOperation);
        else
            menu.addItem (firstOperation + index, text, true, index == selectedOperation);
    };

    juce::PopupMenu menu;
    menu.addItem (noOperation, "None");
    menu.addSeparator();

    for (int i = 0; i < operationNames.size(); ++i)
    {
        const auto& name = operationNames[i];

        if (name.isEmpty())
        {
            menu.addSeparator();
            continue;
        }

        if (! name.contains (groupSeparator))
        {
            addOperation (menu, i, name);
            continue;
        }

        // A run of names with the same group part makes one submenu.
        const auto group = name.upToFirstOccurrenceOf (groupSeparator, false, false);
        juce::PopupMenu submenu;

        // Shares i with the outer loop, so the ids go on counting through the flat list while the
        // submenu fills.
        for (; i < operationNames.size(); ++i)
        {
            const auto& member = operationNames[i];

            if (! member.contains (groupSeparator)
                || member.upToFirstOccurrenceOf (groupSeparator, false, false) != group)
                break;

            addOperation (submenu, i, member.fromFirstOccurrenceOf (groupSeparator, false, false));
        }

        // The inner loop stops on the first name that isn't in the group, and the outer ++i would
        // skip it. With "A > x", "A > y", "B" it stops at 2, this makes it 1, and the outer loop
        // goes on at 2 with "B".
        --i;
        menu.addSubMenu (group, submenu, true);
    }

    return menu;
}

void SmartActionComponent::showMenu (juce::PopupMenu menu, juce::Component& anchor, int minimumWidth)
{
    menu.setLookAndFeel (&lookAndFeel);
    // Returns at once; the choice arrives later in handleMenuResult. The item height is cut to
    // whole pixels: 24 at scale 1, 49 at scale 2.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&anchor)
                            .withMinimumWidth (minimumWidth)
                            .withStandardItemHeight ((int) (24.5 * (double) scale)),
                        juce::ModalCallbackFunction::forComponent (handleMenuResult, this));
}

//==============================================================================
void SmartActionComponent::handleMenuResult (int result, SmartActionComponent* panel)
{
    // The framework passes null once the panel is gone.
    if (panel == nullptr)
        return;

    // Handling a result runs controller, dialog and file chooser code, during which the panel may
    // be deleted. The pointer turns null in that case and the layout is left out.
    const juce::Component::SafePointer<SmartActionComponent> self (panel);
    panel->handleResult (result);

    if (self != nullptr)
        panel->resized();
}

// Single ids are tested by equality, lists by range with the first id taken off to give the
// position. The ranges must stay apart: instances 1000 to 1999, history 2000 to 2999, operations
// 5000 to 5999 with "None" at 6000. A dismissed menu gives 0, which matches no branch.
void SmartActionComponent::handleResult (int result)
{
    if (result == fromFile)
    {
        chooseReferenceFile();
    }
    else if (result == learnedAsReference)
    {
        learnController->useLearnedInputAsReference();

        // The name changes only if the controller really holds a reference afterwards;
        // setReferenceName then also shows the curve, stores the name and runs the operation
        // again.
        if (learnController->hasReference())
            setReferenceName ("Learned Input");
    }
    else if (result == pinkNoise)
    {
        learnController->usePinkNoiseReference();

        if (learnController->hasReference())
            setReferenceName ("Pink Noise");
    }
    else if (result == referenceAsLearned)
    {
        if (learnController->setReferenceAsLearnedInput())
        {
            // The steps of setReferenceName are spelled out here because it would show the
            // reference curve, which has to disappear. The preview comes last so that it works
            // with the new learned input and no reference.
            showLearnedCurve();
            learnController->clearReference();
            layers[referenceLayer].setVisible (false);
            referenceButton.setButtonText ("None");
            learnController->panelSettings.set ("reference_name", "None");
            runOperation();
        }
    }
    else if (result == showReference)
    {
        showReferenceOnDisplay = ! showReferenceOnDisplay;

        // Raised only when switching on, so that the product editor takes over a curve that may
        // have been loaded while the display was off.
        if (showReferenceOnDisplay)
            referenceCurveChanged = true;
    }
    else if (result >= firstInstance && result < firstHistoryEntry)
    {
        const auto name = otherInstanceNames[result - firstInstance];

        // A position past the end of the list gives an empty string, which ends the test before
        // the controller is asked.
        if (name.isNotEmpty() && learnController->setReferenceFromInstance (name) && learnController->hasReference())
            setReferenceName (name);
    }
    else if (result >= firstHistoryEntry && result < 3000)
    {
        // Splits the setting and drops duplicates just as loadReferenceHistory does, so a position
        // in the menu finds the same path: id 2002 is entries[2].
        juce::String value;
        stateController->getSetting ("reference_history", "files", value);
        juce::StringArray entries;
        entries.addTokens (value, "|", "");
        entries.removeDuplicates (false);
        const auto path = entries[result - firstHistoryEntry];

        // On failure the empty path adds nothing but makes addToReferenceHistory drop entries
        // whose file is gone. A file that exists but can't be loaded keeps its place.
        if (path.isEmpty() || ! loadReference (path))
        {
            addToReferenceHistory ({});
            runOperation();
        }
    }
    else if (result >= firstOperation && result <= noOperation)
    {
        // Passes the menu id, not the index: selectOperation takes off firstOperation itself, so
        // 5003 selects operation 3.
        selectOperation (result);
    }
    else if (result == saveLearnedCurve)
    {
        saveLearnedCurveToFile();
    }
    else if (result == saveActiveReference)
    {
        saveReferenceToFile();
    }
    else if (result == cacheAnalysedFiles)
    {
        toggleCachePreference();
    }
    else if (result == selectAllInstances)
    {
        learnAllInstances = true;
    }
    else if (result >= firstOtherInstance && result < 9000)
    {
        toggleLearnInstance (result - firstOtherInstance);
    }
}

void SmartActionComponent::selectOperation (int result)
{
    if (result == noOperation)
    {
        selectedOperation = -1;

        // Hidden right here instead of waiting for updateControls in the next frame.
        for (auto* component :
             std::initializer_list<juce::Component*> { &fromSlider, &toSlider, &amountSlider, &fromLabel, &toLabel,
                                                       &rangeLabel, &matchLoudnessToggle, &bandsLabel, &markers[3] })
            component->setVisible (false);

        operationButton.setButtonText ("None");
        applyButton.setEnabled (false);

        for (auto* target : targetButtons)
        {
            target->setEnabled (false);
            target->setVisible (false);
        }
    }
    else
    {
        selectedOperation = result - firstOperation;
        operationButton.setButtonText (operationNames[selectedOperation]);
    }

    // Every operation starts from the values the panel opened with.
    if (learnController->panelSession.open)
        restoreOpeningValues();
    else
        learnController->cancelOperation();

    // Must follow the return to the opening values, or the new preview would build on the previous
    // one. It also runs for "None", which gets that choice saved with the settings.
    runOperation();
    bigStatusLabel.setText ({}, juce::dontSendNotification);
    smallStatusLabel.setText ({}, juce::dontSendNotification);
}

void SmartActionComponent::toggleCachePreference()
{
    auto& preferences = learnController->getProcessor().getPreferences();
    auto& preference = preferences.getParameter (GlobalParamList::cacheAnalysedAudioFiles);
    const double value = preference.getIntValue() == 1 ? 0.0 : 1.0;
    preference.setNormalisedValue (preference.convertToNormalised (value), true, ParameterChange::allPending);
    preferences.saveAndStamp();
}

void SmartActionComponent::toggleLearnInstance (int index)
{
    // Dropped first, because while it is set buildLearnTargetsMenu ticks every other instance
    // whatever learnInstances holds.
    learnAllInstances = false;
    const auto name = learnController->getOtherInstanceNames()[index];

    // Empty when the position is past the end, for instance after an instance has closed while the
    // menu was open.
    if (name.isEmpty())
        return;

    if (learnInstances.contains (name))
        learnInstances.removeString (name);
    else
        learnInstances.add (name);
}

//==============================================================================
void SmartActionComponent::chooseReferenceFile()
{
    FileChoosers::Request request;
    request.title = "Load Reference from File";
    request.initialLocation = juce::File (getLastReferenceFolder());
    // Both kinds of file go through one chooser; loadReference tells them apart by the extension.
    request.patterns = learnController->getReferenceFilePattern() + ";" + formatManager.getWildcardForAllFormats();

    // The answer may come after the panel is gone, so the callback holds a weak pointer instead of
    // this. A default File means that nothing was chosen.
    const juce::Component::SafePointer<SmartActionComponent> self (this);
    ports.fileChoosers->chooseFileToOpen (request, [self] (const juce::File& file) {
        if (self == nullptr || file == juce::File())
            return;

        // Stored before loading, so the next chooser starts in this folder even if the load fails.
        setLastReferenceFolder (file.getParentDirectory().getFullPathName());
        self->loadReference (file.getFullPathName());
    });
}

void SmartActionComponent::saveLearnedCurveToFile()
{
    FileChoosers::Request request;
    request.title = "Save Learned Curve";
    // The proposed name has no extension, since cleanFileName also removes dots.
    request.initialLocation = juce::File (getLastReferenceFolder())
                                  .getChildFile (cleanFileName (learnController->getProcessor().getInstanceName()));
    request.patterns = learnController->getReferenceFilePattern();

    const juce::Component::SafePointer<SmartActionComponent> self (this);
    ports.fileChoosers->chooseFileToSave (request, true, [self] (const juce::File& file) {
        if (self == nullptr || file == juce::File())
            return;

        setLastReferenceFolder (file.getParentDirectory().getFullPathName());

        // Only a file that was really written enters the history. The active reference and its
        // name stay as they are.
        if (self->learnController->saveLearnedCurveFile (file))
            self->addToReferenceHistory (file.getFullPathName());
        else
            self->showSaveAlert (file);
    });
}

void SmartActionComponent::saveReferenceToFile()
{
    FileChoosers::Request request;
    request.title = "Save Reference File";
    request.initialLocation =
        juce::File (getLastReferenceFolder()).getChildFile (cleanFileName (referenceButton.getButtonText()));
    request.patterns = learnController->getReferenceFilePattern();

    const juce::Component::SafePointer<SmartActionComponent> self (this);
    ports.fileChoosers->chooseFileToSave (request, true, [self] (const juce::File& file) {
        if (self == nullptr || file == juce::File())
            return;

        setLastReferenceFolder (file.getParentDirectory().getFullPathName());

        if (self->learnController->saveReferenceFile (file))
        {
            // setReferenceName isn't used because the curve is the same and only its name changes,
            // so no redraw or new preview is needed.
            self->referenceButton.setButtonText (file.getFileNameWithoutExtension());
            self->learnController->panelSettings.set ("reference_name", file.getFileNameWithoutExtension());
            self->addToReferenceHistory (file.getFullPathName());
        }
        else
        {
            self->showSaveAlert (file);
        }
    });
}

void SmartActionComponent::showSaveAlert (const juce::File& file)
{
    showAlert ("Can't create file.\n" + file.getFileName());
}

void SmartActionComponent::showAlert (const juce::String& message)
{
    MessageBoxes::Box box;
    box.icon = juce::MessageBoxIconType::WarningIcon;
    box.title = "KZV Vesk ZQ";
    box.message = message;
    box.associatedComponent = this;
    ports.messageBoxes->showMessage (box);
}
