#include "gui/shell/editor/KestruneEditor.h"

#include "gui/shell/editor/OrphanedPress.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/widgets/ParamManagerComponent.h"

#include <cmath>

namespace
{
std::atomic<std::uint64_t> nextSerial { 1 };

juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}
} // namespace

KestruneEditor::KestruneEditor (KestruneAudioProcessor& processorToEdit, ShellPorts portsToUse)
    : juce::AudioProcessorEditor (processorToEdit),
      kestruneProcessor (processorToEdit),
      stateController (processorToEdit.getStateController()),
      ports (std::move (portsToUse)),
      latestVersion (KestruneAudioProcessor::version),
      timerThread (std::make_unique<TimerThread>()),
      serial (nextSerial++)
{
    // The newest version known: this build's when it opens an editor for the first time,
    // otherwise the last answer of the update check stored by any instance.
    const juce::String build (KestruneAudioProcessor::version);
    juce::String storedLatest, lastBuild;
    stateController.getSetting ("last_update_check", "version", storedLatest);
    stateController.getSetting ("current_version", "version", lastBuild);

    if (lastBuild != build)
    {
        stateController.setSetting ("current_version", "version", build);
        stateController.setSetting ("last_update_check", "version", build);
        storedLatest = build;
    }

    if (storedLatest.isNotEmpty())
        latestVersion = storedLatest;

    setOpaque (true);
    updateRequest.addListener (this);

    // Clamped here, snapped to 1.0, 1.25 or 1.5 by the first setUiScale (the first tick's).
    juce::String storedScale;

    if (! stateController.getSetting ("ui_scale", "scale", storedScale) || storedScale.isEmpty())
        stateController.setSetting ("ui_scale", "scale", "1.0");
    else
        uiScale = juce::jlimit (1.0f, 1.5f, parseScaleText (storedScale));

    juce::LookAndFeel::setDefaultLookAndFeel (&overlayLookAndFeel);

    tooltipWindow.setLookAndFeel (&toolbarLookAndFeel);
    tooltipWindow.setOpaque (false);

    addToolbarButtons();
    fillPresetList();

    for (auto* button : { &previousPresetButton, &nextPresetButton })
        addAndMakeVisible (*button);

    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);

    addKeyListener (this);

    // A press held on the editor's controls as it goes hears no release: the framework's pointer,
    // which every editor of the process shares, would take the button for held and turn the next
    // press in any of them away (OrphanedPress).
    endPressWhenDeleted (*this);

    // The product editor's first tick refreshes every control.
    stateController.setChangeFlagsOnAll (ParameterChange::editorPending);

    addDispatchEntries();
    modalGuard.setRule ([this] { return isBlockedByOwnWindows(); }, [this] { bringOwnWindowsToFront(); });
    joinLiveEditors();

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();

    setSize (scaled (baseWidth), scaled (baseHeight) + toolbarHeight);

    juce::String storedRate;

    if (! stateController.getSetting ("refreshRate", "fps", storedRate) || storedRate.trim().isEmpty())
    {
        stateController.setSetting ("refreshRate", "fps", "25");
        storedRate = "25";
    }

    setFrameRate (storedRate.getIntValue());

    // The processor notes on the message thread that an editor is open, once the framework
    // holds this one.
    kestruneProcessor.requestDeferredWork();
}

KestruneEditor::~KestruneEditor()
{
    timerThread->stop (5000);
    leaveLiveEditors();
    handOverDefaultLookAndFeel();
    tooltipWindow.hideTip();
    juce::PopupMenu::dismissAllActiveMenus();

    // What the windows of the editor were about goes with it. A local data export or import
    // runs on: it belongs to the instance.
    for (auto* windows : getPortWindows())
        windows->closeAll();

    // Cancels a transfer in progress and waits for the thread: it calls this editor.
    updateRequest.stop();
    endOpenGestures();
    kestruneProcessor.endWheelRun();
    closeDialog();
    closeHelpOverlay();
    closeInfoBanner();
    removeKeyListener (this);

    // ... and that it went, once the framework let go of it.
    kestruneProcessor.requestDeferredWork();
}

void KestruneEditor::addToolbarButtons()
{
    const std::pair<juce::ToggleButton*, juce::juce_wchar> glyphButtons[] = {
        { &undoButton, IconGlyph::arrowLeft },       { &redoButton, IconGlyph::arrowRight },
        { &helpButton, IconGlyph::question },        { &settingsButton, IconGlyph::cog },
        { &editionButton, IconGlyph::unlockAlt },    { &previousPresetButton, IconGlyph::caretUp },
        { &nextPresetButton, IconGlyph::caretDown },
    };

    for (const auto& [button, codePoint] : glyphButtons)
    {
        button->setLookAndFeel (&symbolLookAndFeel);
        button->setButtonText (glyph (codePoint));
        button->addListener (this);
    }

    helpButton.setRepaintsOnMouseActivity (true);
    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffa500));

    for (auto* button : { &undoButton, &redoButton, &helpButton, &settingsButton, &editionButton })
        addAndMakeVisible (*button);

    stateAButton.setTooltip ("State A");
    stateAButton.setLookAndFeel (&stateALookAndFeel);
    stateBButton.setTooltip ("State B");
    stateBButton.setLookAndFeel (&stateBLookAndFeel);
    copyAtoBButton.setTooltip ("Copy A to B");
    copyAtoBButton.setLookAndFeel (&toolbarLookAndFeel);
    copyBtoAButton.setTooltip ("Copy B to A");
    copyBtoAButton.setLookAndFeel (&toolbarLookAndFeel);

    for (auto* button : { &stateAButton, &stateBButton, &copyAtoBButton, &copyBtoAButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

void KestruneEditor::fillPresetList()
{
    presetComboBox.setLookAndFeel (&toolbarLookAndFeel);
    presetComboBox.setEditableText (false);
    presetComboBox.setJustificationType (juce::Justification::centredLeft);

    const auto& manager = stateController.getManager();
    const int factoryCount = manager.getFactoryCount();
    const int userCount = stateController.getUserPresetCount();

    for (int slot = 0; slot < factoryCount; ++slot)
        presetComboBox.addItem (stateController.getPresetName (slot), slot + 1);

    if (userCount > 0)
    {
        presetComboBox.addSeparator();

        for (int slot = factoryCount; slot < factoryCount + userCount; ++slot)
        {
            presetComboBox.addItem (stateController.getPresetName (slot), slot + 1);

            const platform::ScopedLock lock (stateController.getLock());
            presetComboBox.setItemEnabled (slot + 1, ! manager.isEmptyUserSlot (slot));
        }
    }

    presetComboBox.addListener (this);
    // The box lives inside the editor: while it can call, the editor is there.
    presetComboBox.onMenuResult = [this] (int id) { handleMenuResult (id); };
    presetComboBox.setSelectedId (manager.getCurrentPreset() + 1, juce::dontSendNotification);
    addAndMakeVisible (presetComboBox);
}

//==============================================================================
void KestruneEditor::showInfoBanner (juce::Colour colour, const juce::String& text, const juce::String& actionMessage,
                                     int timeoutMs, bool closesOnRestart)
{
    auto banner = std::make_unique<InfoBanner> (colour, text, actionMessage, timeoutMs);
    banner->setBounds (0, 0, getWidth(), toolbarHeight);

    closeInfoBanner();
    infoBanner = std::move (banner);
    infoBanner->addChangeListener (this);
    infoBanner->addActionListener (this);
    bannerClosesOnRestart = closesOnRestart;

    infoBanner->setScale (uiScale);
    infoBanner->resized();
    addAndMakeVisible (*infoBanner);
}

void KestruneEditor::closeInfoBanner()
{
    if (infoBanner == nullptr)
        return;

    removeChildComponent (infoBanner.get());

    // Deleting it drops a close request it has sent and not yet delivered.
    infoBanner.reset();
}

//==============================================================================
int KestruneEditor::scaled (int value) const noexcept
{
    return (int) std::floor ((double) value * uiScale + 0.5);
}

juce::String KestruneEditor::getProductPage()
{
    juce::String site;
    stateController.getSetting ("web", "site", site);
    site = site.trim();

    while (site.endsWithChar ('/'))
        site = site.dropLastCharacters (1);

    return site.isEmpty() ? juce::String() : site + "/kzv-vesk-zq/";
}

void KestruneEditor::openProductPage()
{
    const auto page = getProductPage();

    if (page.isNotEmpty() && ports.links != nullptr)
        ports.links->openLink (page);
}

//==============================================================================
void KestruneEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() && isEnabled())
        showContextMenu (event);
}

void KestruneEditor::parentHierarchyChanged()
{
    if (auto* peer = getPeer())
        endOrphanedPress (*peer);
}

void KestruneEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void KestruneEditor::resized()
{
    followEditorSizeInHostWindow();

    const int g = scaled (1), t = scaled (3), bw = scaled (24), bh = scaled (22), hh = scaled (11);
    const int abw = scaled (36), gap = scaled (14);

    curtain.setBounds (getLocalBounds());

    editionButton.setBounds (getWidth() - toolbarRightInset - g - bw - t, t, bw, bh);
    settingsButton.setBounds (editionButton.getX() - g - bw, t, bw, bh);
    helpButton.setBounds (settingsButton.getX() - g - bw, t, bw, bh);

    undoButton.setBounds (t + toolbarLeftInset, t, bw, bh);
    redoButton.setBounds (undoButton.getRight() + g, t, bw, bh);

    if (presetComboBox.getScale() != uiScale)
        presetComboBox.setScale (uiScale);

    // The row ends before the help button.
    const int preferredWidth =
        presetComboBox.getPreferredWidth() < 0 ? scaled (214) : presetComboBox.getPreferredWidth();
    const int widest = helpButton.getRight() - redoButton.getRight() + g - 5 * gap - 2 * abw - bw;
    presetComboBox.setBounds (redoButton.getRight() + gap, t, juce::jmax (0, juce::jmin (preferredWidth, widest)), bh);

    previousPresetButton.setBounds (presetComboBox.getRight() + g, t, bw, hh);
    nextPresetButton.setBounds (presetComboBox.getRight() + g, previousPresetButton.getBottom(), bw, hh);

    // Each pair shares one place; the frame tick shows the one for the selected state.
    for (auto* button : { &stateAButton, &stateBButton })
        button->setBounds (previousPresetButton.getRight() + gap, t, abw, bh);

    for (auto* button : { &copyAtoBButton, &copyBtoAButton })
        button->setBounds (stateAButton.getRight() + g, t, abw, bh);

    if (helpOverlay != nullptr)
    {
        helpOverlay->setBounds (getLocalBounds());
        helpOverlay->repaint();
    }

    if (infoBanner != nullptr)
        infoBanner->setBounds (0, 0, getWidth(), toolbarHeight);
}

int KestruneEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&component))
        return bound->getParameterIndex();

    for (const auto& [listed, index] : parameterComponents)
        if (listed == &component && listed->isShowing())
            return index;

    return -1;
}
