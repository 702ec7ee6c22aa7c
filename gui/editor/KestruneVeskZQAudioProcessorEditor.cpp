/*
 * Runs the plug-in's editor window: it builds the control panels, sizes and lays them out, and
 * turns slider movements into parameter changes. Sizing runs from updateEditorSize, which reads
 * the remembered size, through setEditorSize, which limits it, to resized, which places the
 * children. Opening or closing the smart-operations panel ends in that same path, so the open flag
 * must be up to date before it starts. Slider drags take their starting values in
 * sliderDragStarted, and group changes are then written by sliderValueChanged through
 * GroupEditing.
 */
#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"

#include "platform/NumberText.h"
#include "processor/DataIds.h"

#include <cmath>

namespace
{
// The parameter holding the analyser mode and its value for a hidden display, the same 4 as in
// EditorFrameData::analyserMode.
constexpr int analyzerModeIndex = 132;
constexpr int analyzerModeHidden = 4;

// The double-click and wheel step of the display's Q: twice Bell Q's normalised step.
float displayWheelStep (StateController& state)
{
    return 2.0f
           * state.getManager()
                 .getParameter (BandControls::parameterIndex (0, BandControls::q))
                 .getNormalisedStep (true);
}

// A remembered size: its number, or 0 for anything that is no plain integer; kept far from
// the int limits so that no arithmetic on it overflows (setEditorSize limits it anyway).
int readRememberedSize (const juce::XmlElement& element, const char* name)
{
    const auto text = element.getStringAttribute (name).trim();

    // A minus sign is accepted only as the first character, so "83-0" and "--5" give 0, as does
    // "12.5" because of its point. A missing attribute reads as empty text and also gives 0.
    if (text.isEmpty() || ! text.containsOnly ("-0123456789") || text.lastIndexOfChar ('-') > 0)
        return 0;

    // Parsed as a double and limited before the cast, because converting a double outside the int
    // range is undefined; "99999999999" becomes 1000000.
    return (int) juce::jlimit (-1.0e6, 1.0e6, text.getDoubleValue());
}
} // namespace

KestruneVeskZQAudioProcessorEditor::KestruneVeskZQAudioProcessorEditor (KestruneVeskZQAudioProcessor& owner,
                                                                        bool* smartOpsOpenFlag, ShellPorts shellPorts)
    : KestruneEditor (owner, shellPorts),
      product (owner),
      smartActionComponent (&owner.getLearnController(), &owner.getStateController(), shellPorts),
      smartOpsOpen (smartOpsOpenFlag),
      display (displayWheelStep (owner.getStateController())),
      controlSets (bands, wideBand, filters, master, controlLabels, owner.getStateController(),
                   [this] (int index, float value) { product.setParameterFromEditor (index, value); }),
      groupEditing (
          [this] (int index) { return stateController.getManager().getParameter (index).getNormalisedValue(); },
          [this] (int index, float value) { product.setParameterFromEditor (index, value); })
{
    controlSets.controlSet = 0;
    hostBypassed = false;
    bandsInFrequencyOrder = true;
    // Refreshed before it is read, so that the editor starts from the current solo state.
    product.refreshData (DataId::bandSolo);
    bandSoloState = product.getDataBool (DataId::bandSolo);
    soloFromModifierKeys = false;

    setOpaque (true);
    background.setOpaque (true);
    background.setInterceptsMouseClicks (false, false);
    // Added before any control, so that it lies behind them all.
    controlsPanel.addAndMakeVisible (background);

    buildControls();

    // The panel itself ignores clicks while its children still take them. It normally covers the
    // whole editor and lies in front of the toolbar controls added in buildControls, so without
    // this it would swallow their clicks.
    controlsPanel.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (controlsPanel);
    darknessLayer.addListener (this);
    addChildComponent (darknessLayer);
    // A child of the editor rather than of the panel, and added after the darkness layer, so it
    // stays in front of that layer.
    addAndMakeVisible (master.bypassButton);

    smartActionComponent.appendSliders (registeredSliders);
    smartActionComponent.addListener (this);
    addChildComponent (smartActionComponent);

    smartOpsWasOpen = false;
    baseWidth = 830;
    baseHeight = 570;
    setUiScale (uiScale);
    switchControlSet (0, false);
    syncDisplayFrequencies();
    product.sendCommand (CommandId::invalidateDisplayCurve, {});
    product.sendCommand (CommandId::requestDynamicGainCurve, {});

    // An editor created while the panel counts as open goes through the usual opening route, so
    // that the panel, the darkness layer and the size change together.
    if (smartOpsPanelOpen())
        setSmartOpsOpen (true);

    // The set the selection calls for, laid out at once, with its states.
    switchControlSet (controlSets.setForSelection(), true);
    // Without this mark updateControlStates could return early and leave the new controls without
    // their states.
    controlStatesDirty = true;
    updateControlStates();
}

KestruneVeskZQAudioProcessorEditor::~KestruneVeskZQAudioProcessorEditor()
{
    // The members go in reverse order: every control before the look-and-feels it uses.
    smartActionComponent.removeListener (this);
}

// The order of the calls matters: it decides the order in which sliders are registered, which
// child lies in front of which, and which controls addCaptions finds.
void KestruneVeskZQAudioProcessorEditor::buildControls()
{
    ControlSetup setup { stateController, *this, *this, *this, registeredSliders, this };

    for (int u = 0; u < (int) bands.size(); ++u)
        bands[(size_t) u].build (u, setup, lookAndFeels, controlsPanel);

    wideBand.build (setup, lookAndFeels, controlsPanel);

    filters.build (setup, lookAndFeels);
    master.build (setup, lookAndFeels);
    filters.addTo (controlsPanel);
    master.addTo (controlsPanel);

    toolbar.build (setup, toolbarLookAndFeel);
    addAndMakeVisible (toolbar.qualityButton);
    addAndMakeVisible (toolbar.channelsCombo);
    addAndMakeVisible (toolbar.displayModeButton);
    displayModeState = 1;
    addAndMakeVisible (toolbar.sidechainModeCombo);

    // Captions go to the children the panel has at this moment. The display and the analyser
    // buttons are added to it later, and the toolbar controls belong to the editor, so none of
    // them gets one.
    addCaptions();

    addAndMakeVisible (toolbar.smartOpsButton);

    display.addListener (this);
    controlsPanel.addAndMakeVisible (display);

    analyserButtons.build (setup, lookAndFeels);
    analyserButtons.addTo (controlsPanel);
}

void KestruneVeskZQAudioProcessorEditor::addCaptions()
{
    std::vector<juce::Component*> raised;
    std::vector<juce::Component*> shifted;

    for (auto& band : bands)
    {
        raised.push_back (&band.gainSlider);
        shifted.push_back (&band.attackSlider);
        shifted.push_back (&band.releaseSlider);
    }

    raised.push_back (&wideBand.gainSlider);
    shifted.push_back (&wideBand.attackSlider);
    shifted.push_back (&wideBand.releaseSlider);

    auto contains = [] (const std::vector<juce::Component*>& list, juce::Component* c) {
        return std::find (list.begin(), list.end(), c) != list.end();
    };

    const auto colour = juce::Colours::white.withMultipliedBrightness (0.95f);
    // A copy of the child list, because the loop adds captions to the same panel and would
    // otherwise change the list it is walking.
    const auto children = controlsPanel.getChildren();

    for (auto* child : children)
    {
        // The name serves as the switch: a control without one gets no caption.
        if (child->getName().isEmpty())
            continue;

        auto* caption = controlLabels.add (new ControlLabel (*child));
        caption->setBufferedToImage (false);
        // Captions are added after the controls and so lie in front of them; clicks must pass
        // through.
        caption->setInterceptsMouseClicks (false, false);
        caption->setJustificationType (juce::Justification::centredTop);
        caption->setColour (juce::Label::textColourId, colour);

        if (contains (raised, child))
        {
            caption->setLookAndFeel (&lookAndFeels.nakedButtonBig);
            caption->setYOffset (scaled (-5));
        }
        else
        {
            caption->setLookAndFeel (&lookAndFeels.nakedButton);
        }

        if (contains (shifted, child))
            caption->setXOffset (scaled (10));

        controlsPanel.addAndMakeVisible (caption);
    }
}

//==============================================================================
// The editor's size is its remembered one within the limits of the new scale.
void KestruneVeskZQAudioProcessorEditor::updateSizeForUiScale()
{
    updateEditorSize();
}

void KestruneVeskZQAudioProcessorEditor::applyUiScale()
{
    // Replaced before anything else takes the new scale, since setEditorSize, resized and
    // switchControlSet all measure by it. The toolbar height goes in as pixels and is not scaled
    // again by EditorGeometry.
    geometry = EditorGeometry { uiScale, toolbarHeight };
    KestruneEditor::applyUiScale();

    background.setScale (uiScale);
    wideBand.routingGraph.setScale (uiScale);
    display.setScale (uiScale);
    lookAndFeels.setScale (uiScale);
    smartActionComponent.setScale (uiScale);
    darknessLayer.setScale (uiScale);

    for (auto& band : bands)
        band.applyScale (uiScale);

    for (auto* caption : controlLabels)
    {
        caption->setScale (uiScale);
        caption->updateBounds();
    }
}

// Chooses between two fixed sizes and a free one. At scale 1.0 with a 28 pixel toolbar, the open
// panel gives 830 + 383 = 1213 by 598, and a hidden display gives 830 by 28 + 236 = 264. Otherwise
// the wanted size counts, within limits.
void KestruneVeskZQAudioProcessorEditor::setEditorSize (int wantedWidth, int wantedHeight)
{
    const auto& g = geometry;
    // Only a free size is remembered. Opening the panel or hiding the display therefore leaves the
    // stored size alone, and it applies again afterwards.
    const bool free = ! smartOpsPanelOpen() && stateController.getValue (analyzerModeIndex) != analyzerModeHidden;
    int width = 0;
    int height = 0;

    if (smartOpsPanelOpen())
    {
        width = std::min (EditorGeometry::maximumSize, g.defaultWidth() + g.panelWidth());
        height = std::min (EditorGeometry::maximumSize, g.defaultHeight());
    }
    else if (! free)
    {
        width = g.defaultWidth();
        height = g.toolbarHeight + g.hiddenDisplayHeight();
    }
    else
    {
        // The display may shrink until the editor has 76 percent of its default height: 598 x 0.76
        // = 454.48, cut to 454. A wanted 700 by 400 thus becomes 830 by 454, and a width of 5000
        // becomes 4096.
        const int smallest = (int) ((double) g.defaultHeight() * 0.76);
        width = juce::jlimit (0, EditorGeometry::maximumSize, std::max (g.defaultWidth(), wantedWidth));
        height = juce::jlimit (0, EditorGeometry::maximumSize, std::max (smallest, wantedHeight));
    }

    if (width == getWidth() && height == getHeight())
        return;

    if (free)
    {
        // The limited size is stored, not the wanted one. A wanted size below 1, such as the 0
        // read when nothing is remembered, stores nothing and opens at the default height instead
        // of the smallest; the width is already the default by then.
        if (wantedWidth >= 1 && wantedHeight >= 1)
        {
            product.getEditorState().setAttribute ("width", width);
            product.getEditorState().setAttribute ("height", height);
        }
        else
        {
            height = g.defaultHeight();
        }
    }

    setSize (width, height);
}

void KestruneVeskZQAudioProcessorEditor::updateEditorSize()
{
    const auto& state = product.getEditorState();
    setEditorSize (readRememberedSize (state, "width"), readRememberedSize (state, "height"));
    // Called explicitly because setEditorSize returns early when the size is unchanged, while the
    // children may still need placing for a new scale or panel state.
    resized();
}

//==============================================================================
void KestruneVeskZQAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The constructor declares the editor opaque, so every pixel has to be painted here.
    g.fillAll (juce::Colour (0xff000000));
}

void KestruneVeskZQAudioProcessorEditor::resized()
{
    const auto& g = geometry;
    const int tb = g.toolbarHeight;

    if (smartOpsPanelOpen())
    {
        // Beside the open panel the controls keep their default size and move right by the panel's
        // width.
        controlsPanel.setBounds (g.panelWidth(), 0, g.defaultWidth(), g.defaultHeight());
        // Starts below the toolbar, which therefore is not darkened.
        darknessLayer.setBounds (controlsPanel.getX(), tb, controlsPanel.getWidth(),
                                 std::max (0, controlsPanel.getHeight() - tb));
        smartActionComponent.setBounds (0, 0, g.panelWidth(), controlsPanel.getHeight());
    }
    else
    {
        controlsPanel.setBounds (getLocalBounds());
        toolbarRightInset = 0;
    }

    presetComboBox.setPreferredWidth (g.r (190));
    // Set before the base class lays out its part; with the panel open at scale 1.0 the inset is
    // 383, otherwise 0.
    toolbarLeftInset = controlsPanel.getX();
    KestruneEditor::resized();

    const int w = controlsPanel.getWidth();
    const int h = controlsPanel.getHeight();

    background.setBounds (0, tb, w, h - tb);

    for (auto& band : bands)
    {
        band.layout (g, w, h);
        const int set = controlSets.controlSet;
        // Every band is laid out, but only the primary selected one shows its controls, and none
        // does when the current set lies outside 0 to groupSet.
        const bool shown = set >= 0 && set <= ControlSets::groupSet && band.band == controlSets.primarySelectedBand();
        controlSets.updateBandControlVisibility (band.band, shown, g, w, h);
    }

    // Takes the first band as a reference, so it has to follow the loop that lays the bands out.
    wideBand.layout (g, bands[0], w, h);
    filters.layout (g, h);
    master.layout (g, w, h, getWidth());
    toolbar.layout (g, copyAtoBButton);

    display.setBounds (g.r (10), tb + g.r (10), w - g.r (21), h - g.r (276));
    // At scale 1.0 the default height leaves 598 - 276 = 322 pixels for the display; the hidden
    // layout gives 264 - 276 = -12, so the flag turns false.
    displayAreaShown = h - g.r (276) > 0;
    analyserButtons.layout (g, w, h);

    // Last, once the controls the captions belong to have their new bounds.
    for (auto* caption : controlLabels)
        caption->updateBounds();
}

//==============================================================================
void KestruneVeskZQAudioProcessorEditor::setSmartOpsOpen (bool open)
{
    // Without a flag to keep the state in, the panel can be neither opened nor closed from here.
    if (smartOpsOpen == nullptr)
        return;

    *smartOpsOpen = open;

    if (open)
        smartActionComponent.openPanel();
    else if (smartActionComponent.isOpen())
        smartActionComponent.closePanel();

    smartActionComponent.setVisible (open);
    darknessLayer.setVisible (open);
    // Comes after the flag is written, because both the size and the layout depend on whether the
    // panel is open.
    updateEditorSize();
}

void KestruneVeskZQAudioProcessorEditor::smartActionClosed (SmartActionComponent* panel)
{
    if (panel != &smartActionComponent)
        return;

    // A cancelled panel put the values back as they were when it opened.
    product.notifyHostOfChangedParameters();

    smartActionComponent.setVisible (false);
    darknessLayer.setVisible (false);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &undoButton, &redoButton, &stateAButton, &stateBButton, &copyAtoBButton, &copyBtoAButton,
             &previousPresetButton, &nextPresetButton, &presetComboBox, &toolbar.smartOpsButton,
             &toolbar.sidechainModeCombo, &toolbar.displayModeButton })
        c->setEnabled (true);

    // The learned curve is drawn again from fresh band values.
    auto& learn = product.getLearnController();

    // The levels are fetched only when there is a reference, usable learned input and the wish to
    // show it, and they are in the frame data before the band curve is invalidated.
    if (learn.hasReference() && learn.hasUsableLearnedInput() && smartActionComponent.showReferenceOnDisplay)
    {
        learn.getLearnedLevels (frame.learnedLevels.data());
        product.sendCommand (CommandId::invalidateBandCurve, {});
    }

    // Cleared before the size is updated, or the editor would keep the width that includes the
    // panel.
    if (smartOpsOpen != nullptr)
        *smartOpsOpen = false;

    updateEditorSize();
}

//==============================================================================
void KestruneVeskZQAudioProcessorEditor::switchControlSet (int set, bool forced)
{
    // Uses the panel's present size, so the panel must have its bounds before a set is laid out.
    controlSets.switchTo (set, forced, geometry, controlsPanel.getWidth(), controlsPanel.getHeight());
}

int KestruneVeskZQAudioProcessorEditor::controlSetForSelection() const
{
    return controlSets.setForSelection();
}

int KestruneVeskZQAudioProcessorEditor::primarySelectedBand() const
{
    return controlSets.primarySelectedBand();
}

int KestruneVeskZQAudioProcessorEditor::selectedBandCount() const
{
    return controlSets.selectedBandCount();
}

int KestruneVeskZQAudioProcessorEditor::activeBandCount() const
{
    return controlSets.activeBandCount();
}

bool KestruneVeskZQAudioProcessorEditor::isBypassed() const
{
    return master.bypassButton.getToggleState() || hostBypassed;
}

void KestruneVeskZQAudioProcessorEditor::updateControlStates()
{
    // Every frame, from the values the processor last reported.
    constexpr float dimmed = 0.3f;
    // Dimming changes only the opacity; the controls stay enabled and can still be clicked.
    master.deltaButton.setAlpha (product.getDataBool (DataId::dynamicsActive) ? 1.0f : dimmed);
    toolbar.channelsCombo.setAlpha (product.getDataBool (DataId::monoInput) ? dimmed : 1.0f);
    toolbar.sidechainModeCombo.setAlpha (product.getDataBool (DataId::sidechainEnabled) ? 1.0f : dimmed);

    if (! controlStatesDirty)
        return;

    // Cleared before the update, so that a change marked while it runs is still handled on the
    // next call.
    controlStatesDirty = false;
    controlSets.updateStates (isBypassed());
}

void KestruneVeskZQAudioProcessorEditor::selectNextBand()
{
    controlSets.selectNextBand();
}

void KestruneVeskZQAudioProcessorEditor::selectPreviousBand()
{
    controlSets.selectPreviousBand();
}

//==============================================================================
bool KestruneVeskZQAudioProcessorEditor::findBandSlider (const juce::Slider* slider, int& band, int& kind) const
{
    // Compares addresses over nine sliders per band. When nothing matches, as for the filter and
    // wide band sliders, it returns false and leaves band and kind untouched.
    for (auto& controls : bands)
    {
        const std::pair<const juce::Slider*, int> kinds[] = {
            { &controls.gainSlider, BandControls::gain },
            { &controls.qSlider, BandControls::q },
            { &controls.freqSlider, BandControls::freq },
            { &controls.scQSlider, BandControls::scQ },
            { &controls.scFreqSlider, BandControls::scFreq },
            { &controls.thresholdSlider, BandControls::dynThreshold },
            { &controls.ratioSlider, BandControls::dynRatio },
            { &controls.attackSlider, BandControls::dynAttack },
            { &controls.releaseSlider, BandControls::dynRelease },
        };

        for (auto& [candidate, candidateKind] : kinds)
        {
            if (candidate == slider)
            {
                band = controls.band;
                kind = candidateKind;
                return true;
            }
        }
    }

    return false;
}

void KestruneVeskZQAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    KestruneEditor::sliderDragStarted (slider);

    int band = -1;
    int kind = -1;

    if (findBandSlider (slider, band, kind))
    {
        // Taken for every band slider, even with a single band selected; whether the group moves
        // is decided at each value change.
        groupEditing.captureGroupStart (kind, band);

        // The drag is one user action: the host hears one gesture for every band it moves.
        groupDragAction.reset();
        groupDragAction.emplace (product);
    }
}

void KestruneVeskZQAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    // Undoes sliderDragStarted in reverse order, the base class last. It runs for every slider,
    // and does no harm when no group drag is open.
    groupEditing.endGroupDrag();
    groupDragAction.reset();
    KestruneEditor::sliderDragEnded (slider);
}

void KestruneVeskZQAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // A group moved without a drag (a key) is one action too.
    const KestruneAudioProcessor::ScopedHostGesture action (product);
    int band = -1;
    int kind = -1;

    // A band slider of a group moves every selected band; all else goes the base's way.
    if (findBandSlider (slider, band, kind) && controlSets.selectedBandCount() > 1
        && bands[(size_t) band].selectionButton.getToggleState())
    {
        // With bands 0 and 2 selected and starting at 0.5 and 0.3, moving band 0 to 0.6 writes 0.6
        // and 0.4. The base class is skipped because the moved slider's own parameter is written
        // here too.
        groupEditing.dragGroup ((float) slider->getValue(), kind, band, controlSets.selectedBands());
        return;
    }

    KestruneEditor::sliderValueChanged (slider);
}
