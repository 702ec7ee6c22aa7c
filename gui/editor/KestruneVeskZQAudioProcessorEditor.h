#pragma once

#include "gui/editor/AnalyserButtons.h"
#include "gui/editor/BandControls.h"
#include "gui/editor/ControlSets.h"
#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorFrameData.h"
#include "gui/editor/EditorGeometry.h"
#include "gui/editor/EditorLookAndFeels.h"
#include "gui/editor/FilterControls.h"
#include "gui/editor/GroupEditing.h"
#include "gui/editor/MasterControls.h"
#include "gui/editor/ToolbarControls.h"
#include "gui/editor/WideBandControls.h"
#include "gui/editor/display/VeskDisplay.h"
#include "gui/editor/widgets/Background.h"
#include "gui/editor/widgets/ControlLabel.h"
#include "gui/editor/widgets/DarknessLayer.h"
#include "gui/shell/editor/KestruneEditor.h"
#include "gui/smartops/SmartActionComponent.h"
#include "product/KestruneVeskZQAudioProcessor.h"

#include <array>
#include <optional>
#include <vector>

// The product's editor: the base's toolbar over a controls panel that holds the backdrop, the
// six bands' controls (one band, the group of selected bands or the wide band shown at a time),
// the filters, the master section and the EQ display; the smart-operations panel opens at its
// left. It is a composition of panels (BandControls, WideBandControls, FilterControls,
// MasterControls, ToolbarControls, AnalyserButtons), each setting up and placing its own
// controls; the editor binds them, lays them out at the interface scale and size, and decides
// which controls show and which are dimmed.
//
// Threads: the message thread only.
class KestruneVeskZQAudioProcessorEditor : public KestruneEditor,
                                           public VeskDisplay::Listener,
                                           public SmartActionComponent::Listener
{
public:
    // smartOpsOpenFlag: the processor's flag that the smart-operations panel is open, which
    // outlives the editor so that a new editor opens the panel again.
    KestruneVeskZQAudioProcessorEditor (KestruneVeskZQAudioProcessor& processor, bool* smartOpsOpenFlag,
                                        ShellPorts ports = ShellPorts::desktop());
    ~KestruneVeskZQAudioProcessorEditor() override;

    //==============================================================================
    // Interface scale and size

    void applyUiScale() override;
    void updateSizeForUiScale() override;

    // Chooses the editor's size from the wanted one: fixed while the smart-operations panel is
    // open or the display hidden, else no smaller than the default width and 0.76 of the
    // default height and no larger than 4096; a wanted size is remembered in the processor.
    void setEditorSize (int width, int height);

    // The remembered size again, then the layout.
    void updateEditorSize();

    const EditorGeometry& getGeometry() const noexcept { return geometry; }
    bool isDisplayAreaShown() const noexcept { return displayAreaShown; }

    //==============================================================================
    // Control sets and states

    // 0..5 one band, 6 the group of selected bands, 7 the wide band; -1 after leaving the wide
    // band, until the next switch.
    int getControlSet() const noexcept { return controlSets.controlSet; }
    void switchControlSet (int set, bool forced);

    // The set the selection calls for: none selected the wide band, one that band, several
    // the group.
    int controlSetForSelection() const;

    // The first selected band with dynamics On or Sticky, else the first selected band; -1
    // when none is selected.
    int primarySelectedBand() const;
    int selectedBandCount() const;
    int activeBandCount() const;

    void updateControlStates() override;
    void markControlStatesDirty() noexcept { controlStatesDirty = true; }

    // The mouse wheel over the controls: the next or the previous active band, the wide band
    // standing before band I.
    void selectNextBand();
    void selectPreviousBand();

    // The host's bypass as the frame tick keeps it.
    void setHostBypassed (bool bypassed) noexcept { hostBypassed = bypassed; }

    //==============================================================================
    // Frame tick

    // Once a frame: the processor's values into the controls and the display, then the base's
    // tick. While the window cannot be seen (isShownOnScreen) only the base's tick runs: no value
    // is fetched, the display is fed nothing and nothing is drawn. The parameters' change bits
    // stay set meanwhile, so the first frame after the window shows again brings every control
    // up to date, as a new editor's first frame does.
    void frameTimerCallback() override;

    // Whether the last frame skipped the frame work.
    bool isFrameWorkPaused() const noexcept { return frameWorkPaused; }

    // The display's 512 frequencies to the processor; the analyser's frequencies and the
    // analysis bands' back, with the display point nearest to each analyser frequency.
    void syncDisplayFrequencies();

    // After the processor's state was replaced: the display data again and every registered
    // slider bound to the current parameter of its index.
    void rebindControls() override;

    const EditorFrameData& getFrameData() const noexcept { return frame; }
    bool isBandSoloOn() const noexcept { return bandSoloState; }
    bool areBandsInFrequencyOrder() const noexcept { return bandsInFrequencyOrder; }
    bool isHostBypassed() const noexcept { return hostBypassed; }

    //==============================================================================
    // Smart-operations panel

    // Opens or closes the panel over the controls' left side and remembers it in the
    // processor; the editor takes the size that goes with it.
    void setSmartOpsOpen (bool open);
    bool wasSmartOpsOpen() const noexcept { return smartOpsWasOpen; }

    //==============================================================================
    // Parts

    BandControls& getBand (int band) { return bands[(size_t) band]; }
    WideBandControls& getWideBand() noexcept { return wideBand; }
    FilterControls& getFilters() noexcept { return filters; }
    MasterControls& getMaster() noexcept { return master; }
    ToolbarControls& getToolbar() noexcept { return toolbar; }
    AnalyserButtons& getAnalyserButtons() noexcept { return analyserButtons; }
    juce::Component& getControlsPanel() noexcept { return controlsPanel; }
    DarknessLayer& getDarknessLayer() noexcept { return darknessLayer; }
    VeskDisplay& getDisplay() noexcept { return display; }
    SmartActionComponent& getSmartActionComponent() noexcept { return smartActionComponent; }
    Background& getBackground() noexcept { return background; }
    const juce::OwnedArray<ControlLabel>& getControlLabels() const noexcept { return controlLabels; }
    const juce::Array<BetterSlider*>& getRegisteredSliders() const noexcept { return registeredSliders; }
    EditorLookAndFeels& getLookAndFeels() noexcept { return lookAndFeels; }
    GroupEditing& getGroupEditing() noexcept { return groupEditing; }
    ControlSets& getControlSets() noexcept { return controlSets; }

    //==============================================================================
    // juce::Component

    void paint (juce::Graphics&) override;
    void resized() override;

    // The resize grip, deselecting with a click beside the controls, and the wheel over the
    // band row.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool isResizeDragActive() const noexcept { return resizeDragActive; }

    //==============================================================================
    // Listeners

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void displayValuesChanged (VeskDisplay*) override;

    // A wheel step on a handle is a step of the wheel's run on the handle, which the pointer
    // leaving the handle ends.
    void displayWheelTurned (VeskDisplay*, int handle) override;
    void displayWheelLeft (VeskDisplay*, int handle) override;

    // A press on the display starts one user action for the host, which its release ends: a
    // handle drag or a lasso is one gesture per parameter it changes.
    void displayPressed (VeskDisplay*) override;
    void displayReleased (VeskDisplay*) override;
    void bandRevertRequested (int handle) override;
    void displayRightClicked (VeskDisplay*, const juce::MouseEvent& event) override;

    // The display's right-click items, shown before the base's context menu.
    juce::PopupMenu createDisplayMenu();
    void eqRangeChanged (VeskDisplay*, int range) override;
    void analyserRangeChanged (VeskDisplay*, int range) override;
    void smartActionClosed (SmartActionComponent*) override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void actionListenerCallback (const juce::String& message) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;

    // The context help's regions: the base's toolbar, then the controls shown, or the
    // smart-operations panel's while it is open, then the toolbar's product controls.
    void addHelpRegions (DynamicHelpOverlay& overlay) override;

    // Display menu results, after the base's own ids.
    void handleMenuResult (int id) override;

    // Solo of the selected bands; while soloing only their ON buttons can be switched.
    void setBandSolo (bool on, bool force);

    // The quality menu as the quality button opens it, and its result (also when chosen from
    // another editor's menu after this one was built).
    juce::PopupMenu createQualityMenu();
    void handleQualityResult (int id);

private:
    void buildControls();
    void addCaptions();
    bool smartOpsPanelOpen() const noexcept { return smartOpsOpen != nullptr && *smartOpsOpen; }
    bool isBypassed() const;

    void addControlSetHelpRegions (DynamicHelpOverlay& overlay);

    // Listener helpers.
    void write (int index, float normalised);
    void writePlain (int index, double value);
    bool bandButtonClicked (BandControls& band, juce::Button& button);
    void showQualityMenu();
    void orderBandsByFrequency();
    bool inBottomRightSquare (juce::Point<int> position, int side) const;
    void toggleReferenceOnDisplay();

    // Frame tick steps; each returns whether the routing graph shows something new.
    bool changed (int index, int mask);
    bool curvesShown() const noexcept;
    int analyserSource() const noexcept;
    template <size_t n>
    bool copyChanged (int id, std::array<double, n>& out);
    bool tickBand (int band, bool& geometryChanged, bool& bandMode);
    void refreshBandVisibility (int band);
    void updateFrequencyOrder();
    bool tickFilter (int firstIndex, int handle, juce::Button& activeButton, BetterSlider& freqSlider,
                     ComboSlider& slopeSlider, bool& geometryChanged);
    bool tickWideBandAndMaster();
    bool tickQualityAndDisplaySettings();
    void updateBandGeometry();
    void updateCurves();
    void updateKnobRings();
    static bool ringQuiet (const juce::Component& knob) noexcept;
    void requestNextFrame();
    void updateSmartOpsState();

    // The band and kind of a band slider; false for any other slider.
    bool findBandSlider (const juce::Slider* slider, int& band, int& kind) const;

    KestruneVeskZQAudioProcessor& product;
    EditorGeometry geometry;

    EditorLookAndFeels lookAndFeels;
    bool smartOpsWasOpen = false;
    bool hostBypassed = false;
    bool frameWorkPaused = false;

    juce::Component controlsPanel;
    DarknessLayer darknessLayer;
    juce::OwnedArray<ControlLabel> controlLabels;
    Background background;

    std::array<BandControls, 6> bands;
    WideBandControls wideBand;
    FilterControls filters;
    MasterControls master;
    ToolbarControls toolbar;
    int displayModeState = 1;
    AnalyserButtons analyserButtons;

    SmartActionComponent smartActionComponent;
    bool* const smartOpsOpen;
    VeskDisplay display;

    ControlSets controlSets;
    GroupEditing groupEditing;

    bool displayAreaShown = true;
    bool bandSoloState = false;
    bool bandsInFrequencyOrder = true;
    bool soloFromModifierKeys = false;
    EditorFrameData frame;
    bool resizeDragActive = false;

    // The user actions that span several events: a slider drag of a group of bands and a press
    // on the display, each until its release. Declared after every control, so that they end
    // before any goes.
    std::optional<KestruneAudioProcessor::ScopedHostGesture> groupDragAction;
    std::optional<KestruneAudioProcessor::ScopedHostGesture> displayAction;
    juce::Point<int> lastMousePosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KestruneVeskZQAudioProcessorEditor)
};
