/*
 * Decides which controls of the panel are visible, dimmed or disabled, and moves the selection
 * from band to band. The selection buttons lead to a set number in setForSelection(); switchTo()
 * shows that set and stores it in controlSet, which updateStates() and the stepping methods then
 * read. Stepping shows nothing itself: it writes the bands' selected parameters through the
 * callback, and the new set appears with a later switchTo().
 */
#include "gui/editor/ControlSets.h"

#include "params/state/StateController.h"

#include <utility>

namespace
{
constexpr float dimmed = 0.3f;

// Dimming changes only the alpha; a dimmed control still takes the mouse, unlike one switched off
// with setEnabled().
void dim (juce::Component& component, bool dimIt)
{
    // setAlpha repaints only on a change of the stored byte.
    component.setAlpha (dimIt ? dimmed : 1.0f);
}

void dim (std::initializer_list<juce::Component*> components, bool dimIt)
{
    for (auto* component : components)
        dim (*component, dimIt);
}

void show (std::initializer_list<juce::Component*> components, bool visible)
{
    for (auto* component : components)
        component->setVisible (visible);
}

bool isBand (int band) noexcept
{
    return band >= 0 && band < 6;
}
} // namespace

// Everything but the callback is held by reference, so the control groups, the captions and the
// state controller must outlive this object.
ControlSets::ControlSets (std::array<BandControls, 6>& bandControls, WideBandControls& wide,
                          FilterControls& filterControls, MasterControls& masterControls,
                          juce::OwnedArray<ControlLabel>& controlCaptions, StateController& stateController,
                          std::function<void (int, float)> writeParameter)
    : bands (bandControls),
      wideBand (wide),
      filters (filterControls),
      master (masterControls),
      captions (controlCaptions),
      state (stateController),
      write (std::move (writeParameter))
{
}

int ControlSets::modeOf (int band, int kind) const
{
    return state.getIntValue (BandControls::parameterIndex (band, kind));
}

void ControlSets::writeBand (int band, int kind, float normalised)
{
    write (BandControls::parameterIndex (band, kind), normalised);
}

std::array<bool, 6> ControlSets::selectedBands() const
{
    std::array<bool, 6> selected {};

    for (size_t b = 0; b < bands.size(); ++b)
        selected[b] = bands[b].selectionButton.getToggleState();

    return selected;
}

// Prefers the lowest selected band whose dynamics are on, then the lowest selected one, and gives
// -1 with none selected. With bands 1 and 3 selected and dynamics on only in band 3, the result is
// 3; with dynamics off in both it is 1.
int ControlSets::primarySelectedBand() const
{
    int firstSelected = -1;

    for (int b = 0; b < 6; ++b)
    {
        if (! bands[(size_t) b].selectionButton.getToggleState())
            continue;

        if (modeOf (b, BandControls::dynActive) >= 1)
            return b;

        if (firstSelected < 0)
            firstSelected = b;
    }

    return firstSelected;
}

int ControlSets::selectedBandCount() const
{
    int count = 0;

    for (auto& band : bands)
        count += band.selectionButton.getToggleState() ? 1 : 0;

    return count;
}

int ControlSets::activeBandCount() const
{
    int count = 0;

    for (auto& band : bands)
        count += band.activeButton.getToggleState() ? 1 : 0;

    return count;
}

int ControlSets::setForSelection() const
{
    const int count = selectedBandCount();

    if (count == 0)
        return wideBandSet;

    // With one band selected primarySelectedBand() can only return that band, and its index is
    // also its set number.
    return count == 1 ? primarySelectedBand() : groupSet;
}

void ControlSets::switchTo (int set, bool forced, const EditorGeometry& g, int w, int h)
{
    if (set == controlSet && ! forced)
        return;

    controlSet = set;

    if (set >= 0 && set <= groupSet)
    {
        // The band to show comes from the selection buttons, not from set, which only tells a
        // group from a single band. With nothing selected p is -1, no band matches it and the loop
        // hides the controls of all six.
        const int p = primarySelectedBand();
        const bool wb = isBand (p) && bands[(size_t) p].widebandButton.getToggleState();

        for (auto& band : bands)
        {
            const bool shown = band.band == p;
            show ({ &band.dynButton, &band.widebandButton, &band.qSlider, &band.freqSlider, &band.gainSlider,
                    &band.thresholdSlider, &band.scModeButton, &band.dynDirectionButton, &band.lowShelfButton,
                    &band.bellButton, &band.highShelfButton },
                  shown);
            // With WB on, the wide band's ratio, attack, release and their two buttons are shown
            // further down in place of these.
            show ({ &band.ratioSlider, &band.attackSlider, &band.releaseSlider, &band.releaseTypeButton,
                    &band.lookaheadButton },
                  shown && ! wb);
            band.label.setVisible (shown && set != groupSet);
            // Runs after the show() calls, since it settles the side-chain bars and the size of Q
            // and FREQ.
            updateBandControlVisibility (band.band, shown, g, w, h);
        }

        // The wide band's threshold knob shares its place with the band's, which a group shows
        // whatever its dynamics: shown over it, it would take the group's threshold drags.
        show ({ &wideBand.routingGraph, &wideBand.dynButton, &wideBand.gainSlider, &wideBand.wideBandLabel,
                &wideBand.dynDirectionButton, &wideBand.thresholdSlider },
              false);
        wideBand.groupLabel.setVisible (set == groupSet);
        show ({ &wideBand.releaseTypeButton, &wideBand.lookaheadButton, &wideBand.ratioSlider, &wideBand.attackSlider,
                &wideBand.releaseSlider },
              wb);
    }
    else if (set == wideBandSet)
    {
        for (auto& band : bands)
        {
            show ({ &band.dynButton, &band.widebandButton, &band.qSlider, &band.freqSlider, &band.gainSlider,
                    &band.thresholdSlider, &band.scModeButton, &band.dynDirectionButton, &band.lowShelfButton,
                    &band.bellButton, &band.highShelfButton, &band.ratioSlider, &band.attackSlider, &band.releaseSlider,
                    &band.releaseTypeButton, &band.lookaheadButton, &band.scQSlider, &band.scFreqSlider, &band.label },
                  false);
        }

        show ({ &wideBand.routingGraph, &wideBand.wideBandLabel, &wideBand.gainSlider, &wideBand.thresholdSlider,
                &wideBand.ratioSlider, &wideBand.attackSlider, &wideBand.releaseSlider, &wideBand.dynDirectionButton,
                &wideBand.releaseTypeButton, &wideBand.lookaheadButton, &wideBand.dynButton },
              true);
        wideBand.groupLabel.setVisible (false);
    }

    followCaptions();
}

// Hides all four filter sliders of a band that isn't shown. For a shown band it switches only the
// side-chain pair; making Q and FREQ visible is left to switchTo().
void ControlSets::updateBandControlVisibility (int b, bool shown, const EditorGeometry& g, int w, int h)
{
    if (! isBand (b))
        return;

    auto& band = bands[(size_t) b];
    const int sc = modeOf (b, BandControls::scType);
    const int dyn = modeOf (b, BandControls::dynActive);
    const int split = modeOf (b, BandControls::dynSplit);

    band.scModeButton.setEnabled (dyn == 1 && split == 1);
    // Sent without notification, because this mirrors the model and must not reach the button
    // listener as a click.
    band.scModeButton.setToggleState (sc == 0, juce::dontSendNotification);

    if (! shown)
    {
        show ({ &band.scQSlider, &band.scFreqSlider, &band.qSlider, &band.freqSlider }, false);
        return;
    }

    // The side-chain bars need scType 0, dynActive 1 and dynSplit 1 together. If scType becomes 1,
    // they hide and Q and FREQ turn back into knobs.
    const bool sideChainKnobs = sc == 0 && dyn == 1 && split == 1;
    show ({ &band.scQSlider, &band.scFreqSlider }, sideChainKnobs);
    band.setCompactFilterControls (sideChainKnobs, g, w, h);
}

// b must be 0 to 5, as it isn't checked here. The cases are taken in order: band off or bypassed,
// dynamics off, then dynamics on, where WB decides.
void ControlSets::updateBandStates (int b, bool bypassed, bool inGroup)
{
    auto& band = bands[(size_t) b];

    if (! band.activeButton.getToggleState() || bypassed)
    {
        dim ({ &band.label, &band.dynButton, &band.widebandButton, &band.qSlider, &band.freqSlider, &band.gainSlider,
               &band.thresholdSlider, &band.ratioSlider, &band.attackSlider, &band.releaseSlider, &band.lowShelfButton,
               &band.bellButton, &band.highShelfButton, &band.scModeButton, &band.scFreqSlider, &band.scQSlider,
               &band.releaseTypeButton, &band.lookaheadButton },
             true);
        band.dynDirectionButton.setEnabled (false);
        return;
    }

    // Restores full alpha, since an earlier call may have dimmed these. They include THRES, which
    // stays lit even when the dynamics are off; the other dynamics controls are settled below.
    dim ({ &band.dynButton, &band.qSlider, &band.freqSlider, &band.scModeButton, &band.scQSlider, &band.scFreqSlider,
           &band.gainSlider, &band.lowShelfButton, &band.bellButton, &band.highShelfButton, &band.label },
         false);

    const bool wb = band.widebandButton.getToggleState();

    if (modeOf (b, BandControls::dynActive) != 1)
    {
        dim ({ &band.attackSlider, &band.releaseSlider, &band.thresholdSlider, &band.ratioSlider, &band.widebandButton,
               &band.releaseTypeButton, &band.lookaheadButton },
             true);
        band.dynDirectionButton.setEnabled (false);
        return;
    }

    // With WB on, the wide band's controls stand in for these, while the threshold remains the
    // band's own.
    dim ({ &band.attackSlider, &band.releaseSlider, &band.ratioSlider, &band.releaseTypeButton, &band.lookaheadButton },
         wb);
    dim ({ &band.thresholdSlider, &band.widebandButton }, false);
    band.dynDirectionButton.setEnabled (! wb);

    if (inGroup && ! wb)
        dim (band.dynDirectionButton, false);
}

void ControlSets::updateStates (bool bypassed)
{
    auto& w = wideBand;
    const int p = primarySelectedBand();
    auto wideDynamics = {
        static_cast<juce::Component*> (&w.thresholdSlider),   static_cast<juce::Component*> (&w.ratioSlider),
        static_cast<juce::Component*> (&w.attackSlider),      static_cast<juce::Component*> (&w.releaseSlider),
        static_cast<juce::Component*> (&w.releaseTypeButton), static_cast<juce::Component*> (&w.lookaheadButton)
    };

    auto dimWide = [&] (bool dimIt) {
        for (auto* c : wideDynamics)
            dim (*c, dimIt);
    };

    if (controlSet == groupSet)
    {
        if (isBand (p))
        {
            // A group shows only its primary band's controls, so the other bands' needn't be
            // updated.
            updateBandStates (p, bypassed, true);

            if (w.dynButton.getToggleState())
            {
                if (modeOf (p, BandControls::dynActive) != 1)
                {
                    dimWide (true);
                    dim (w.groupLabel, true);
                    w.dynDirectionButton.setEnabled (false);
                }
                else
                {
                    const bool wb = bands[(size_t) p].widebandButton.getToggleState();
                    dim (
                        { &w.ratioSlider, &w.attackSlider, &w.releaseSlider, &w.releaseTypeButton, &w.lookaheadButton },
                        ! wb);
                    w.dynDirectionButton.setEnabled (wb);
                    dim ({ &w.groupLabel, &w.thresholdSlider }, false);
                }
            }
        }
    }
    else if (controlSet == wideBandSet)
    {
        // The gain stays lit when the wide band's dynamics are off; only bypass dims it.
        dim ({ &w.dynButton, &w.wideBandLabel, &w.gainSlider }, bypassed);
        const bool off = ! w.dynButton.getToggleState() || bypassed;
        dimWide (off);
        dim (w.groupLabel, off);
        w.dynDirectionButton.setEnabled (! off);
    }
    else
    {
        for (int b = 0; b < 6; ++b)
            updateBandStates (b, bypassed, false);

        // The band check has to come first: with nothing selected p is -1, and modeOf() would ask
        // for parameter -7. This branch also runs while controlSet is -1.
        const bool off = ! isBand (p) || modeOf (p, BandControls::dynActive) != 1 || bypassed;
        dimWide (off);
        dim ({ &w.wideBandLabel, &w.groupLabel }, off);
        w.dynDirectionButton.setEnabled (! off);
    }

    for (auto& band : bands)
    {
        // A band must be active to be selectable, but its ON button is dimmed only by bypass, as
        // it is the way to switch the band on.
        band.selectionButton.setEnabled (band.activeButton.getToggleState() && ! bypassed);
        dim (band.activeButton, bypassed);
    }

    auto& f = filters;
    auto& m = master;

    if (bypassed)
    {
        dim ({ &f.hpSlopeSlider, &f.hpFreqSlider, &f.hpActiveButton, &m.orderByFreqButton, &f.lpSlopeSlider,
               &f.lpFreqSlider, &f.lpActiveButton, &m.dryMixSlider, &m.outGainSlider, &m.elTrimButton,
               &m.eqGainButton },
             true);
        m.soloButton.setEnabled (false);
    }
    else
    {
        dim ({ &f.hpSlopeSlider, &f.hpFreqSlider }, ! f.hpActiveButton.getToggleState());
        dim ({ &f.lpSlopeSlider, &f.lpFreqSlider }, ! f.lpActiveButton.getToggleState());
        dim ({ &f.hpActiveButton, &f.lpActiveButton, &m.orderByFreqButton }, false);
        // Solo stays enabled while it is on, so it can still be turned off after the last band is
        // deselected.
        m.soloButton.setEnabled (selectedBandCount() > 0 || m.soloButton.getToggleState());
        dim ({ &m.dryMixSlider, &m.outGainSlider, &m.elTrimButton, &m.eqGainButton }, m.deltaButton.getToggleState());
    }

    followCaptions();
}

void ControlSets::followCaptions()
{
    for (auto* caption : captions)
        caption->followComponent();
}

// Goes to the next higher active band, or from the wide band to the lowest active one. With bands
// 1 and 4 active, band 1 leads to band 4, and band 4 stays because nothing lies above it. From a
// group, or from a band with fewer than two active, nothing happens.
void ControlSets::selectNextBand()
{
    int start = -1;

    // Resetting controlSet makes the next switchTo() act even if no band is active and the wide
    // band is called for again.
    if (controlSet == wideBandSet)
        controlSet = -1;
    else if (isBand (controlSet) && activeBandCount() >= 2)
        start = controlSet;
    else
        return;

    int target = -1;

    for (int b = start + 1; b < 6 && target < 0; ++b)
        if (bands[(size_t) b].activeButton.getToggleState())
            target = b;

    if (target < 0)
        target = start;

    // Clearing comes before setting: when target equals start, the other order would leave that
    // band deselected.
    for (int b = 0; b < 6; ++b)
        if (bands[(size_t) b].selectionButton.getToggleState())
            writeBand (b, BandControls::selected, 0.0f);

    if (isBand (target))
        writeBand (target, BandControls::selected, 1.0f);
}

// Goes to the next lower active band. From the lowest one target stays -1, so the selection is
// only cleared, and with no band selected setForSelection() gives the wide band.
void ControlSets::selectPreviousBand()
{
    if (! isBand (controlSet))
        return;

    int target = -1;

    for (int b = controlSet - 1; b >= 0 && target < 0; --b)
        if (bands[(size_t) b].activeButton.getToggleState())
            target = b;

    for (int b = 0; b < 6; ++b)
        if (bands[(size_t) b].selectionButton.getToggleState())
            writeBand (b, BandControls::selected, 0.0f);

    if (isBand (target))
        writeBand (target, BandControls::selected, 1.0f);
}
