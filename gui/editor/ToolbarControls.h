#pragma once

#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorGeometry.h"

// The product's controls in the toolbar row, right of the base's A/B copy buttons: the
// smart-operations button, display, quality, channel mode and side-chain mode.
class ToolbarControls
{
public:
    enum Index
    {
        channelsIndex = 131,
        sidechainModeIndex = 135
    };

    // The channel modes 0..5 and 6..8 are two groups of the list.
    static constexpr int firstDualChannelMode = 6;

    void build (ControlSetup& setup, juce::LookAndFeel& toolbarLookAndFeel);

    // Each control right of the previous one, starting R(12) right of after.
    void layout (const EditorGeometry& geometry, const juce::Component& after);

    juce::TextButton qualityButton;
    ComboSlider channelsCombo;
    juce::ToggleButton displayModeButton;
    ComboSlider sidechainModeCombo;
    juce::TextButton smartOpsButton;
};
