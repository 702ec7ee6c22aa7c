#pragma once

#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorGeometry.h"
#include "gui/editor/EditorLookAndFeels.h"

// The high-pass and low-pass filters' controls at the controls panel's left edge.
class FilterControls
{
public:
    enum Index
    {
        hpActiveIndex = 109,
        hpFreqIndex = 110,
        hpTypeIndex = 111,
        lpActiveIndex = 113,
        lpFreqIndex = 114,
        lpTypeIndex = 115
    };

    // Sets the buttons, sliders and combos up (the sliders first: they are registered in
    // that order); add adds them to the panel.
    void build (ControlSetup& setup, EditorLookAndFeels& lookAndFeels);
    void addTo (juce::Component& parent);

    void layout (const EditorGeometry& geometry, int panelHeight);

    juce::ToggleButton hpActiveButton, lpActiveButton;
    BetterSlider hpFreqSlider, lpFreqSlider;
    ComboSlider hpSlopeSlider, lpSlopeSlider;
};
