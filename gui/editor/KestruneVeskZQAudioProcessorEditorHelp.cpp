/*
 * Tells the context help which rectangle belongs to which tip, by pairing the bounds of a
 * component with a tip id and a side. The base's regions go in first, then either the
 * smart-operations panel's or the normal controls', and last those of the product's toolbar
 * buttons. In the normal view the current control set decides whether the wide band's controls or
 * one band's are added. Bounds and states are read at the moment of the call, so a later change of
 * layout or control set shows in the regions after the next call.
 */
#include "gui/editor/KestruneVeskZQAudioProcessorEditor.h"

#include "gui/shell/help/DynamicHelpOverlay.h"

// The context help's regions: the ids name the tips of the embedded help document.

namespace
{
// The rectangle is in the coordinates of the component's parent, not in its own, and takes in a
// transform if the component has one.
juce::Rectangle<int> boundsOf (const juce::Component& c)
{
    return c.getBoundsInParent();
}

// The smallest rectangle around both, so the first and the last button of a row also take in those
// between them. Both need the same parent, or their coordinates would not match.
juce::Rectangle<int> unionOf (const juce::Component& a, const juce::Component& b)
{
    return boundsOf (a).getUnion (boundsOf (b));
}
} // namespace

void KestruneVeskZQAudioProcessorEditor::addHelpRegions (DynamicHelpOverlay& overlay)
{
    KestruneEditor::addHelpRegions (overlay);

    // Binds the overlay and the fixed last argument, so that the entries below state just area, id
    // and side.
    auto add = [&overlay] (juce::Rectangle<int> area, const char* id, int side) {
        overlay.addHelpRegion (area, id, side, 0);
    };
    constexpr int below = HelpRegion::below, left = HelpRegion::left, above = HelpRegion::above,
                  right = HelpRegion::right;

    if (smartOpsPanelOpen())
    {
        auto& p = smartActionComponent;
        add (boundsOf (darknessLayer), "SOlockedArea", left);
        add (boundsOf (p.getLearnButton()), "SOLearnButton", right);
        add (boundsOf (p.getLearnTargetsButton()), "SOLearnAllButton", right);
        add (boundsOf (p.getApplyButton()), "SOApplyButton", above);
        add (boundsOf (p.getCancelButton()), "SOCancelButton", above);
        add (boundsOf (p.getReferenceButton()), "SOReferenceButton", above);
        add (boundsOf (p.getSaveButton()), "SOSaveReferenceButton", above);
        add (boundsOf (p.getOperationButton()), "SOOperationButton", above);
        add (boundsOf (p.getFromSlider()), "SORangeFrom", above);
        add (boundsOf (p.getToSlider()), "SORangeTo", above);
        add (boundsOf (p.getAmountSlider()), "SOAmount", above);
        add (boundsOf (p.getMatchLoudnessToggle()), "SOMatchLoudness", above);

        // The count is tested before button 0 is fetched; with no buttons n - 1 would be -1. With
        // six buttons one region spans buttons 0 to 5.
        if (const int n = p.getNumTargetButtons(); n > 0 && p.getTargetButton (0).isShowing())
            add (unionOf (p.getTargetButton (0), p.getTargetButton (n - 1)), "SOBands", above);
    }
    else
    {
        // One region for the whole row, from band 0's button to band 5's, as the tip is the same
        // for every band.
        add (unionOf (bands[0].selectionButton, bands[5].selectionButton), "bandSelectionButton", above);
        add (unionOf (bands[0].activeButton, bands[5].activeButton), "bandActiveButton", below);

        const std::pair<const juce::Component*, const char*> aboveRow[] = {
            { &filters.hpActiveButton, "hpActiveButton" },
            { &filters.lpActiveButton, "lpActiveButton" },
            { &filters.hpFreqSlider, "hpFreqSlider" },
            { &filters.lpFreqSlider, "lpFreqSlider" },
            { &filters.hpSlopeSlider, "hpSlopeSlider" },
            { &filters.lpSlopeSlider, "lpSlopeSlider" },
            { &master.dryMixSlider, "dryMixSlider" },
            { &master.outGainSlider, "outGainSlider" },
            { &master.deltaButton, "deltaButton" },
            { &master.bypassButton, "bypassButton" },
            { &master.orderByFreqButton, "orderByFreqButton" },
            { &master.soloButton, "soloButton" },
            { &master.elTrimButton, "elTrim" },
            { &master.eqGainButton, "eqGainButton" },
        };

        for (auto& [component, id] : aboveRow)
            add (boundsOf (*component), id, above);

        add (boundsOf (analyserButtons.offButton), "analyzerOff", left);
        add (boundsOf (analyserButtons.inButton), "analyzerIn", left);
        add (boundsOf (analyserButtons.outButton), "analyzerOut", left);
        add (boundsOf (analyserButtons.scButton), "analyzerSC", left);

        // Pixels, not scaled. The vertical axis starts at the display's height and the right
        // axis at its width less 30, without the display's own offset, as the help document's
        // tips expect.
        const auto d = boundsOf (display);
        // The lowest 40 pixels are kept out of the side strips and the middle. A display 300 high
        // gives 260; one less than 40 high gives 0 instead of a negative height.
        const int innerHeight = std::max (d.getHeight() - 40, 0);
        add ({ d.getX(), d.getHeight(), d.getWidth(), 40 }, "displayVAxis", above);
        add ({ d.getX(), d.getY(), 40, innerHeight }, "displayHAxisLeft", right);
        // With the display at x 10 and 600 wide this strip runs from 570 to 610, which is then the
        // display's right edge.
        add ({ d.getWidth() - 30, d.getY(), 40, innerHeight }, "displayHAxisRight", left);
        // What is left between the side strips: a width of 600 gives 520, starting 40 in from the
        // display's left edge. The maximum keeps a display narrower than 80 from giving a negative
        // width.
        add ({ d.getX() + 40, d.getY(), std::max (d.getWidth() - 80, 0), innerHeight }, "display", below);

        // Scaled, unlike the axis strips above, so the square follows the interface scale. With a
        // grip of 20 in an editor of 1000 by 700 it starts at 980, 680.
        const int grip = scaled (20);
        add ({ getWidth() - grip, getHeight() - grip, grip, grip }, "resizeHandle", above);

        addControlSetHelpRegions (overlay);
    }

    // After both branches, because the toolbar's tips are offered whether the panel is open or
    // closed.
    add (boundsOf (toolbar.smartOpsButton), "learn", below);
    add (boundsOf (toolbar.qualityButton), "qualityCombo", below);
    add (boundsOf (toolbar.channelsCombo), "channelsCombo", below);
    add (boundsOf (toolbar.displayModeButton), "displayModeCombo", below);
    add (boundsOf (toolbar.sidechainModeCombo), "sidechainModeCombo", below);
}

void KestruneVeskZQAudioProcessorEditor::addControlSetHelpRegions (DynamicHelpOverlay& overlay)
{
    const int set = controlSets.controlSet;

    // The wide band has its own controls object and its own ids, ending in W. Its set number has
    // no entry in bands, so the case is finished here.
    if (set == ControlSets::wideBandSet)
    {
        auto& w = wideBand;
        const std::pair<const juce::Component*, const char*> regions[] = {
            { &w.gainSlider, "gainSliderW" },
            { &w.thresholdSlider, "thresholdSliderW" },
            { &w.ratioSlider, "ratioSliderW" },
            { &w.attackSlider, "attackSliderW" },
            { &w.releaseSlider, "releaseSliderW" },
            { &w.dynButton, "bandDynButtonW" },
            { &w.dynDirectionButton, "bandDynDirectionButtonW" },
            { &w.releaseTypeButton, "releaseTypeButtonW" },
            { &w.lookaheadButton, "lookaheadButtonW" },
        };

        for (auto& [component, id] : regions)
            overlay.addHelpRegion (boundsOf (*component), id, HelpRegion::above, 0);

        return;
    }

    // A group shows its primary band; no band is shown before the next switch (-1) or while
    // the group has no primary band.
    const int band = set == ControlSets::groupSet ? primarySelectedBand() : set;

    // primarySelectedBand gives -1 when no band is selected. That case and a set of -1 have to
    // leave here, before the number is used as an index.
    if (set < 0 || band < 0 || band >= (int) bands.size())
        return;

    // The group shows the same controls as a single band but has its own tips: the Q slider's id
    // is qSliderG for a group and qSlider for one band.
    const juce::String suffix = set == ControlSets::groupSet ? "G" : "";
    auto& c = bands[(size_t) band];
    auto add = [&] (juce::Rectangle<int> area, const char* id, int side) {
        overlay.addHelpRegion (area, id + suffix, side, 0);
    };

    const std::pair<const juce::Component*, const char*> sliders[] = {
        { &c.qSlider, "qSlider" },
        { &c.freqSlider, "freqSlider" },
        { &c.gainSlider, "gainSlider" },
        { &c.thresholdSlider, "thresholdSlider" },
        { &c.ratioSlider, "ratioSlider" },
        { &c.attackSlider, "attackSlider" },
        { &c.releaseSlider, "releaseSlider" },
    };

    for (auto& [component, id] : sliders)
        add (boundsOf (*component), id, HelpRegion::above);

    // One region from the low shelf button to the high shelf button; the bell button gets no
    // region of its own.
    add (unionOf (c.lowShelfButton, c.highShelfButton), "shapeButtons", HelpRegion::below);

    const std::pair<const juce::Component*, const char*> rest[] = {
        { &c.dynButton, "bandDynButton" },
        { &c.widebandButton, "bandWidebandButton" },
        { &c.dynDirectionButton, "bandDynDirectionButton" },
        { &c.scModeButton, "bandSCModeButton" },
        { &c.releaseTypeButton, "releaseTypeButton" },
        { &c.lookaheadButton, "lookaheadButton" },
        { &c.scQSlider, "scQSlider" },
        { &c.scFreqSlider, "scFreqSlider" },
    };

    for (auto& [component, id] : rest)
        add (boundsOf (*component), id, HelpRegion::above);
}
