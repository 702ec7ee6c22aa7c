/*
 * Polls parameter change flags and data from the processor, then pushes the results into sliders,
 * buttons and the response display. The frame callback sets the order: it collects data into the
 * shared frame struct, ticks the bands, filters, wide band and settings, redraws geometry, curves
 * and knob rings from what was gathered, and finally requests the data that the next frame will
 * collect. The tick helpers report through return values and reference flags, so costly work such
 * as repainting the routing graph or rebuilding band ranges happens at most once per frame.
 * Widgets are updated without notifications, so following a parameter does not look like a user
 * edit. Data flagged as changed while the curves are hidden stays flagged in the frame struct
 * until it can be drawn.
 */
#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"

#include "gui/toolkit/ColourAlpha.h"
#include "processor/DataIds.h"

#include <cmath>

// The frame tick: brings the controls and the display up to date with the processor once a
// frame, on the message thread.

namespace
{
// Masks for changed(). The two kinds of change are asked for separately because they need
// different work: a new value moves a knob, while new limits make it re-read its parameter and
// rebuild its text even if its position stays put.
constexpr int editorChange = 0x2;
constexpr int limitsChange = 0x20000;

// Each cut filter owns four consecutive parameters, addressed as first plus offset. The high-pass
// frequency is 108 + 2 = 110 and the low-pass frequency 112 + 2 = 114; the wide band follows
// directly at 116.
constexpr int hpFirst = 108;
constexpr int lpFirst = 112;
constexpr int filterSelected = 0, filterActive = 1, filterFreq = 2, filterType = 3;

// The order is the parameter numbering, counted up from 116, so dryMixMaster is 127, quality 130
// and filterMode 136. Inserting or moving an entry shifts every index after it and binds those
// controls to the wrong parameters.
enum WideIndex
{
    wideGain = 116,
    wideDynActive,
    wideThreshold,
    wideRatio,
    wideAttack,
    wideDirection,
    wideLookahead,
    wideReleaseType,
    wideRelease,
    bypassMaster,
    deltaMaster,
    dryMixMaster,
    gainMaster,
    eqAutoGain,
    quality,
    channels,
    analyserModeParam,
    displayEqRange,
    displayFftRange,
    sidechainMode,
    filterMode
};

// Values shared by the analyser mode parameter and the mode the processor reports. Off removes
// only the analyser curve, whereas hidden can take the response curves away too, see
// curvesShown().
constexpr int analyserIn = 0, analyserOut = 1, analyserSc = 2, analyserOff = 3, displayHidden = 4;
constexpr int wideHandle = 8;

// The table is indexed by the stored quality value, so its order must match the parameter and not
// a ranking. Out-of-range values are clamped: 7 gives "Insane" and -1 gives "Eco".
const char* qualityName (int q)
{
    static const char* const names[] = { "Eco", "Precise+", "Insane+", "Precise", "Insane" };
    return names[juce::jlimit (0, 4, q)];
}
} // namespace

// Asks for one kind of change on one parameter. Callers ask once per frame and keep the answer
// when they need it twice, as the quality handling does.
bool KestruneVeskZQAudioProcessorEditor::changed (int index, int mask)
{
    return stateController.consumeChangeFlags (index, mask);
}

// False only when the mode is hidden and the display area is not shown either. With the analyser
// merely off, the EQ curves are still drawn and requested.
bool KestruneVeskZQAudioProcessorEditor::curvesShown() const noexcept
{
    return ! (frame.analyserMode == displayHidden && ! displayAreaShown);
}

// Which analyser data the current mode asks for: -1 for none (the levels rest at the floor).
int KestruneVeskZQAudioProcessorEditor::analyserSource() const noexcept
{
    // Learn capture overrides the mode: it needs the main analyser levels even when the sidechain
    // is selected or the analyser is off or hidden. For example, mode 3 gives -1 without capture
    // and analyserLevels with it. The same function picks the data to read and the data to
    // request, which keeps the two in step.
    const int mode = frame.analyserMode;

    if (mode == analyserSc)
        return frame.learnCaptureOn ? DataId::analyserLevels : DataId::sidechainAnalyserCurve;

    if ((mode == analyserOff || (mode == displayHidden && ! displayAreaShown)) && ! frame.learnCaptureOn)
        return -1;

    return DataId::analyserLevels;
}

// Returns true only if the data was new and the copy succeeded, so callers can use the result as a
// redraw flag. The values are limited in place before anyone draws them or does sums with them.
template <size_t n>
bool KestruneVeskZQAudioProcessorEditor::copyChanged (int id, std::array<double, n>& out)
{
    if (! product.isDataChanged (id) || ! product.copyDataArray (id, out.data(), (int) n))
        return false;

    EditorFrameData::limitDb (out);
    return true;
}

// Fills the display's frequency table and sends it to the processor, so that both sides refer to
// the same points. The table is filled first, before the analyser points are matched to display
// indices.
void KestruneVeskZQAudioProcessorEditor::syncDisplayFrequencies()
{
    for (int i = 0; i < EditorFrameData::displayPoints; ++i)
        frame.displayFrequencies[(size_t) i] = EditorFrameData::displayFrequency (i);

    product.sendCommandArray (CommandId::setDisplayFrequencies, frame.displayFrequencies.data(),
                              EditorFrameData::displayPoints);

    // Copied into a local first, so a failed refresh or copy leaves the previous frequencies and
    // their index map untouched and still matching each other.
    std::array<double, EditorFrameData::analyserPoints> analyser {};

    if (product.refreshData (DataId::analyserFrequencies)
        && product.copyDataArray (DataId::analyserFrequencies, analyser.data(), (int) analyser.size()))
    {
        frame.analyserFrequencies = analyser;

        // Worked out once here because updateCurves() needs the display point nearest to each
        // analyser point on every frame in Out mode.
        for (size_t i = 0; i < analyser.size(); ++i)
            frame.analyserToDisplayIndex[i] = frame.nearestDisplayIndex (analyser[i]);
    }

    std::array<double, EditorFrameData::analysisBands> bandsHz {};

    if (product.refreshData (DataId::analysisBandFrequencies)
        && product.copyDataArray (DataId::analysisBandFrequencies, bandsHz.data(), (int) bandsHz.size()))
        frame.analysisBandFrequencies = bandsHz;
}

// Ties the editor to the current parameter objects. The frequency table goes out before the two
// curve commands, so curves computed in answer to them can use the new points.
void KestruneVeskZQAudioProcessorEditor::rebindControls()
{
    syncDisplayFrequencies();
    product.sendCommand (CommandId::invalidateDisplayCurve, {});
    product.sendCommand (CommandId::requestDynamicGainCurve, {});

    auto& manager = stateController.getManager();

    for (auto* slider : registeredSliders)
    {
        const int index = slider->getParameterIndex();

        // A negative index marks a registered slider without a parameter; it must not reach
        // getParameter().
        if (index >= 0)
            slider->init (&manager.getParameter (index), index);
    }

    wideBand.routingGraph.setStateController (&stateController);
}

// One frame in a fixed order: later steps use the modes, button states and flags that earlier
// steps have set. A step that is moved up may work with values from the previous frame.
void KestruneVeskZQAudioProcessorEditor::frameTimerCallback()
{
    // Hidden, only the base's tick runs. What the frames skip waits in the parameters' change
    // bits and in the processor (a static curve that changed stays due until it is fetched).
    frameWorkPaused = ! isShownOnScreen();

    if (frameWorkPaused)
    {
        KestruneEditor::frameTimerCallback();
        return;
    }

    auto& f = frame;
    bool routing = false, geometryChanged = false, bandMode = false;

    // 1-3: values collected since the last frame.
    product.pumpMessages();

    if (product.isDataChanged (DataId::noticeText))
        showInfoBanner (juce::Colour (0xffff0000), product.getCachedData (DataId::noticeText).toString(),
                        "Data_GUI_WarningPopup", 0, false);

    // The mode, dynamics and capture values are taken over before any curve is chosen, since
    // analyserSource() and the drawing steps depend on them. The mode is clamped to 0..4, so
    // comparisons with the constants above cover every value.
    if (product.isDataChanged (DataId::dynamicsActive))
        f.dynamicsActive = product.getDataBool (DataId::dynamicsActive);
    if (product.isDataChanged (DataId::analyserMode))
        f.analyserMode = juce::jlimit (0, 4, (int) product.getCachedData (DataId::analyserMode));
    if (product.isDataChanged (DataId::learnCaptureOn))
        f.learnCaptureOn = product.getDataBool (DataId::learnCaptureOn);
    // The flag is only raised here and is lowered when the curve is drawn. A curve that arrives
    // while the curves are hidden is therefore still drawn once they return.
    if (copyChanged (DataId::eqCurveDisplay, f.eqCurve))
        f.eqCurveChanged = true;
    copyChanged (DataId::dynamicEqCurveDisplay, f.dynamicEqCurve);
    copyChanged (DataId::bandDetectorLevels, f.bandDetectorLevels);
    copyChanged (DataId::bandDynamicGains, f.bandDynamicGains);
    if (copyChanged (DataId::dynamicGainCurve, f.dynamicGainCurve))
        f.dynamicGainCurveChanged = true;
    if (product.isDataChanged (DataId::loudnessMatchDb))
        f.loudnessMatchDb = EditorFrameData::limitDb ((double) product.getCachedData (DataId::loudnessMatchDb));

    // 4: analyser levels.
    const int source = analyserSource();

    // With no source, the levels are set to the floor on every frame, so no old spectrum remains
    // when the analyser is turned on again.
    if (source < 0)
        f.analyserLevels.fill (EditorFrameData::floorDb);
    else
        copyChanged (source, f.analyserLevels);

    // 5: host bypass.
    const bool bypassedByHost = product.getDataBool (DataId::hostBypassed);

    // Acts only on a transition, so the graph is not repainted on every frame for an unchanged
    // host bypass.
    if (bypassedByHost != hostBypassed)
    {
        hostBypassed = bypassedByHost;

        if (wideBand.routingGraph.hostBypassed != hostBypassed)
        {
            wideBand.routingGraph.hostBypassed = hostBypassed;
            wideBand.routingGraph.repaint();
        }

        display.setDimmed (isBypassed());
        controlStatesDirty = true;
    }

    // 6: bands.
    for (int b = 0; b < (int) bands.size(); ++b)
        routing |= tickBand (b, geometryChanged, bandMode);

    // Must come before step 9, which enables the order button from this result.
    updateFrequencyOrder();

    // 7: control set.
    switchControlSet (controlSets.setForSelection(), bandMode);

    // 8: the filters (handles 6 and 7); the cut filters have no selection button.
    routing |=
        tickFilter (hpFirst, 6, filters.hpActiveButton, filters.hpFreqSlider, filters.hpSlopeSlider, geometryChanged);
    routing |=
        tickFilter (lpFirst, 7, filters.lpActiveButton, filters.lpFreqSlider, filters.lpSlopeSlider, geometryChanged);

    // 9
    master.orderByFreqButton.setEnabled (! bandsInFrequencyOrder && ! master.bypassButton.getToggleState()
                                         && ! hostBypassed);
    master.soloButton.setToggleState (bandSoloState, juce::dontSendNotification);

    // 10-11
    routing |= tickWideBandAndMaster();

    // 12-13
    routing |= tickQualityAndDisplaySettings();

    // 14: output ring and dimming.
    if (! master.bypassButton.getToggleState() && ! hostBypassed)
    {
        // The ring spans from 0 dB to the opposite of the measured loudness difference. A match
        // value of 3 dB draws it from 0 to -3 dB, the output change that would cancel the
        // difference.
        master.outGainSlider.setRingRange (outGainRingPosition (0.0), outGainRingPosition (-f.loudnessMatchDb), false);
        display.setDimmed (false);
    }
    else
    {
        display.setDimmed (true);
    }

    // 15
    if (geometryChanged)
        updateBandGeometry();

    // 16-18
    updateCurves();
    updateKnobRings();

    // 19
    display.checkAndClearDirty (true);
    display.refresh();

    if (routing)
        wideBand.routingGraph.repaint();

    if (smartOpsPanelOpen())
    {
        smartActionComponent.updateStatus();
        smartActionComponent.advanceSpinner (getFrameInterval());
    }

    // 20: what the next frame needs.
    requestNextFrame();

    // 21-23: the smart-operations panel and the learned and reference curves.
    updateSmartOpsState();

    // Compared with the remembered state so that the editor is resized only when the panel opens
    // or closes, not on each frame.
    if (smartOpsPanelOpen() != smartOpsWasOpen)
    {
        smartOpsWasOpen = smartOpsPanelOpen();
        updateEditorSize();
    }

    // 24
    KestruneEditor::frameTimerCallback();
}

// Carries one band's changed parameters over to its controls and its display handle. Returns true
// if the routing graph must be repainted. The two reference flags are only ever raised here, never
// cleared, so they add up over all bands.
bool KestruneVeskZQAudioProcessorEditor::tickBand (int b, bool& geometryChanged, bool& bandMode)
{
    using K = BandControls::Kind;
    auto& s = stateController;
    auto& c = bands[(size_t) b];
    auto idx = [b] (int k) { return BandControls::parameterIndex (b, k); };
    auto changedNow = [this, &idx] (int k) { return changed (idx (k), editorChange); };
    auto toggle = [] (juce::Button& button, bool on) { button.setToggleState (on, juce::dontSendNotification); };
    bool routing = false;

    if (changedNow (K::active))
    {
        const bool on = s.getBoolValue (idx (K::active));
        toggle (c.activeButton, on);
        display.setHandleActive (on, b, false);

        // A band switched off is deselected at once; before its selection flag is read, so that
        // the selection button follows in this frame. No undo step. The host is told from the
        // message thread, as of any change the plug-in makes itself: it set the selection itself
        // (its automation, a validator), and a state saved now holds the band deselected.
        if (! on)
        {
            s.setNormalisedFromEditor (idx (K::selected), 0.0f);
            product.requestHostNotice (idx (K::selected));
        }

        routing = geometryChanged = controlStatesDirty = true;
    }

    if (changedNow (K::selected))
    {
        const bool on = s.getBoolValue (idx (K::selected));
        toggle (c.selectionButton, on);
        display.setHandleSelected (on, b, false);
        routing = geometryChanged = controlStatesDirty = true;
    }

    if (changedNow (K::dynReleaseType))
    {
        toggle (c.releaseTypeButton, s.getBoolValue (idx (K::dynReleaseType)));
        controlStatesDirty = true;
    }

    if (changedNow (K::dynLookahead))
    {
        toggle (c.lookaheadButton, s.getBoolValue (idx (K::dynLookahead)));
        controlStatesDirty = true;
    }

    if (changedNow (K::dynDirection))
    {
        toggle (c.dynDirectionButton, s.getBoolValue (idx (K::dynDirection)));
        controlStatesDirty = true;
    }

    // The mode has three states: 0 is off, 2 is labelled STICKY and the others THRES. Both 1 and 2
    // light the button, so only the label tells them apart. The frame struct keeps the mode per
    // band, and the band's visible controls are worked out again because they depend on it.
    if (changedNow (K::dynActive))
    {
        const int mode = s.getIntValue (idx (K::dynActive));
        const juce::String text = mode == 2 ? "STICKY" : "THRES";

        if (c.dynButton.getButtonText() != text)
        {
            c.dynButton.setButtonText (text);
            c.dynButton.repaint();
        }

        toggle (c.dynButton, mode != 0);
        frame.bandDynModes[(size_t) b] = mode;
        display.setHandleDynamicsState (mode, b);
        refreshBandVisibility (b);
        routing = bandMode = geometryChanged = controlStatesDirty = true;
    }

    // The button shows the opposite of the parameter: it is lit when the detector is not split
    // from the band.
    if (changedNow (K::dynSplit))
    {
        const bool split = s.getBoolValue (idx (K::dynSplit));
        toggle (c.widebandButton, ! split);
        display.setHandleSplit (split, b);
        refreshBandVisibility (b);
        routing = bandMode = geometryChanged = controlStatesDirty = true;
    }

    if (changedNow (K::gain))
    {
        const float v = s.getNormalisedValue (idx (K::gain));
        c.gainSlider.setValueSnapped (v, juce::dontSendNotification);
        display.setHandleGain (v, b, false);
    }

    auto reread = [] (BetterSlider& slider) {
        slider.refreshFromParameter();
        slider.updateText();
        slider.repaint();
    };

    // Handled before the value change below, so a knob is set to its new position after it has
    // taken over the new limits. Geometry is rebuilt because the band edges use the real Q, which
    // new limits can alter without any value change.
    if (changed (idx (K::q), limitsChange))
    {
        reread (c.qSlider);
        geometryChanged = true;
    }

    if (changed (idx (K::dynAttack), limitsChange))
        reread (c.attackSlider);

    // Nothing is toggled here, but the setting decides whether the detector follows the band's own
    // edges or the sidechain frequency and Q, so visibility and geometry are both renewed.
    if (changedNow (K::scType))
    {
        refreshBandVisibility (b);
        routing = bandMode = geometryChanged = true;
    }

    if (changedNow (K::q))
    {
        const float v = s.getNormalisedValue (idx (K::q));
        c.qSlider.setValueSnapped (v, juce::dontSendNotification);
        display.setHandleQ (v, b, false);
        // The sidechain Q resets to the band's own Q instead of a fixed default. If the band's
        // normalised Q moves to 0.4, a reset of the sidechain knob gives 0.4. The frequency knob
        // below works the same way.
        c.scQSlider.setDoubleClickReturnValue (true, v, juce::ModifierKeys::altModifier);
        geometryChanged = true;
    }

    if (changedNow (K::freq))
    {
        const float v = s.getNormalisedValue (idx (K::freq));
        c.freqSlider.setValueSnapped (v, juce::dontSendNotification);
        display.setHandleFrequency (v, b, false);
        c.scFreqSlider.setDoubleClickReturnValue (true, v, juce::ModifierKeys::altModifier);
        geometryChanged = true;
    }

    // Moves a slider to its parameter's normalised position if that changed, and returns whether
    // it did, so a caller can add work for the display or the geometry.
    auto follow = [&] (BetterSlider& slider, int k) {
        if (! changedNow (k))
            return false;

        slider.setValueSnapped (s.getNormalisedValue (idx (k)), juce::dontSendNotification);
        return true;
    };

    geometryChanged |= follow (c.scQSlider, K::scQ);
    geometryChanged |= follow (c.scFreqSlider, K::scFreq);
    follow (c.thresholdSlider, K::dynThreshold);

    if (follow (c.ratioSlider, K::dynRatio))
        display.setHandleRatio (s.getNormalisedValue (idx (K::dynRatio)), b);

    follow (c.attackSlider, K::dynAttack);
    follow (c.releaseSlider, K::dynRelease);

    // The type is spread over three buttons, of which one is lit for each of the values 0, 1 and
    // 2.
    if (changedNow (K::type))
    {
        const int type = s.getIntValue (idx (K::type));
        display.setHandleType (type, b, false);
        toggle (c.lowShelfButton, type == 0);
        toggle (c.bellButton, type == 1);
        toggle (c.highShelfButton, type == 2);
        geometryChanged = true;
    }

    return routing;
}

// The band's controls count as shown only if the current set lies in 0..groupSet and this band is
// the primary selected one. tickBand() calls this before switchControlSet() runs in the same
// frame, so it goes by the set in place at that moment.
void KestruneVeskZQAudioProcessorEditor::refreshBandVisibility (int b)
{
    const int set = controlSets.controlSet;
    const bool shown = set >= 0 && set <= ControlSets::groupSet && b == controlSets.primarySelectedBand();
    controlSets.updateBandControlVisibility (b, shown, geometry, controlsPanel.getWidth(), controlsPanel.getHeight());
}

// Checks whether the active bands rise in frequency with their band number. Inactive bands are
// skipped and equal frequencies count as ordered: 0.2, 0.2, 0.5 is in order, 0.5, 0.3 is not. With
// no active band the result is true, which leaves the order button disabled.
void KestruneVeskZQAudioProcessorEditor::updateFrequencyOrder()
{
    // Below any normalised value, so the first active band always passes.
    float previous = -1.0f;
    bool inOrder = true;

    for (int b = 0; b < (int) bands.size(); ++b)
    {
        if (! stateController.getBoolValue (BandControls::parameterIndex (b, BandControls::active)))
            continue;

        const float v = stateController.getNormalisedValue (BandControls::parameterIndex (b, BandControls::freq));
        inOrder = inOrder && v >= previous;
        previous = v;
    }

    bandsInFrequencyOrder = inOrder;
}

// Shared by both cut filters: first selects the block of four parameters and handle the point on
// the display. Returns true if the routing graph is affected, which only selection and activation
// do; frequency and type touch just the geometry.
bool KestruneVeskZQAudioProcessorEditor::tickFilter (int first, int handle, juce::Button& activeButton,
                                                     BetterSlider& freqSlider, ComboSlider& slopeSlider,
                                                     bool& geometryChanged)
{
    auto& s = stateController;
    bool routing = false;

    if (changed (first + filterSelected, editorChange))
    {
        display.setHandleSelected (s.getBoolValue (first + filterSelected), handle, false);
        routing = geometryChanged = controlStatesDirty = true;
    }

    if (changed (first + filterActive, editorChange))
    {
        const bool on = s.getBoolValue (first + filterActive);
        activeButton.setToggleState (on, juce::dontSendNotification);
        display.setHandleActive (on, handle, false);
        routing = geometryChanged = controlStatesDirty = true;
    }

    if (changed (first + filterFreq, editorChange))
    {
        const float v = s.getNormalisedValue (first + filterFreq);
        freqSlider.setValueSnapped (v, juce::dontSendNotification);
        display.setHandleFrequency (v, handle, false);
        geometryChanged = true;
    }

    if (changed (first + filterType, editorChange))
    {
        const int type = s.getIntValue (first + filterType);

        // The low-pass shows its first slope while the quality is Eco (step 12 decides).
        if (first == hpFirst || s.getIntValue (quality) != 0)
            slopeSlider.setSelectedItemIndex (type, juce::dontSendNotification);

        display.setHandleType (type, handle, false);
        geometryChanged = true;
    }

    return routing;
}

// Same scheme as tickBand() for the wide band, followed by the master controls. There is no
// geometry flag, as updateBandGeometry() draws no range for the wide band. Returns true when the
// dynamics, bypass or delta switch changes the routing picture.
bool KestruneVeskZQAudioProcessorEditor::tickWideBandAndMaster()
{
    auto& s = stateController;
    auto& w = wideBand;
    bool routing = false;
    auto follow = [&] (BetterSlider& slider, int index) {
        if (! changed (index, editorChange))
            return false;

        slider.setValueSnapped (s.getNormalisedValue (index), juce::dontSendNotification);
        return true;
    };
    auto toggle = [&] (juce::Button& button, int index) {
        if (! changed (index, editorChange))
            return false;

        button.setToggleState (s.getBoolValue (index), juce::dontSendNotification);
        return true;
    };

    if (follow (w.gainSlider, wideGain))
        display.setHandleGain (s.getNormalisedValue (wideGain), wideHandle, false);

    follow (w.thresholdSlider, wideThreshold);

    if (follow (w.ratioSlider, wideRatio))
        display.setHandleRatio (s.getNormalisedValue (wideRatio), wideHandle);

    follow (w.attackSlider, wideAttack);
    follow (w.releaseSlider, wideRelease);

    if (toggle (w.dynButton, wideDynActive))
    {
        // The wide band's dynamics are read as on or off, so its handle gets only 0 or 1 and never
        // the value 2 that a band can pass.
        display.setHandleDynamicsState (s.getBoolValue (wideDynActive) ? 1 : 0, wideHandle);
        routing = controlStatesDirty = true;
    }

    if (toggle (w.releaseTypeButton, wideReleaseType))
        controlStatesDirty = true;

    if (toggle (w.lookaheadButton, wideLookahead))
        controlStatesDirty = true;

    toggle (w.dynDirectionButton, wideDirection);

    if (changed (wideAttack, limitsChange))
    {
        w.attackSlider.refreshFromParameter();
        w.attackSlider.updateText();
        w.attackSlider.repaint();
    }

    follow (master.dryMixSlider, dryMixMaster);
    follow (master.outGainSlider, gainMaster);

    if (toggle (master.bypassButton, bypassMaster))
        routing = controlStatesDirty = true;

    if (toggle (master.deltaButton, deltaMaster))
        routing = controlStatesDirty = true;

    toggle (master.eqGainButton, eqAutoGain);
    return routing;
}

bool KestruneVeskZQAudioProcessorEditor::tickQualityAndDisplaySettings()
{
    auto& s = stateController;
    bool routing = false;
    // Asked for ahead of the test below. Written as the second operand of the ||, it would be
    // skipped whenever the filter mode changed in the same frame.
    const bool qualityChanged = changed (quality, editorChange);

    if (changed (filterMode, editorChange) || qualityChanged)
    {
        const int mode = s.getIntValue (filterMode);
        const int q = s.getIntValue (quality);
        display.setCurveStyle (mode);
        // Mode and quality share one label, which is why either change rebuilds it: mode 0 with
        // quality 3 reads "Mus. Precise", any other mode with quality 0 reads "Surg. Eco".
        toolbar.qualityButton.setButtonText (juce::String (mode == 0 ? "Mus. " : "Surg. ") + qualityName (q));
        toolbar.qualityButton.setToggleState (false, juce::dontSendNotification);

        const auto ring =
            withAlphaFraction (juce::Colour (0xffeecc00).withRotatedHue (mode == 0 ? -0.015f : 0.015f), 0.4f);

        for (auto& band : bands)
            band.gainSlider.setRingColour (ring);

        wideBand.gainSlider.setRingColour (ring);
        display.setWideHighFade (q == 0);

        // Eco has one low-pass slope: show it without changing the stored one.
        filters.lpSlopeSlider.setSelectedItemIndex (q == 0 ? 0 : s.getIntValue (lpFirst + filterType),
                                                    juce::dontSendNotification);
        filters.lpSlopeSlider.setEnabled (q != 0);
        routing = true;
    }

    if (changed (displayEqRange, editorChange))
        display.setEqRange (s.getIntValue (displayEqRange));

    if (changed (displayFftRange, editorChange))
        display.setAnalyserRange (s.getIntValue (displayFftRange));

    if (changed (channels, editorChange))
        toolbar.channelsCombo.setSelectedItemIndex (s.getIntValue (channels), juce::dontSendNotification);

    // Reads the parameter, whereas the curves go by the mode that the processor reports through
    // the frame struct.
    if (changed (analyserModeParam, editorChange))
    {
        const int v = s.getIntValue (analyserModeParam);
        const bool hidden = v == displayHidden;
        toolbar.displayModeButton.setToggleState (! hidden, juce::dontSendNotification);
        toolbar.displayModeButton.setButtonText (hidden ? "Display: Off" : "Display: On");

        // Keeps the last mode that was not hidden; hiding the display does not overwrite it.
        if (! hidden)
            displayModeState = v;

        auto& a = analyserButtons;
        a.inButton.setToggleState (v == analyserIn, juce::dontSendNotification);
        a.outButton.setToggleState (v == analyserOut, juce::dontSendNotification);
        a.scButton.setToggleState (v == analyserSc, juce::dontSendNotification);
        a.offButton.setToggleState (v == analyserOff, juce::dontSendNotification);

        for (auto* button : { &a.inButton, &a.outButton, &a.scButton, &a.offButton })
            button->setVisible (! hidden);

        background.setGripHidden (hidden);
        updateEditorSize();
    }

    if (changed (sidechainMode, editorChange))
    {
        const int v = s.getIntValue (sidechainMode);
        toolbar.sidechainModeCombo.setSelectedItemIndex (v, juce::dontSendNotification);
        display.setThresholdCutFade (v == 0);
    }

    return routing;
}

// Rebuilds the frequency ranges of all bands and both cut filters from real parameter values. It
// runs only when geometryChanged is set, so every parameter read here has to raise that flag in
// tickBand() or tickFilter(); a new one that does not would leave old ranges on the display.
void KestruneVeskZQAudioProcessorEditor::updateBandGeometry()
{
    using K = BandControls::Kind;
    auto& s = stateController;

    for (int b = 0; b < (int) bands.size(); ++b)
    {
        auto idx = [b] (int k) { return BandControls::parameterIndex (b, k); };

        if (! s.getBoolValue (idx (K::active)))
        {
            // Zero ranges replace those of a band that has been switched off; skipping it without
            // this would keep the old ones.
            display.setFilterRange (0.0f, 0.0f, b);
            display.setDetectorRange (0.0f, 0.0f, b);
            continue;
        }

        const auto edges = bandEdges (s.getValue (idx (K::freq)), s.getValue (idx (K::q)));
        display.setFilterRange ((float) edges.lower, (float) edges.upper, b);

        BandEdges detector;

        // With dynamics on, the detector uses the band's own edges unless the band is split and
        // scType is off; only then do the sidechain frequency and Q count. With dynamics off, the
        // default edges are passed on.
        if (s.getValue (idx (K::dynActive)) >= 0.5)
            detector = (! s.getBoolValue (idx (K::dynSplit)) || s.getBoolValue (idx (K::scType)))
                           ? edges
                           : bandEdges (s.getValue (idx (K::scFreq)), s.getValue (idx (K::scQ)));

        display.setDetectorRange ((float) detector.lower, (float) detector.upper, b);
    }

    const bool hp = s.getBoolValue (hpFirst + filterSelected);
    const bool lp = s.getBoolValue (lpFirst + filterSelected);
    const double hpHz = s.getValue (hpFirst + filterFreq);
    const double lpHz = s.getValue (lpFirst + filterFreq);
    // The ranges reach two octaves past the corner and exist only while the filter is selected. A
    // high-pass at 100 Hz covers 1 to 400 Hz, a low-pass at 8000 Hz covers 2000 to 44000 Hz.
    // Deselected filters get an empty range.
    display.setFilterRange (hp ? 1.0f : 0.0f, hp ? (float) (4.0 * hpHz) : 0.0f, 6);
    display.setFilterRange (lp ? (float) (lpHz / 4.0) : 0.0f, lp ? 44000.0f : 0.0f, 7);
}

void KestruneVeskZQAudioProcessorEditor::updateCurves()
{
    auto& f = frame;

    if (curvesShown())
    {
        // A dirty display needs the static curve again even if the data is unchanged.
        if (f.eqCurveChanged || display.checkAndClearDirty (false))
        {
            display.setStaticResponse (f.displayFrequencies.data(), f.eqCurve.data());

            // Without dynamics no separate dynamic curve is requested, so the static one stands in
            // for it.
            if (! f.dynamicsActive)
                display.setDynamicResponse (f.displayFrequencies.data(), f.eqCurve.data());

            f.eqCurveChanged = false;
        }

        if (! f.dynamicsActive)
        {
            display.clearThresholdCurve();
        }
        else
        {
            display.setDynamicResponse (f.displayFrequencies.data(), f.dynamicEqCurve.data());

            // Cleared only after drawing, so a threshold curve that arrives while the curves are
            // hidden or dynamics are off is kept for later.
            if (f.dynamicGainCurveChanged)
            {
                display.setThresholdCurve (f.displayFrequencies.data(), f.dynamicGainCurve.data());
                f.dynamicGainCurveChanged = false;
            }
        }
    }

    // 18: the analyser; in Out the processor analyses the input, so the EQ response is added.
    if (f.analyserMode == analyserOff || ! curvesShown())
    {
        display.clearAnalyserCurve();
        return;
    }

    // The response is added to a copy because analyserLevels is renewed only when new data
    // arrives. Added in place, a +6 dB response would lift a -40 dB point to -34, then -28, on
    // successive frames without new data.
    f.shownAnalyserLevels = f.analyserLevels;

    if (f.analyserMode == analyserOut)
    {
        const auto& response = f.dynamicsActive ? f.dynamicEqCurve : f.eqCurve;

        // Analyser points and display points differ, so the index map finds the response value
        // nearest to each analyser frequency.
        for (size_t i = 0; i < f.shownAnalyserLevels.size(); ++i)
            f.shownAnalyserLevels[i] += response[(size_t) f.analyserToDisplayIndex[i]];
    }

    display.setAnalyserCurve (f.analyserFrequencies.data(), f.shownAnalyserLevels.data());
}

// Draws the level and gain rings on the knobs. Indices 0 to 5 are the bands and the remaining ones
// fall to the wide band. With dynamics inactive, both rings collapse to nothing, which also
// removes what the last active frame drew.
void KestruneVeskZQAudioProcessorEditor::updateKnobRings()
{
    auto& f = frame;

    auto thresholdAt = [this] (int j) -> RotaryVUSlider& {
        return j < 6 ? bands[(size_t) j].thresholdSlider : wideBand.thresholdSlider;
    };
    auto gainAt = [this] (int j) -> RotaryVUSlider& {
        return j < 6 ? bands[(size_t) j].gainSlider : wideBand.gainSlider;
    };

    for (int j = 0; j < EditorFrameData::levelBands; ++j)
    {
        auto& threshold = thresholdAt (j);
        auto& gain = gainAt (j);

        if (! f.dynamicsActive)
        {
            threshold.setRingRange (0.0f, 0.0f, false);
            gain.setRingRange (0.0f, 0.0f, false);
            continue;
        }

        const bool thresholdQuiet = ! threshold.isVisible() || ! threshold.isEnabled();
        threshold.setRingRange (0.0f, thresholdRingPosition (f.bandDetectorLevels[(size_t) j]), thresholdQuiet);

        const int gainIndex = j < 6 ? BandControls::parameterIndex (j, BandControls::gain) : wideGain;
        const double g = stateController.getValue (gainIndex);
        const bool gainQuiet = ringQuiet (gain);
        // The ring lies between the set gain and the gain with dynamics applied: a knob at 4 dB
        // with -3 dB of dynamic gain is marked from 1 to 4 dB.
        gain.setRingRange (gainRingPosition (g + f.bandDynamicGains[(size_t) j]), gainRingPosition (g), gainQuiet);
    }
}

bool KestruneVeskZQAudioProcessorEditor::ringQuiet (const juce::Component& knob) noexcept
{
    // The opacity must be exactly 1, so a knob that is only slightly faded counts as quiet too.
    // The threshold rings above do without this test.
    return ! knob.isVisible() || ! knob.isEnabled() || knob.getAlpha() != 1.0f;
}

// Requests only what the present modes will use. The mode flags themselves are requested
// unconditionally, since a change in them is what turns the other requests on.
void KestruneVeskZQAudioProcessorEditor::requestNextFrame()
{
    const auto& f = frame;

    for (int id : { (int) DataId::dynamicsActive, (int) DataId::analyserMode, (int) DataId::learnCaptureOn,
                    (int) DataId::sidechainEnabled, (int) DataId::monoInput, (int) DataId::hostBypassed })
        product.requestData (id);

    const int source = analyserSource();

    if (source >= 0)
        product.requestData (source);

    if (curvesShown())
        product.requestData (DataId::eqCurveDisplay);

    // Detector levels and dynamic gains feed the knob rings, so they are needed even when the
    // curves are hidden; the two curves are not.
    if (f.dynamicsActive)
    {
        product.requestData (DataId::bandDetectorLevels);
        product.requestData (DataId::bandDynamicGains);

        if (curvesShown())
        {
            product.requestData (DataId::dynamicEqCurveDisplay);
            product.requestData (DataId::dynamicGainCurve);
        }
    }

    product.requestData (DataId::loudnessMatchDb);

    // While a banner is up, no further notice is requested here, so this path does not replace a
    // message still being shown.
    if (getInfoBanner() == nullptr)
        product.requestData (DataId::noticeText);
}

// Runs every frame, so the listed controls are held disabled for as long as the panel is open,
// even if other code enables them in between.
void KestruneVeskZQAudioProcessorEditor::updateSmartOpsState()
{
    auto& f = frame;
    auto& learn = product.getLearnController();

    if (smartOpsPanelOpen())
    {
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &undoButton, &redoButton, &stateAButton, &stateBButton, &copyAtoBButton, &copyBtoAButton,
                 &previousPresetButton, &nextPresetButton, &presetComboBox, &toolbar.smartOpsButton,
                 &toolbar.sidechainModeCombo, &toolbar.displayModeButton })
            c->setEnabled (false);

        smartActionComponent.setVisible (true);
        darknessLayer.setVisible (true);
        display.setLearnedInputCurve (nullptr, nullptr, 0);
    }
    else if (learn.hasReference() && learn.hasUsableLearnedInput() && smartActionComponent.showReferenceOnDisplay)
    {
        // The learned input is shown as it would sound through the EQ: for each band the EQ gain
        // is added to the learned level, so -30 dB with a 4 dB boost appears at -26. The sum is
        // redone only when new band gains arrive, and the array lives only for the duration of the
        // display call.
        if (copyChanged (DataId::eqCurveBands, f.eqCurveBands))
        {
            learn.getLearnedLevels (f.learnedLevels.data());
            std::array<double, EditorFrameData::analysisBands> sum {};

            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] = f.eqCurveBands[i] + f.learnedLevels[i];

            display.setLearnedInputCurve (f.analysisBandFrequencies.data(), sum.data(), (int) sum.size());
        }

        // Outside the test above on purpose: if it depended on new data, the first request would
        // never be made.
        product.requestData (DataId::eqCurveBands);
    }

    // 22: the reference curve.
    if (! smartActionComponent.showReferenceOnDisplay || ! learn.hasReference())
    {
        display.setReferenceCurve (nullptr, nullptr, 0);
    }
    else if (smartActionComponent.referenceCurveChanged)
    {
        smartActionComponent.referenceCurveChanged = false;
        learn.getReferenceLevels (f.referenceLevels.data());
        display.setReferenceCurve (f.analysisBandFrequencies.data(), f.referenceLevels.data(),
                                   EditorFrameData::analysisBands);
    }
}
