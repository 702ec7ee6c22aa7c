#pragma once

#include "gui/editor/display/Plot.h"
#include "gui/editor/display/PlotLayer.h"
#include "gui/shell/ports/ShellPorts.h"
#include "gui/smartops/LearnButton.h"
#include "gui/smartops/SmartActionDisplayMarker.h"
#include "gui/smartops/SmartActionMarker.h"
#include "gui/smartops/Spinner.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionBigRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionGlasButtonLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedBigLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionNakedLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSmallRotarySliderLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSymbolLF.h"
#include "gui/toolkit/lookandfeel/smartaction/SmartActionVerticalCheckboxLF.h"
#include "gui/toolkit/widgets/BetterSlider.h"
#include "params/kinds/FrequencyParameter.h"
#include "params/model/Parameter.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class LearnController;
class StateController;

// The smart-operations panel of the product editor: learn the incoming audio (or analyse an
// audio file), pick a reference curve and an operation with its range, amount and targets,
// preview the result live on the real parameters, then keep it as one undo step (APPLY) or go
// back without a trace (CANCEL).
//
// It owns no signal processing and no operation logic: it drives the processor's learn
// controller and changes parameters only through the state controller. Its choices live in the
// controller's panelSettings and its opening snapshot and analysed file in the controller's
// panelSession, so both outlive the editor. Dialogs and file choosers go through the ports.
//
// Message thread only. SmartActionComponent.cpp: construction, layout, painting, scale,
// settings, buttons, opening and closing; SmartActionComponentMenus.cpp: the menus and their
// results; SmartActionComponentReferences.cpp: reference files and the history;
// SmartActionComponentStatus.cpp: the per-frame update.
class SmartActionComponent : public juce::Component,
                             public juce::Slider::Listener,
                             public juce::Button::Listener,
                             public juce::ComboBox::Listener,
                             public juce::KeyListener,
                             public LearnButton::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void smartActionClosed (SmartActionComponent* panel) = 0;
    };

    // Menu item ids.
    enum MenuId : int
    {
        fromFile = 2,
        learnedAsReference = 3,
        pinkNoise = 4,
        referenceAsLearned = 5,
        showReference = 7,
        firstInstance = 1000,
        firstHistoryEntry = 2000,
        firstOperation = 5000,
        noOperation = 6000,
        saveLearnedCurve = 7001,
        saveActiveReference = 7002,
        cacheAnalysedFiles = 7003,
        selectAllInstances = 8000,
        thisInstance = 8001,
        firstOtherInstance = 8002
    };

    // Both controllers outlive the panel.
    SmartActionComponent (LearnController* learnController, StateController* stateController,
                          ShellPorts ports = ShellPorts::desktop());
    ~SmartActionComponent() override;

    // Ignores a null pointer and a listener already present; called last registered first.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Appends FROM, TO and amount, in that order.
    void appendSliders (juce::Array<BetterSlider*>& sliders);

    // Opening: the current values become the ones to go back to and history goes off; when the
    // instance's panel is already open (a new editor reopens it), the first opening's values
    // stay. Closing: any preview still coming is dropped, the values go back without an undo
    // step, history comes back on and the listeners hear of it.
    void openPanel();
    void closePanel();
    bool isOpen() const;

    // Nothing when unchanged; otherwise the look-and-feels' scale, the plot picture and layout.
    void setScale (float newScale);
    float getScale() const noexcept { return scale; }

    // Once per editor frame: status texts, controls, curves, a finished file analysis.
    void updateStatus();

    // Once per editor frame, with the frame's length: the spinner turns on while it shows.
    void advanceSpinner (int frameMilliseconds) { spinner.advance (frameMilliseconds); }

    // Saves the settings and asks the controller for a preview of the selected operation.
    void runOperation();

    // The menus' result handler; nothing for a null panel. Ends with the panel's layout.
    static void handleMenuResult (int result, SmartActionComponent* panel);

    // References and their history.
    bool loadReference (const juce::String& path);
    void setReferenceName (const juce::String& name);
    void addToReferenceHistory (const juce::String& path);
    void loadReferenceHistory();
    const juce::StringArray& getReferenceHistory() const noexcept { return referenceHistory; }

    // The menus as the buttons show them.
    juce::PopupMenu buildLearnTargetsMenu();
    juce::PopupMenu buildReferenceMenu();
    juce::PopupMenu buildSaveMenu();
    juce::PopupMenu buildOperationMenu();

    // The folder every panel's file choosers start in (the home folder at first).
    static juce::String getLastReferenceFolder();
    static void setLastReferenceFolder (const juce::String& folder);

    // The proposed name of a saved reference: the text without / \ ? % * : | " < > and ".".
    static juce::String cleanFileName (const juce::String& text);

    // The companion reference file of an audio file: same folder, name without extension plus
    // the pattern's extension.
    static juce::File companionFileOf (const juce::File& audioFile, const juce::String& pattern);

    int getSelectedOperation() const noexcept { return selectedOperation; }

    // Toggled by the reference menu and the product editor's display menu.
    bool showReferenceOnDisplay = false;

    // Set whenever a new reference curve is shown; the product editor reads and clears it.
    bool referenceCurveChanged = false;

    //==============================================================================
    // The controls, for the product editor's help regions and for tests.
    LearnButton& getLearnButton() noexcept { return learnButton; }
    LearnButton& getLearnTargetsButton() noexcept { return learnTargetsButton; }
    juce::TextButton& getApplyButton() noexcept { return applyButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }
    juce::TextButton& getReferenceButton() noexcept { return referenceButton; }
    juce::TextButton& getSaveButton() noexcept { return saveButton; }
    juce::TextButton& getOperationButton() noexcept { return operationButton; }
    juce::ToggleButton& getMatchLoudnessToggle() noexcept { return matchLoudnessToggle; }
    int getNumTargetButtons() const noexcept { return targetButtons.size(); }
    juce::ToggleButton& getTargetButton (int index) { return *targetButtons[index]; }
    BetterSlider& getFromSlider() noexcept { return fromSlider; }
    BetterSlider& getToSlider() noexcept { return toSlider; }
    BetterSlider& getAmountSlider() noexcept { return amountSlider; }
    juce::Label& getBigStatusLabel() noexcept { return bigStatusLabel; }
    juce::Label& getSmallStatusLabel() noexcept { return smallStatusLabel; }
    juce::Label& getBandsLabel() noexcept { return bandsLabel; }
    SmartActionMarker& getMarker (int index) noexcept { return markers[(size_t) index]; }
    SmartActionDisplayMarker& getRangeMarker (int index) noexcept { return rangeMarkers[(size_t) index]; }
    Spinner& getSpinner() noexcept { return spinner; }
    Plot& getPlot() noexcept { return plot; }
    juce::ImageComponent& getBackgroundPicture() noexcept { return backgroundPicture; }

    enum Layer : int
    {
        analyserLayer,
        learnedLayer,
        referenceLayer,
        resultLayer
    };

    PlotLayer& getLayer (Layer layer) noexcept { return layers[(size_t) layer]; }

    //==============================================================================
    void resized() override;
    void paint (juce::Graphics&) override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return true; }
    bool keyStateChanged (bool, juce::Component*) override { return false; }
    void learnButtonRightClicked (LearnButton*) override {}

private:
    // Construction steps.
    void bindSlider (BetterSlider& slider, Parameter& parameter, int ticks);
    void initCurveBuffers();
    void restoreSettings();
    void saveSettings();

    // The learned curve on the plot; FROM and TO at its usable range.
    void showLearnedCurve();
    void showReferenceCurve();

    // Button actions.
    void learnClicked();
    void applyClicked();
    void showMenu (juce::PopupMenu menu, juce::Component& anchor, int minimumWidth);

    // Menu results.
    void handleResult (int result);
    void chooseReferenceFile();
    void saveLearnedCurveToFile();
    void saveReferenceToFile();
    void selectOperation (int operation);
    void toggleCachePreference();
    void toggleLearnInstance (int index);
    void showSaveAlert (const juce::File& file);
    void showAlert (const juce::String& message);

    // Finishes an analysis the controller reports finished: names and caches the reference.
    void finishFileAnalysis();
    void updateStatusTexts();
    void updateControls();
    void updateCurves();

    bool hasUsableLearnedInput() const;
    bool isFileAnalysisRunning() const;
    bool hasOperation() const noexcept { return selectedOperation != -1 && selectedOperation != 1000; }
    std::array<bool, 37> getTargetFlags (int operation) const;

    // The settings list's value for the key, or the fallback when absent.
    juce::String getSetting (const juce::String& key, const juce::String& fallback) const;
    double toHz (const BetterSlider& slider, const Parameter& parameter) const;

    // The current values back to the opening snapshot, with history off.
    void restoreOpeningValues();

    juce::OwnedArray<juce::ToggleButton> targetButtons;
    juce::StringArray targetNames;
    juce::ToggleButton matchLoudnessToggle { "Match Loudness" };
    LearnButton learnButton;
    LearnButton learnTargetsButton;
    juce::TextButton applyButton { "APPLY" };
    juce::TextButton cancelButton { "CANCEL" };
    juce::TextButton referenceButton;
    juce::TextButton saveButton;
    juce::TextButton operationButton;
    BetterSlider fromSlider;
    BetterSlider toSlider;
    BetterSlider amountSlider;
    juce::Label inputLabel, referenceLabel, operationLabel, fromLabel, toLabel, rangeLabel, bandsLabel;
    juce::Label bigStatusLabel, smallStatusLabel;
    std::array<SmartActionMarker, 4> markers;
    juce::ImageComponent backgroundPicture;
    Spinner spinner;
    int selectedOperation = -1;
    juce::StringArray operationNames;
    juce::StringArray otherInstanceNames;
    juce::StringArray referenceHistory;
    std::array<PlotLayer, 4> layers;
    Plot plot;
    std::array<SmartActionDisplayMarker, 2> rangeMarkers;
    std::vector<double> displayFrequencies, displayLevels, bandFrequencies, learnedLevels, referenceLevels,
        resultLevels;
    SmartActionLF lookAndFeel;
    SmartActionSymbolLF symbolLookAndFeel;
    SmartActionVerticalCheckboxLF checkboxLookAndFeel;
    SmartActionGlasButtonLF glasButtonLookAndFeel;
    SmartActionNakedLF nakedLookAndFeel;
    SmartActionNakedBigLF nakedBigLookAndFeel;
    SmartActionBigRotarySliderLF bigRotaryLookAndFeel;
    SmartActionSmallRotarySliderLF smallRotaryLookAndFeel;
    FrequencyParameter fromFreq { "fromFreq", "fromFreq", 10.0, 10000.0, 10.0, {} };
    FrequencyParameter toFreq { "toFreq", "toFreq", 500.0, 40000.0, 40000.0, {} };
    Parameter amount { "amount", "amount", "%", -100.0, 100.0, 30.0, 1, {}, 0 };
    StateController* stateController;
    juce::Array<Listener*> listeners;
    float scale = 1.0f;
    LearnController* learnController;
    juce::AudioFormatManager formatManager;
    juce::StringArray learnInstances;
    bool learnAllInstances = false;
    const ShellPorts ports;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SmartActionComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmartActionComponent)
};
