/*
 * Runs a panel that shows learned and reference curves and previews an operation on the
 * parameters. Button clicks and slider drags lead to runOperation, which stores the settings and
 * sends the LearnController a request built from the controls. openPanel captures the parameters
 * and turns the undo history off; applyClicked then keeps the result as one undo step, while
 * closePanel puts the captured values back, and both turn the history on again and tell the
 * listeners. The session and the settings belong to the LearnController, so a new panel on the
 * same controller picks them up. The layout is computed from one scale factor.
 */
#include "gui/smartops/SmartActionComponent.h"

#include "gui/toolkit/ColourAlpha.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "gui/toolkit/IconFont.h"
#include "gui/toolkit/SharedFonts.h"
#include "params/state/StateController.h"
#include "platform/NumberText.h"
#include "processor/KestruneAudioProcessor.h"
#include "resources/NamedResources.h"
#include "smartops/LearnController.h"

namespace
{
const juce::Colour learnColour = juce::Colour (0xff3061a3).withMultipliedSaturation (0.98f);
const juce::Colour applyColour = juce::Colour (0xffb91c57).withMultipliedSaturation (0.98f);
constexpr juce::uint32 inputColour = 0xff0099ff;
constexpr juce::uint32 referenceColour = 0xff999999;
constexpr juce::uint32 operationColour = 0xffcc0066;

// The plot frame picture of the scale: its own picture at exactly 1.25 and 1.5, else 100 %.
juce::Image backgroundPictureFor (float scale)
{
    // Both 1.5 and 1.25 are exact in binary, so comparing floats with == works for them; a scale
    // of 1.4 falls through to the last name.
    const char* name = scale == 1.5f    ? "smartActionDisplay_150_png"
                       : scale == 1.25f ? "smartActionDisplay_125_png"
                                        : "smartActionDisplay_100_png";
    int size = 0;
    const char* data = getNamedResource (name, size);
    return data != nullptr ? getEmbeddedImage (data, size) : juce::Image();
}

// Multiplies in double and cuts toward zero: 28.5 gives 28 at scale 1, 35 at 1.25 (from 35.625)
// and 42 at 1.5 (from 42.75).
int truncated (double k, float s)
{
    return (int) (k * (double) s);
}
} // namespace

SmartActionComponent::SmartActionComponent (LearnController* controller, StateController* state, ShellPorts shellPorts)
    : stateController (state), learnController (controller), ports (std::move (shellPorts))
{
    // Checked in debug builds only, and the next statement already uses the controller, so the
    // caller must pass both. The panel keeps the bare pointers and does not delete them in its
    // destructor.
    jassert (learnController != nullptr && stateController != nullptr);

    targetNames = learnController->getTargetNames();

    // An empty name is a gap in the row and gets no button, so button indices count the non-empty
    // names only: the names A, empty, B give buttons 0 and 1.
    for (const auto& name : targetNames)
        if (name.isNotEmpty())
            targetButtons.add (new juce::ToggleButton (name));

    // 1. Listeners and mouse feedback.
    for (auto* button : { &learnButton, &learnTargetsButton })
    {
        // LearnButton has two addListener overloads and the panel is a listener of both kinds, so
        // a plain "this" would be ambiguous. Left clicks arrive through the first registration,
        // right clicks through the second.
        button->juce::Button::addListener (this);
        button->addListener (static_cast<LearnButton::Listener*> (this));
    }

    for (auto* button : std::initializer_list<juce::Button*> { &applyButton, &cancelButton, &referenceButton,
                                                               &saveButton, &operationButton, &matchLoudnessToggle })
        button->addListener (this);

    for (auto* button : targetButtons)
        button->addListener (this);

    for (auto* button : std::initializer_list<juce::Button*> { &learnButton, &learnTargetsButton, &applyButton,
                                                               &cancelButton, &saveButton })
        button->setRepaintsOnMouseActivity (true);

    for (auto* button : targetButtons)
        button->setRepaintsOnMouseActivity (true);

    learnButton.setButtonText ("LEARN");
    learnTargetsButton.setButtonText (juce::String::charToString (IconGlyph::cogs));
    saveButton.setButtonText (juce::String::charToString (IconGlyph::save));
    referenceButton.setButtonText ("None");
    operationButton.setButtonText ("None");

    for (auto* button : { &learnButton, &learnTargetsButton })
    {
        button->setColour (juce::TextButton::buttonColourId, learnColour);
        button->setColour (juce::TextButton::buttonOnColourId, learnColour);
    }

    applyButton.setColour (juce::TextButton::buttonColourId, applyColour);
    applyButton.setColour (juce::TextButton::buttonOnColourId, applyColour);

    matchLoudnessToggle.setLookAndFeel (&lookAndFeel);
    learnButton.setLookAndFeel (&lookAndFeel);
    learnTargetsButton.setLookAndFeel (&symbolLookAndFeel);
    applyButton.setLookAndFeel (&lookAndFeel);
    cancelButton.setLookAndFeel (&lookAndFeel);
    referenceButton.setLookAndFeel (&glasButtonLookAndFeel);
    saveButton.setLookAndFeel (&symbolLookAndFeel);
    operationButton.setLookAndFeel (&glasButtonLookAndFeel);

    // 4. The parameters' rulers, before the sliders snap to them.
    fromFreq.buildDefaultRuler();
    toFreq.buildDefaultRuler();
    amount.setRulerValues (":::5");

    // 2. The sliders.
    bindSlider (fromSlider, fromFreq, 36);
    bindSlider (toSlider, toFreq, 36);
    bindSlider (amountSlider, amount, 42);
    amountSlider.getRuler().setMarkerValue (0.5f);
    fromSlider.setLookAndFeel (&smallRotaryLookAndFeel);
    toSlider.setLookAndFeel (&smallRotaryLookAndFeel);
    amountSlider.setLookAndFeel (&bigRotaryLookAndFeel);

    // 3. The lasting state.
    auto& session = learnController->panelSession;

    // An open session with a snapshot is left alone, so that a new panel can still go back to the
    // values from before the first preview. In the other cases the session starts afresh as
    // closed.
    if (! session.open || ! session.openingSnapshot.has_value())
    {
        session.open = false;
        // This only makes room for the parameters; openPanel fills in the values when it opens a
        // closed session.
        session.openingSnapshot.emplace (stateController->getNumParameters());
    }

    formatManager.registerBasicFormats();

    // A folder remembered earlier is kept; the home directory is just the first starting point.
    if (getLastReferenceFolder().isEmpty())
        setLastReferenceFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());

    // 5.
    setOpaque (true);
    setLookAndFeel (&lookAndFeel);

    // 6. The plot and its layers.
    for (auto& layer : layers)
    {
        // The layers share one range and offset, so a point at the same frequency and level falls
        // on the same spot in each curve.
        layer.setRange (-60.0f, 60.0f, 9.0f, 44000.0f);
        layer.setCentred (true);
        layer.setYOffset (-20.0f);
        layer.setNegated (false);
    }

    layers[analyserLayer].setFill (true, withAlphaFraction (juce::Colours::white, 0.05f));
    layers[learnedLayer].setFill (false, juce::Colours::white);
    layers[referenceLayer].setFill (false, juce::Colours::white);
    layers[resultLayer].setFill (false, juce::Colour (operationColour));

    for (auto layer : { analyserLayer, referenceLayer, learnedLayer, resultLayer })
        plot.addLayer (&layers[(size_t) layer]);

    // Stays hidden until showReferenceCurve has given it levels.
    layers[referenceLayer].setVisible (false);
    plot.setInterceptsMouseClicks (false, false);
    plot.setOpaque (false);

    // 7. Buttons, then the target row, the toggle and the sliders.
    for (auto* button :
         std::initializer_list<juce::Button*> { &learnButton, &learnTargetsButton, &applyButton, &cancelButton,
                                                &referenceButton, &saveButton, &operationButton })
        addAndMakeVisible (button);

    saveButton.setEnabled (false);

    for (int i = 0; i < targetButtons.size(); ++i)
    {
        auto* button = targetButtons[i];
        button->setLookAndFeel (&checkboxLookAndFeel);
        // The controller's choice is the starting state, and restoreSettings may replace it with a
        // saved one. The panel is already listening, and a click notification would reach
        // buttonClicked and run an operation, hence none is sent.
        button->setToggleState (learnController->isBandTarget (button->getButtonText()), juce::dontSendNotification);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (matchLoudnessToggle);

    // addChildComponent leaves the sliders hidden, in step with their labels, which are hidden
    // further down.
    for (auto* slider : { &fromSlider, &toSlider, &amountSlider })
        addChildComponent (slider);

    // 8. The plot over its frame picture, the range markers, the labels.
    backgroundPicture.setImage (backgroundPictureFor (scale), juce::RectanglePlacement::xLeft
                                                                  | juce::RectanglePlacement::yTop
                                                                  | juce::RectanglePlacement::doNotResize);
    backgroundPicture.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (backgroundPicture);
    // JUCE paints children in the order they were added, so the plot must come after the picture
    // to be seen on top of it.
    addAndMakeVisible (plot);

    rangeMarkers[0].dashPhase = 1;

    for (auto& marker : rangeMarkers)
    {
        marker.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (marker);
        marker.setVisible (false);
    }

    bigStatusLabel.setLookAndFeel (&nakedBigLookAndFeel);
    bigStatusLabel.setJustificationType (juce::Justification::centred);
    smallStatusLabel.setLookAndFeel (&nakedLookAndFeel);
    smallStatusLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (bigStatusLabel);
    addAndMakeVisible (smallStatusLabel);

    const std::pair<juce::Label*, const char*> leftLabels[] = { { &inputLabel, "INPUT" },
                                                                { &referenceLabel, "REFERENCE" },
                                                                { &operationLabel, "OPERATION" },
                                                                { &bandsLabel, "BANDS" } };

    for (const auto& [label, text] : leftLabels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setLookAndFeel (&nakedLookAndFeel);
        addAndMakeVisible (label);
    }

    const std::pair<juce::Label*, const char*> centredLabels[] = { { &rangeLabel, "RANGE" },
                                                                   { &fromLabel, "FROM" },
                                                                   { &toLabel, "TO" } };

    for (const auto& [label, text] : centredLabels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centred);
        label->setLookAndFeel (&nakedLookAndFeel);
        addAndMakeVisible (label);
    }

    for (auto* label : { &bandsLabel, &rangeLabel, &fromLabel, &toLabel })
        label->setVisible (false);

    for (auto* label : { &inputLabel, &referenceLabel, &operationLabel, &bandsLabel, &rangeLabel, &fromLabel, &toLabel,
                         &bigStatusLabel, &smallStatusLabel })
        label->setInterceptsMouseClicks (false, false);

    // 9. Markers and the spinner.
    const juce::uint32 markerColours[] = { inputColour, referenceColour, operationColour, operationColour };

    for (size_t i = 0; i < markers.size(); ++i)
    {
        markers[i].setColour (juce::Colour (markerColours[i]));
        addAndMakeVisible (markers[i]);
    }

    // The fourth marker belongs to the band row and starts hidden like bandsLabel; resized places
    // the two side by side.
    markers[3].setVisible (false);
    spinner.colour = juce::Colour (operationColour);
    addChildComponent (spinner);

    // 10.
    initCurveBuffers();
    // Must follow initCurveBuffers, as it may have levels written into those buffers, and the
    // ruler setup, as it snaps the sliders to saved values.
    restoreSettings();

    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();
}

SmartActionComponent::~SmartActionComponent()
{
    // The look-and-feels are members that go before the controls do.
    std::function<void (juce::Component&)> release = [&release] (juce::Component& component) {
        component.setLookAndFeel (nullptr);

        for (auto* child : component.getChildren())
            release (*child);
    };

    // Starts with the panel, which uses lookAndFeel itself, and goes down through children of
    // children, so nested parts are released too. JUCE asserts when a look-and-feel is destroyed
    // while a component still refers to it.
    release (*this);
}

//==============================================================================
void SmartActionComponent::bindSlider (BetterSlider& slider, Parameter& parameter, int ticks)
{
    slider.addListener (this);
    slider.init (&parameter, 0);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setValueSnapped (parameter.getNormalisedValue(), juce::dontSendNotification);
    slider.showRuler();
    slider.getRuler().setColourMode (0);
    slider.getRuler().setNumTicks (ticks);
}

void SmartActionComponent::initCurveBuffers()
{
    // A negative count cast to size_t would ask for an enormous buffer, so it is raised to zero
    // first.
    displayFrequencies.assign ((size_t) juce::jmax (0, learnController->getDisplayPointCount()), 0.0);
    displayLevels.assign (displayFrequencies.size(), 0.0);
    // The controller receives a bare pointer without a length, so the buffer must already have the
    // controller's own point count.
    learnController->getAnalyserFrequencies (displayFrequencies.data());

    const auto bands = (size_t) juce::jmax (0, learnController->getAnalysisBandCount());
    // The four band buffers have one size and one index: learnedLevels[i], referenceLevels[i] and
    // resultLevels[i] belong to bandFrequencies[i].
    bandFrequencies.assign (bands, 0.0);
    learnedLevels.assign (bands, 0.0);
    referenceLevels.assign (bands, 0.0);
    resultLevels.assign (bands, 0.0);
    learnController->getAnalysisBandFrequencies (bandFrequencies.data());
}

juce::String SmartActionComponent::getSetting (const juce::String& key, const juce::String& fallback) const
{
    // Only a missing key gives the fallback; a key stored with an empty value returns that empty
    // value.
    const auto& settings = learnController->panelSettings;
    return settings.containsKey (key) ? settings[key] : fallback;
}

void SmartActionComponent::restoreSettings()
{
    // The curves come before the sliders because showLearnedCurve moves the two range sliders. The
    // saved range restored below then replaces those positions, or the parameter defaults do if
    // nothing was saved, while the double-click values set there are not touched by this method.
    if (hasUsableLearnedInput())
        showLearnedCurve();
    else
        layers[learnedLayer].setVisible (false);

    if (learnController->hasReference())
        showReferenceCurve();
    else
        layers[referenceLayer].setVisible (false);

    referenceButton.setButtonText (getSetting ("reference_name", "None"));

    // The fallback of -1 stands for no operation. An index outside the list of names also shows as
    // None, though selectedOperation keeps the stored number.
    selectedOperation = getSetting ("selectedOperation", "-1").getIntValue();
    operationNames = learnController->getOperationNames();
    operationButton.setButtonText (juce::isPositiveAndBelow (selectedOperation, operationNames.size())
                                       ? operationNames[selectedOperation]
                                       : juce::String ("None"));

    const auto restore = [this] (BetterSlider& slider, const Parameter& parameter, const char* key) {
        // Settings hold values in the parameter's own unit and the sliders hold the normalised
        // position, so the text is parsed first and converted afterwards. saveSettings makes the
        // opposite trip through toHz.
        const auto value = getSetting (key, juce::String (parameter.getDefaultValue())).getDoubleValue();
        slider.setValueSnapped (parameter.convertToNormalised (value), juce::sendNotificationAsync);
    };

    restore (fromSlider, fromFreq, "OP_PARAM_LOWEST_FREQ");
    restore (toSlider, toFreq, "OP_PARAM_HIGHEST_FREQ");
    restore (amountSlider, amount, "OP_PARAM_AMOUNT");

    matchLoudnessToggle.setToggleState (getSetting ("OP_PARAM_MATCH_LOUDNESS", "0").getIntValue() != 0,
                                        juce::dontSendNotification);

    for (int i = 0; i < targetButtons.size(); ++i)
    {
        auto* button = targetButtons[i];
        // Targets are saved by their position among the buttons and not by name, so reordering the
        // target names would attach saved choices to other targets. Without a saved choice the
        // controller decides.
        const auto fallback = learnController->isBandTarget (button->getButtonText()) ? "1" : "0";
        button->setToggleState (getSetting ("OP_PARAM_TARGET_" + juce::String (i), fallback).getIntValue() != 0,
                                juce::dontSendNotification);
    }
}

// Converts the normalised slider position to the parameter's own unit. The amount slider goes
// through here as well, so the result is not a frequency for every caller.
double SmartActionComponent::toHz (const BetterSlider& slider, const Parameter& parameter) const
{
    return parameter.convertFromNormalised ((float) slider.getValue());
}

void SmartActionComponent::saveSettings()
{
    // Seventeen significant digits read back to the same double.
    const auto text = [] (double value) { return platform::formatSignificant (value, 17); };
    auto& settings = learnController->panelSettings;
    settings.set ("selectedOperation", juce::String (selectedOperation));
    settings.set ("OP_PARAM_LOWEST_FREQ", text (toHz (fromSlider, fromFreq)));
    settings.set ("OP_PARAM_HIGHEST_FREQ", text (toHz (toSlider, toFreq)));
    settings.set ("OP_PARAM_AMOUNT", text (toHz (amountSlider, amount)));
    settings.set ("OP_PARAM_MATCH_LOUDNESS", matchLoudnessToggle.getToggleState() ? "1" : "0");

    for (int i = 0; i < targetButtons.size(); ++i)
        settings.set ("OP_PARAM_TARGET_" + juce::String (i), targetButtons[i]->getToggleState() ? "1" : "0");
}

bool SmartActionComponent::hasUsableLearnedInput() const
{
    return learnController->hasLearnedInput() && ! learnController->isLearnedInputTooLow();
}

// A progress of -1 counts as no analysis at all, and a finished analysis counts as not running
// whatever progress it reports.
bool SmartActionComponent::isFileAnalysisRunning() const
{
    return learnController->getFileAnalysisProgress() != -1 && ! learnController->isFileAnalysisFinished();
}

// The controller fills the flags through a bare pointer, so the array must cover each slot it
// writes. The order is that of SmartOperationRequest: runOperation looks up target i at
// firstTarget + i, and resized uses slots 0 to 3 to place the band row. Slots left unwritten stay
// false.
std::array<bool, 37> SmartActionComponent::getTargetFlags (int operation) const
{
    std::array<bool, 37> uses {};
    learnController->getOperationTargets (operation, uses.data());
    return uses;
}

//==============================================================================
void SmartActionComponent::runOperation()
{
    // Saved before the checks, so the user's choices are kept even when no operation can run.
    saveSettings();

    // openPanel and the control handlers call this without checking first and rely on the quiet
    // return here.
    if (! hasOperation()
        || (learnController->operationNeedsReference (selectedOperation) && ! learnController->hasReference()))
        return;

    const auto uses = getTargetFlags (selectedOperation);
    SmartOperationRequest request;
    request[SmartOperationRequest::lowestFrequency] = toHz (fromSlider, fromFreq);
    request[SmartOperationRequest::highestFrequency] = toHz (toSlider, toFreq);
    // The request takes a hundredth of the parameter's value, so an amount of 50 is sent as 0.5.
    request[SmartOperationRequest::amount] = toHz (amountSlider, amount) / 100.0;
    request[SmartOperationRequest::matchLoudness] = matchLoudnessToggle.getToggleState() ? 1.0 : 0.0;

    // The && binds tighter than the ?:, so a target is 1 only when the operation uses it and its
    // button is on; a ticked button the operation has no use for sends 0. The second limit keeps
    // surplus buttons from writing past the request's targets.
    for (int i = 0; i < targetButtons.size() && i < SmartOperationRequest::targetCount; ++i)
        request.target (i) =
            uses[(size_t) (SmartOperationRequest::firstTarget + i)] && targetButtons[i]->getToggleState() ? 1.0 : 0.0;

    learnController->requestOperation (selectedOperation, request);
}

void SmartActionComponent::showLearnedCurve()
{
    learnController->getLearnedLevels (learnedLevels.data());
    layers[learnedLayer].setData (bandFrequencies.data(), learnedLevels.data(), (int) learnedLevels.size(), 0, false);

    // Starts from the widest span the two sliders allow, and the controller gets pointers to both
    // ends to narrow it.
    double low = fromFreq.getMinimum(), high = toFreq.getMaximum();
    learnController->getUsableFrequencyRange (&low, &high);
    // Each end is held within its own parameter's limits, so a usable range wider than a slider
    // puts that slider at its stop instead of beyond it.
    low = juce::jlimit (fromFreq.getMinimum(), fromFreq.getMaximum(), low);
    high = juce::jlimit (toFreq.getMinimum(), toFreq.getMaximum(), high);

    fromSlider.setValueSnapped (fromFreq.convertToNormalised (low), juce::dontSendNotification);
    toSlider.setValueSnapped (toFreq.convertToNormalised (high), juce::dontSendNotification);
    // A double click now returns to the learned range. The value is read back after snapping, so
    // it is the position the slider really took and not the raw one.
    fromSlider.setDoubleClickReturnValue (true, fromSlider.getValue());
    toSlider.setDoubleClickReturnValue (true, toSlider.getValue());
}

void SmartActionComponent::showReferenceCurve()
{
    // Reference levels use the same bands as the learned ones, which is why both curves are drawn
    // against bandFrequencies.
    learnController->getReferenceLevels (referenceLevels.data());
    layers[referenceLayer].setData (bandFrequencies.data(), referenceLevels.data(), (int) referenceLevels.size(), 0,
                                    false);
    layers[referenceLayer].setVisible (true);
    referenceCurveChanged = true;
}

//==============================================================================
void SmartActionComponent::addListener (Listener* listener)
{
    // Ignoring duplicates means a listener hears smartActionClosed once per closing however often
    // it registered. The pointer is not owned, so a listener must remove itself before it is
    // destroyed.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void SmartActionComponent::removeListener (Listener* listener)
{
    // A listener may call this from within smartActionClosed: the loops that notify run backwards
    // and test the index again before each use.
    listeners.removeFirstMatchingValue (listener);
}

// Appends to what the array already holds. The pointers lead to members of the panel and are good
// only as long as it lives.
void SmartActionComponent::appendSliders (juce::Array<BetterSlider*>& sliders)
{
    sliders.add (&fromSlider);
    sliders.add (&toSlider);
    sliders.add (&amountSlider);
}

// Reads the controller's session and not the visibility of this component, so a new panel reports
// open straight away when an earlier one was left open.
bool SmartActionComponent::isOpen() const
{
    return learnController->panelSession.open;
}

void SmartActionComponent::openPanel()
{
    auto& session = learnController->panelSession;

    // A panel of an earlier editor left the instance's panel open: its opening values hold,
    // not the previewed values the parameters have now.
    if (! session.open)
    {
        // The lock covers the capture alone and is free again before the operation is requested
        // below.
        const platform::ScopedLock lock (stateController->getLock());
        // The constructor has made sure that the optional holds a snapshot, so it can be
        // dereferenced without a test.
        stateController->getManager().captureValues (*session.openingSnapshot);
        session.open = true;
    }

    // Previews change the parameters again and again and must not fill the undo history.
    // applyClicked and closePanel turn it back on, so an opened panel has to end in one of them.
    stateController->setHistoryEnabled (false);
    learnController->pushBandFrequencies();
    // Previews the restored operation at once, without waiting for the user to touch a control.
    runOperation();
}

// Needs a snapshot filled by openPanel. It leaves the history off and the session open; closePanel
// changes both afterwards.
void SmartActionComponent::restoreOpeningValues()
{
    // A preview still computing or waiting would land after this.
    learnController->cancelOperation();
    stateController->setHistoryEnabled (false);
    stateController->applySnapshotWithUndo (*learnController->panelSession.openingSnapshot);
}

void SmartActionComponent::closePanel()
{
    auto& session = learnController->panelSession;

    // Without an open session the snapshot may be the unfilled one from the constructor or the
    // values of an earlier opening, and applying it would overwrite the present parameters.
    // Waiting work is cancelled in either case.
    if (session.open)
        restoreOpeningValues();
    else
        learnController->cancelOperation();

    session.open = false;
    stateController->setHistoryEnabled (true);

    // The session and the history are settled before this point because a listener may delete the
    // panel. The pointer then turns null and the loop ends without reading the destroyed listener
    // array.
    const juce::Component::SafePointer<SmartActionComponent> self (this);

    // Walks from the last listener to the first. A callback may take entries out, so the index is
    // compared with the current size again before it is used.
    for (int i = listeners.size(); --i >= 0 && self != nullptr;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->smartActionClosed (this);
}

void SmartActionComponent::applyClicked()
{
    auto& session = learnController->panelSession;

    // The result stays as it is (the engine never hears the opening values again); one undo
    // step goes back to them.
    learnController->cancelOperation();
    // Comes before recordUndoStepTo, because that step has to enter the history.
    stateController->setHistoryEnabled (true);

    // A closed session has no opening values worth returning to, so no undo step is made; the
    // listeners are still told.
    if (session.open)
        stateController->recordUndoStepTo (*session.openingSnapshot);

    session.open = false;

    const juce::Component::SafePointer<SmartActionComponent> self (this);

    // The same guarded walk as in closePanel, with a test for a deleted panel and one for a
    // shortened list.
    for (int i = listeners.size(); --i >= 0 && self != nullptr;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->smartActionClosed (this);
}

//==============================================================================
void SmartActionComponent::buttonClicked (juce::Button* button)
{
    // Buttons are told apart by address. The menus for the learn targets and for saving take the
    // reference button's width, 198.5 units against 40.5 and 23.5 for their own buttons, and the
    // save menu also opens at the reference button.
    if (button == &learnButton)
        learnClicked();
    else if (button == &applyButton)
        applyClicked();
    else if (button == &cancelButton)
        closePanel();
    else if (button == &learnTargetsButton)
        showMenu (buildLearnTargetsMenu(), learnTargetsButton, referenceButton.getWidth());
    else if (button == &referenceButton)
        showMenu (buildReferenceMenu(), referenceButton, referenceButton.getWidth());
    else if (button == &saveButton)
        showMenu (buildSaveMenu(), referenceButton, referenceButton.getWidth());
    else if (button == &operationButton)
        showMenu (buildOperationMenu(), operationButton, operationButton.getWidth());
    else if (button == &matchLoudnessToggle || targetButtons.contains (dynamic_cast<juce::ToggleButton*> (button)))
        runOperation();

    if (button == &learnTargetsButton)
        repaint();
}

// Acts when a drag ends, so a long drag asks for one operation and not one for each value it
// passes.
void SmartActionComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slider == &fromSlider || slider == &toSlider || slider == &amountSlider)
        runOperation();
}

void SmartActionComponent::learnClicked()
{
    // One button both starts and stops, depending on the state at the click. A running file
    // analysis is tested first, so it is stopped even if the instance is learning as well, and
    // that takes a second click.
    if (isFileAnalysisRunning())
    {
        learnController->stopFileAnalysis();
        learnController->panelSession.analysisStopped = true;
    }
    else if (learnController->isLearning())
    {
        {
            // Stops each live controller that is learning, whichever panel started it. The inner
            // braces release the lock before the curve is fetched and an operation is requested.
            const platform::ScopedLock lock (LearnController::liveLearnControllersLock());

            for (auto* controller : LearnController::liveLearnControllers())
                if (controller->isLearning())
                    controller->stopLearning();
        }

        // When the input is missing or too low, the earlier curve and the range sliders stay as
        // they were.
        if (hasUsableLearnedInput())
        {
            showLearnedCurve();

            if (selectedOperation != -1)
                runOperation();
        }
    }
    else
    {
        if (learnAllInstances)
        {
            const platform::ScopedLock lock (LearnController::liveLearnControllersLock());

            for (auto* controller : LearnController::liveLearnControllers())
                controller->startLearning();
        }
        else
        {
            learnController->startLearning();

            if (! learnInstances.isEmpty())
            {
                const platform::ScopedLock lock (LearnController::liveLearnControllersLock());

                // Instances are chosen by name, so two that share a listed name both start. This
                // panel's own controller was started above and is passed over here.
                for (auto* controller : LearnController::liveLearnControllers())
                    if (controller != learnController
                        && learnInstances.contains (controller->getProcessor().getInstanceName()))
                        controller->startLearning();
            }
        }

        plot.setVisible (true);

        for (auto* target : targetButtons)
        {
            target->setEnabled (false);
            target->setVisible (false);
        }
    }

    repaint();
}

//==============================================================================
void SmartActionComponent::setScale (float newScale)
{
    if (newScale == scale)
        return;

    scale = newScale;

    // Each look-and-feel keeps its own copy of the scale, so one added to the panel must join this
    // list or it goes on drawing at the old size.
    for (auto* lf : std::initializer_list<juce::ScalableLookAndFeel*> {
             &lookAndFeel, &symbolLookAndFeel, &checkboxLookAndFeel, &glasButtonLookAndFeel, &nakedLookAndFeel,
             &nakedBigLookAndFeel, &bigRotaryLookAndFeel, &smallRotaryLookAndFeel })
        lf->scale = newScale;

    backgroundPicture.setImage (backgroundPictureFor (scale), juce::RectanglePlacement::xLeft
                                                                  | juce::RectanglePlacement::yTop
                                                                  | juce::RectanglePlacement::doNotResize);
    // JUCE calls resized only when the bounds change, and a new scale alone does not change them,
    // so the layout is run by hand.
    resized();
    repaint();
}

void SmartActionComponent::resized()
{
    const float s = scale;
    // The upper rows are measured down from T, Apply and Cancel up from the bottom edge H. Each
    // product is truncated by itself before the sum: at scale 1.25 the input label lies at 35 +
    // 240 = 275, whereas truncating 221 * 1.25 in one go would give 276.
    const int T = truncated (28.5, s);
    const int H = getHeight();
    const auto at = [s] (double k) { return truncated (k, s); };

    // The sliders take the scale before their bounds, which lay out the ring and text box.
    for (auto* slider : { &fromSlider, &toSlider, &amountSlider })
    {
        slider->scale = s;
        slider->getRuler().scale = s;
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, at (55.5), at (21.5));
    }

    learnButton.setBounds (at (145.5), T + at (186.5), at (181.5), at (31.5));
    learnTargetsButton.setBounds (at (326.5), T + at (186.5), at (40.5), at (31.5));
    applyButton.setBounds (at (228.5), H - at (45.5), at (140.5), at (31.5));
    cancelButton.setBounds (at (146.5), H - at (45.5), at (79.5), at (31.5));
    referenceButton.setBounds (at (145.5), T + at (227.5), at (198.5), at (23.5));
    saveButton.setBounds (at (343.5), T + at (225.5), at (23.5), at (23.5));
    operationButton.setBounds (at (145.5), T + at (281.5), at (222.5), at (23.5));

    inputLabel.setBounds (at (36.5), T + at (192.5), at (80.5), at (20.5));
    referenceLabel.setBounds (at (36.5), T + at (228.5), at (80.5), at (20.5));
    operationLabel.setBounds (at (36.5), T + at (282.5), at (80.5), at (20.5));

    const juce::Label* markerLabels[] = { &inputLabel, &referenceLabel, &operationLabel };

    // These three markers follow their labels. At scale 1 a 10 pixel marker starts 5 pixels down a
    // 20 pixel label, which centres it. The fourth is placed with the band row, whose position
    // varies.
    for (size_t i = 0; i < 3; ++i)
        markers[i].setBounds (at (18.5), markerLabels[i]->getY() + at (5.5), at (10.5), at (10.5));

    fromLabel.setBounds (at (146.5), T + at (328.5), at (51.5), at (20.5));
    toLabel.setBounds (at (211.5), T + at (328.5), at (51.5), at (20.5));
    rangeLabel.setBounds (at (297.5), T + at (311.5), at (70.5), at (20.5));
    fromSlider.setBounds (at (146.5), T + at (349.5), at (51.5), at (75.5));
    toSlider.setBounds (at (211.5), T + at (349.5), at (51.5), at (75.5));
    amountSlider.setBounds (at (297.5), T + at (332.5), at (70.5), at (93.5));
    matchLoudnessToggle.setBounds (at (147.5), T + at (435.5), at (200.5), at (23.5));

    // The target row sits under whichever controls the operation uses.
    const auto uses = hasOperation() ? getTargetFlags (selectedOperation) : std::array<bool, 37> {};
    // At scale 1 the row starts at 28 + 319 = 347; any of the first three flags moves it to 477,
    // and the fourth flag then to 497. With no operation the flags are all false and it stays at
    // 347. As the row depends on the operation, the layout must run again when that changes.
    int row = T + at (319.5);

    if (uses[0] || uses[1] || uses[2])
        row += at (130.5);

    if (uses[3])
        row += at (20.5);

    bandsLabel.setBounds (at (36.5), row, at (80.5), at (20.5));
    markers[3].setBounds (at (18.5), row + at (5.5), at (10.5), at (10.5));

    const int buttonWidth = at (20.5);
    const int gap = at (2.5);
    int x = at (146.5);
    int button = 0;

    // Walks the names and counts the buttons separately, in the order the constructor made them.
    // An empty name adds half a button's width, except before the first button. At scale 1, with
    // width 20 and gap 2, the names A, B, empty, C land at x = 146, 168 and 200.
    for (int i = 0; i < targetNames.size(); ++i)
    {
        if (targetNames[i].isEmpty())
        {
            if (button > 0)
                x += buttonWidth / 2;

            continue;
        }

        if (button < targetButtons.size())
            targetButtons[button++]->setBounds (x, row, buttonWidth, at (43.5));

        x += buttonWidth + gap;
    }

    // The plot lies inside its frame picture, 13 units from the picture's left and 12 from its top
    // before truncation, so the two have to be moved together.
    plot.setBounds (at (20.0), (int) (15.0f * s + (float) T), at (340.0), at (152.0));
    backgroundPicture.setBounds (at (7.0), (int) (3.0f * s + (float) T), at (368.0), at (178.0));
    bigStatusLabel.setBounds (at (14.0), (int) (70.0f * s + (float) T), at (360.0), at (30.0));
    smallStatusLabel.setBounds (at (14.0), (int) (88.0f * s + (float) T), at (360.0), at (30.0));

    const int spinnerSize = at (48.5);
    // Reads the plot's bounds, so it must stay below the line that sets them.
    spinner.setBounds (juce::Rectangle<int> (spinnerSize, spinnerSize).withCentre (plot.getBounds().getCentre()));

    // Fonts and line widths are set here and not in the constructor because they grow with the
    // scale; setScale reaches them by calling resized.
    bigStatusLabel.setFont (SharedFonts::getSemiboldFont (20.0f * s));
    smallStatusLabel.setFont (SharedFonts::getRegularFont (14.0f * s));

    layers[analyserLayer].setLine (1.5f * s, juce::Colours::white.withAlpha ((juce::uint8) 0x99));
    layers[analyserLayer].setFillFades (at (50.5), at (50.5), 0, 0);
    layers[learnedLayer].setLine (1.5f * s, juce::Colour (inputColour));
    layers[referenceLayer].setLine (1.8f * s, juce::Colour (0x66999999));
    layers[resultLayer].setLine (1.8f * s, juce::Colour (operationColour));

    // at (0.5) truncates to 0 at any scale from 0 up to, but not including, 2, so these curves get
    // zeros for all four fades there, unlike the analyser's 50 at scale 1.
    for (auto layer : { learnedLayer, referenceLayer, resultLayer })
        layers[(size_t) layer].setFillFades (at (0.5), at (0.5), 0, 0);
}

void SmartActionComponent::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The panel is opaque, so JUCE does not paint what lies behind it and the whole area has to be
    // filled here.
    g.fillAll (juce::Colour (0xff272727));

    g.setColour (juce::Colour (0xff343434));
    // Coordinates ending in .5 let a line one unit thick cover a single row of pixels; on a whole
    // number it would be smeared over two. The bottom, right and left edges get a line, the top
    // none.
    g.drawLine (0.5f, h - 0.5f, w + 0.5f, h - 0.5f, 1.0f);
    g.drawLine (w - 0.5f, 0.5f, w - 0.5f, h + 0.5f, 1.0f);
    g.drawLine (0.5f, 0.5f, 0.5f, h + 0.5f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (SharedFonts::getSemiboldFont (26.0f * s));
    // The y given is the text's baseline, the same value as T in resized, so the rows there are
    // measured from the title's baseline.
    g.drawSingleLineText ("SMART OPERATIONS", truncated (14.5, s), truncated (28.5, s));

    // The divider between the reference and operation rows is a dark line with a faint light one
    // right below it. At scale 1, y0 is 265 + 28 = 293, so the dark line fills pixel row 292 and
    // the light one row 293.
    const float y0 = 265.0f * s + (float) truncated (28.5, s);
    const float x0 = 15.0f * s + 0.5f;
    const float x1 = w - 15.0f * s + 0.5f;
    g.setColour (juce::Colour (0xff000000));
    g.drawLine (x0, y0 - 0.5f, x1, y0 - 0.5f, 1.0f);
    g.setColour (juce::Colour (0x19ffffff));
    g.drawLine (x0, y0 + 0.5f, x1, y0 + 0.5f, 1.0f);
}
