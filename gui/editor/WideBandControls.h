#pragma once

#include "gui/editor/BandControls.h"
#include "gui/editor/widgets/RoutingGraph.h"

// The wide band's controls, the group and wide-band labels and the routing graph. They take
// the places of band I's controls; a band in wideband mode shows the wide band's ratio,
// timing, release type and lookahead in place of its own.
class WideBandControls
{
public:
    enum Index
    {
        gainIndex = 116,
        dynActiveIndex = 117,
        thresholdIndex = 118,
        ratioIndex = 119,
        attackIndex = 120,
        directionIndex = 121,
        lookaheadIndex = 122,
        releaseTypeIndex = 123,
        releaseIndex = 124
    };

    // The labels, then the controls; adds them to parent with the routing graph.
    void build (ControlSetup& setup, EditorLookAndFeels& lookAndFeels, juce::Component& parent);

    // Takes the places of band's controls (band I's).
    void layout (const EditorGeometry& geometry, const BandControls& band, int panelWidth, int panelHeight);

    juce::Label groupLabel, wideBandLabel;
    RotaryVUSlider gainSlider, thresholdSlider;
    BetterSlider ratioSlider, attackSlider, releaseSlider;
    AlphaButton releaseTypeButton;
    juce::ToggleButton lookaheadButton, dynDirectionButton, dynButton;
    RoutingGraph routingGraph;
};
