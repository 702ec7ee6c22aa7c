/*
 * Checks which controls the editor shows, dims or disables for a given selection, dynamics mode,
 * wideband setting and bypass. A test puts parameters or buttons into a state, lets the editor
 * catch up through refresh, tick or updateControlStates, and then reads visibility, alpha and
 * enablement from the components. The current control set is a band index from 0 to 5 when one
 * band is selected, or a named value for the wide band and the group. Changes to the selection
 * show in primarySelectedBand at once, but in getControlSet not before the catching up.
 */
#include "tests/gui/editor/editor/EditorTestSupport.h"

using editorTest::EditorFixture;

namespace
{
// Values of the dynamics mode as setMode takes them. Sticky is neither off nor on: it counts for
// choosing a group's primary band, yet dims the dynamics controls as off does.
constexpr int off = 0, on = 1, sticky = 2;
constexpr int unlinked = 0;

int index (int band, int kind)
{
    return BandControls::parameterIndex (band, kind);
}

// Band u active and selected, or neither.
void activate (EditorFixture& f, int band, bool selected = true)
{
    // Set to true whatever the last argument says; that argument governs the selection alone. The
    // bypass test uses it with false for bands that are active but not selected.
    f.setBandToggle (band, BandControls::active, true);
    f.setBandToggle (band, BandControls::selected, selected);
}

// Components keep alpha as a byte.
bool isDimmed (const juce::Component& c)
{
    // 0.3 x 255 is 76.5, so the stored byte reads back as 76 / 255 = 0.298 or 77 / 255 = 0.302,
    // both within the tolerance.
    return std::abs (c.getAlpha() - 0.3f) < 0.005f;
}

bool isUndimmed (const juce::Component& c)
{
    return c.getAlpha() == 1.0f;
}
} // namespace

TEST (EditorControlSetsTest, TheSelectionChoosesTheSet)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& w = e.getWideBand();

    f.refresh();
    EXPECT_EQ (e.getControlSet(), ControlSets::wideBandSet);
    EXPECT_EQ (e.primarySelectedBand(), -1);
    EXPECT_TRUE (w.gainSlider.isVisible());
    EXPECT_TRUE (w.wideBandLabel.isVisible());
    EXPECT_TRUE (w.routingGraph.isVisible());
    EXPECT_FALSE (w.groupLabel.isVisible());

    for (int u = 0; u < 6; ++u)
        EXPECT_FALSE (e.getBand (u).gainSlider.isVisible());

    activate (f, 1);
    f.refresh();
    EXPECT_EQ (e.getControlSet(), 1);
    EXPECT_TRUE (e.getBand (1).gainSlider.isVisible());
    EXPECT_TRUE (e.getBand (1).label.isVisible());
    EXPECT_FALSE (e.getBand (0).gainSlider.isVisible());
    EXPECT_FALSE (w.gainSlider.isVisible());
    EXPECT_FALSE (w.routingGraph.isVisible());

    // Several: the primary band (the first with dynamics On or Sticky) under "GROUP".
    activate (f, 3);
    // Band index 1 comes first and is selected too, but its dynamics are neither On nor Sticky, so
    // Sticky on band 3 is enough to make band 3 the primary one.
    f.setMode (index (3, BandControls::dynActive), sticky);
    f.refresh();
    EXPECT_EQ (e.getControlSet(), ControlSets::groupSet);
    EXPECT_EQ (e.primarySelectedBand(), 3);
    EXPECT_TRUE (e.getBand (3).gainSlider.isVisible());
    EXPECT_FALSE (e.getBand (3).label.isVisible());
    EXPECT_FALSE (e.getBand (1).gainSlider.isVisible());
    EXPECT_TRUE (w.groupLabel.isVisible());

    // Without dynamics in any selected band, the first selected band.
    f.setMode (index (3, BandControls::dynActive), off);
    // No refresh stands in between: the primary band is worked out from the state at the time of
    // the call, while the set shown waits for the next refresh.
    EXPECT_EQ (e.primarySelectedBand(), 1);
}

TEST (EditorControlSetsTest, ABandInWidebandModeShowsTheWideBandsDynamicsControls)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& w = e.getWideBand();
    auto& b = e.getBand (2);
    activate (f, 2);
    f.refresh();

    // These five are the controls that change hands with wideband mode; the band keeps its own
    // gain knob, as the last checks show.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &w.ratioSlider, &w.attackSlider, &w.releaseSlider, &w.releaseTypeButton, &w.lookaheadButton })
        EXPECT_FALSE (c->isVisible());

    EXPECT_TRUE (b.ratioSlider.isVisible());

    f.setWideband (2, true);
    f.refresh();

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &w.ratioSlider, &w.attackSlider, &w.releaseSlider, &w.releaseTypeButton, &w.lookaheadButton })
        EXPECT_TRUE (c->isVisible());

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &b.ratioSlider, &b.attackSlider, &b.releaseSlider, &b.releaseTypeButton, &b.lookaheadButton })
        EXPECT_FALSE (c->isVisible());

    EXPECT_TRUE (b.gainSlider.isVisible());
    EXPECT_FALSE (w.gainSlider.isVisible());
}

TEST (EditorControlSetsTest, SideChainKnobsOnlyWhenUnlinkedOnAndSplit)
{
    struct Case
    {
        int scType, dyn;
        bool split;
        bool knobs;
    };

    // The first row meets the three conditions; each later row breaks exactly one of them, the
    // dynamics mode once with sticky and once with off.
    const Case cases[] = {
        { unlinked, on, true, true },   { 1, on, true, false },         { unlinked, sticky, true, false },
        { unlinked, off, true, false }, { unlinked, on, false, false },
    };

    for (const float scale : { 1.0f, 1.5f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message()
                          << scale << " sc " << c.scType << " dyn " << c.dyn << " split " << c.split);
            EditorFixture f (scale);
            auto& e = *f.editor;
            auto& b = e.getBand (0);
            activate (f, 0);
            f.setMode (index (0, BandControls::scType), c.scType);
            f.setMode (index (0, BandControls::dynActive), c.dyn);
            f.setWideband (0, ! c.split);
            f.refresh();

            EXPECT_EQ (b.scQSlider.isVisible(), c.knobs);
            EXPECT_EQ (b.scFreqSlider.isVisible(), c.knobs);
            // The button depends on dynamics and split but not on its own value; otherwise a click
            // could not bring it back to unlinked. In the second case it is enabled though the
            // knobs are hidden.
            EXPECT_EQ (b.scModeButton.isEnabled(), c.dyn == on && c.split);
            EXPECT_EQ (b.scModeButton.getToggleState(), c.scType == unlinked);

            const auto& g = e.getGeometry();
            // When the side-chain knobs appear, Q and FREQ shrink from 74 to 21 design units and
            // become bars, as the style check below confirms.
            const int height = c.knobs ? g.r (21) : g.r (74);
            // The block of 464 units is centred: with g.r (464) = 464 in a panel 1000 wide it
            // starts at 268. Each length goes through g.r on its own, since at scale 1.5 rounding
            // a sum can differ from adding rounded parts.
            const int x0 = (e.getControlsPanel().getWidth() - g.r (464)) / 2;
            const int y = e.getControlsPanel().getHeight() - g.r (89);
            EXPECT_EQ (b.qSlider.getBounds(), juce::Rectangle<int> (x0, y, g.r (50), height));
            EXPECT_EQ (b.freqSlider.getBounds(), juce::Rectangle<int> (x0 + g.r (68), y, g.r (50), height));
            EXPECT_EQ (b.qSlider.getSliderStyle(),
                       c.knobs ? juce::Slider::LinearBarVertical : juce::Slider::RotaryVerticalDrag);
        }
    }
}

TEST (EditorControlSetsTest, BypassDisablesSelectionAndDimsFiltersAndMaster)
{
    for (const bool byHost : { false, true })
    {
        SCOPED_TRACE (byHost ? "host" : "button");
        EditorFixture f;
        auto& e = *f.editor;
        auto& fl = e.getFilters();
        auto& m = e.getMaster();

        // All six bands are active but band 0 alone is selected, so the selection buttons are
        // tested for selected and unselected bands alike.
        for (int u = 0; u < 6; ++u)
            activate (f, u, u == 0);

        // HP on and LP left off give one undimmed and one dimmed control beforehand, so the
        // dimming found after bypass is a change for HP.
        fl.hpActiveButton.setToggleState (true, juce::dontSendNotification);
        f.refresh();

        for (int u = 0; u < 6; ++u)
            EXPECT_TRUE (e.getBand (u).selectionButton.isEnabled());

        EXPECT_TRUE (isUndimmed (fl.hpFreqSlider));
        EXPECT_TRUE (isDimmed (fl.lpFreqSlider)); // LP off
        EXPECT_TRUE (m.soloButton.isEnabled());

        if (byHost)
            e.setHostBypassed (true);
        else
            m.bypassButton.setToggleState (true, juce::dontSendNotification);

        f.refresh();

        for (int u = 0; u < 6; ++u)
        {
            EXPECT_FALSE (e.getBand (u).selectionButton.isEnabled());
            EXPECT_TRUE (isDimmed (e.getBand (u).activeButton));
        }

        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &fl.hpSlopeSlider, &fl.hpFreqSlider, &fl.hpActiveButton, &fl.lpSlopeSlider, &fl.lpFreqSlider,
                 &fl.lpActiveButton, &m.orderByFreqButton, &m.dryMixSlider, &m.outGainSlider, &m.elTrimButton,
                 &m.eqGainButton })
            EXPECT_TRUE (isDimmed (*c));

        EXPECT_FALSE (m.soloButton.isEnabled());
        EXPECT_TRUE (isDimmed (e.getBand (0).gainSlider));
    }
}

TEST (EditorControlSetsTest, DeltaDimsTheOutputControls)
{
    EditorFixture f;
    auto& m = f.editor->getMaster();
    m.deltaButton.setToggleState (true, juce::dontSendNotification);
    f.refresh();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &m.dryMixSlider, &m.outGainSlider,
                                                                        &m.elTrimButton, &m.eqGainButton })
        EXPECT_TRUE (isDimmed (*c));

    m.deltaButton.setToggleState (false, juce::dontSendNotification);
    f.refresh();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &m.dryMixSlider, &m.outGainSlider,
                                                                        &m.elTrimButton, &m.eqGainButton })
        EXPECT_TRUE (isUndimmed (*c));
}

TEST (EditorControlSetsTest, DynamicsOffOrStickyDimTheDynamicsControlsAndCaptionsFollow)
{
    for (const int mode : { off, sticky, on })
    {
        SCOPED_TRACE (mode);
        EditorFixture f;
        auto& e = *f.editor;
        auto& b = e.getBand (0);
        activate (f, 0);
        f.setMode (index (0, BandControls::dynActive), mode);
        f.refresh();

        const bool dimmed = mode != on;

        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &b.attackSlider, &b.releaseSlider, &b.thresholdSlider, &b.ratioSlider, &b.widebandButton,
                 &b.releaseTypeButton, &b.lookaheadButton })
            EXPECT_EQ (isDimmed (*c), dimmed);

        // The direction button is checked for being enabled rather than dimmed; gain is not part
        // of the dynamics and stays at full alpha in each mode.
        EXPECT_EQ (b.dynDirectionButton.isEnabled(), ! dimmed);
        EXPECT_TRUE (isUndimmed (b.gainSlider));

        for (auto* caption : e.getControlLabels())
        {
            EXPECT_EQ (caption->getAlpha(), caption->getComponent()->getAlpha());
            EXPECT_EQ (caption->isVisible(), caption->getComponent()->isVisible());
        }
    }
}

TEST (EditorControlSetsTest, NoBandSelectedNeverIndexesABand)
{
    EditorFixture f;
    auto& e = *f.editor;
    activate (f, 2);
    f.refresh();
    ASSERT_EQ (e.getControlSet(), 2);

    // The band deselected while the shown set is still band III's, as between two frames.
    f.setBandToggle (2, BandControls::selected, false);
    // No refresh has run since the deselection: the selection is already empty (-1) while the set
    // shown is still 2, a state the calls below must survive.
    ASSERT_EQ (e.primarySelectedBand(), -1);
    e.switchControlSet (2, true);
    e.markControlStatesDirty();
    e.updateControlStates();
    e.resized();

    for (int u = 0; u < 6; ++u)
        EXPECT_FALSE (e.getBand (u).gainSlider.isVisible());

    // With no primary band to ask, the wide controls end up as they do with dynamics off.
    EXPECT_TRUE (isDimmed (e.getWideBand().thresholdSlider));
    EXPECT_FALSE (e.getWideBand().dynDirectionButton.isEnabled());

    // The group set otherwise stands for several bands; here it is forced with none selected, and
    // the two steps after it must not select one either, although band III is still active.
    e.switchControlSet (ControlSets::groupSet, true);
    e.markControlStatesDirty();
    e.updateControlStates();
    e.selectNextBand();
    e.selectPreviousBand();
    EXPECT_EQ (e.selectedBandCount(), 0);
}

TEST (EditorControlSetsTest, TheWheelStepsThroughTheActiveBands)
{
    EditorFixture f;
    auto& e = *f.editor;

    // Bands II and IV active, none selected: the wide band.
    f.setBandToggle (1, BandControls::active, true);
    f.setBandToggle (3, BandControls::active, true);

    // Carries the selected parameters over to the selection buttons and then refreshes. A step
    // changes the parameters, so without this copy the buttons could still hold the old selection
    // when the set is chosen.
    auto mirrorSelection = [&] {
        for (int u = 0; u < 6; ++u)
            e.getBand (u).selectionButton.setToggleState (f.normalised (index (u, BandControls::selected)) > 0.5f,
                                                          juce::dontSendNotification);
        f.refresh();
    };

    mirrorSelection();
    ASSERT_EQ (e.getControlSet(), ControlSets::wideBandSet);

    e.selectNextBand(); // up from the wide band: the first active band
    // -1 means no set is chosen yet: the step leaves the choice to the next refresh.
    EXPECT_EQ (e.getControlSet(), -1);
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), 1);

    e.selectNextBand();
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), 3);

    e.selectNextBand(); // up from the last active band stays
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), 3);

    e.selectPreviousBand();
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), 1);

    e.selectPreviousBand(); // down from the first active band: the wide band
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), ControlSets::wideBandSet);
    EXPECT_EQ (e.selectedBandCount(), 0);

    // With fewer than two active bands, up on a band does nothing.
    f.setBandToggle (3, BandControls::active, false);
    f.setBandToggle (1, BandControls::selected, true);
    f.refresh();
    ASSERT_EQ (e.getControlSet(), 1);
    e.selectNextBand();
    mirrorSelection();
    EXPECT_EQ (e.getControlSet(), 1);
}

TEST (EditorControlSetsTest, WithoutDynamicsRunningDeltaIsDimmedEveryFrame)
{
    EditorFixture f;
    auto& e = *f.editor;

    // A fresh processor reports no dynamics, stereo input and no side chain.
    e.updateControlStates();
    EXPECT_TRUE (isDimmed (e.getMaster().deltaButton));
    EXPECT_TRUE (isUndimmed (e.getToolbar().channelsCombo));
    EXPECT_TRUE (isDimmed (e.getToolbar().sidechainModeCombo));

    // Not only when the states are marked dirty.
    e.getMaster().deltaButton.setAlpha (1.0f);
    e.updateControlStates();
    EXPECT_TRUE (isDimmed (e.getMaster().deltaButton));
}

TEST (EditorControlSetsTest, TheWideBandsDynamicsFollowItsThresButtonAndBypass)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& w = e.getWideBand();
    f.refresh();
    ASSERT_EQ (e.getControlSet(), ControlSets::wideBandSet);

    // An initializer_list owns no elements, but its backing array lives as long as this variable,
    // so the loops further down may reuse it.
    const std::initializer_list<juce::Component*> dynamics = { &w.thresholdSlider,   &w.ratioSlider,
                                                               &w.attackSlider,      &w.releaseSlider,
                                                               &w.releaseTypeButton, &w.lookaheadButton };

    for (auto* c : dynamics)
        EXPECT_TRUE (isDimmed (*c));
    EXPECT_FALSE (w.dynDirectionButton.isEnabled());
    EXPECT_TRUE (isUndimmed (w.gainSlider));

    w.dynButton.setToggleState (true, juce::dontSendNotification);
    f.refresh();

    for (auto* c : dynamics)
        EXPECT_TRUE (isUndimmed (*c));
    EXPECT_TRUE (w.dynDirectionButton.isEnabled());

    // Host bypass wins over the THRES button, which is still on, and dims the gain as well, which
    // the dynamics left alone.
    e.setHostBypassed (true);
    f.refresh();

    for (auto* c : dynamics)
        EXPECT_TRUE (isDimmed (*c));
    for (juce::Component* c : std::initializer_list<juce::Component*> { &w.dynButton, &w.wideBandLabel, &w.gainSlider })
        EXPECT_TRUE (isDimmed (*c));
}

TEST (EditorControlSetsTest, InAGroupTheWideThresButtonGovernsTheWideDynamicsByThePrimaryBand)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& w = e.getWideBand();
    activate (f, 0);
    activate (f, 4);
    f.setMode (index (4, BandControls::dynActive), on);
    // Stays on for the rest of the test, so the changes that follow come from the primary band's
    // wideband setting and dynamics mode.
    w.dynButton.setToggleState (true, juce::dontSendNotification);
    f.refresh();
    ASSERT_EQ (e.getControlSet(), ControlSets::groupSet);
    ASSERT_EQ (e.primarySelectedBand(), 4);

    // Dynamics On, WB off: the wide ratio and timing are dimmed, the threshold is not.
    EXPECT_TRUE (isDimmed (w.ratioSlider));
    EXPECT_FALSE (w.dynDirectionButton.isEnabled());
    EXPECT_TRUE (isUndimmed (w.thresholdSlider));
    EXPECT_TRUE (isUndimmed (w.groupLabel));

    f.setWideband (4, true);
    f.refresh();
    EXPECT_TRUE (isUndimmed (w.ratioSlider));
    EXPECT_TRUE (w.dynDirectionButton.isEnabled());

    // Wideband is still on for band 4, so it is Sticky by itself that dims the wide ratio and the
    // group label.
    f.setMode (index (4, BandControls::dynActive), sticky);
    f.refresh();
    EXPECT_TRUE (isDimmed (w.ratioSlider));
    EXPECT_TRUE (isDimmed (w.groupLabel));
    EXPECT_FALSE (w.dynDirectionButton.isEnabled());
}

// The group shows its primary band's controls: the one threshold knob there is the band's, so
// a drag on it moves the group's thresholds, never the wide band's, whatever the dynamics.
TEST (EditorControlSetsTest, AGroupShowsOnlyItsPrimaryBandsThresholdKnob)
{
    for (const int mode : { off, on, sticky })
    {
        SCOPED_TRACE (mode);
        EditorFixture f;
        auto& e = *f.editor;
        auto& w = e.getWideBand();
        activate (f, 0);
        activate (f, 4);
        f.setMode (index (4, BandControls::dynActive), mode);
        f.tick (1);
        ASSERT_EQ (e.getControlSet(), ControlSets::groupSet);

        auto& threshold = e.getBand (e.primarySelectedBand()).thresholdSlider;
        // With dynamics off the choice falls back to the first selected band, 0; on and sticky
        // both move it to band 4.
        EXPECT_EQ (e.primarySelectedBand(), mode == off ? 0 : 4);
        EXPECT_TRUE (threshold.isVisible());
        EXPECT_FALSE (w.thresholdSlider.isVisible());
        EXPECT_EQ (w.thresholdSlider.getBounds(), threshold.getBounds()) << "the two knobs share one place";

        // Takes the topmost component at the knob's centre, which proves more than visibility: a
        // control lying over the knob would be returned instead. A child of the knob counts as a
        // hit too.
        auto* hit = e.getControlsPanel().getComponentAt (threshold.getBounds().getCentre());
        EXPECT_TRUE (hit == &threshold || threshold.isParentOf (hit));
    }
}
