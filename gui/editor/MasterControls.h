#pragma once

#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorGeometry.h"
#include "gui/editor/EditorLookAndFeels.h"
#include "gui/toolkit/widgets/RotaryVUSlider.h"

// The master section at the controls panel's right edge, with the band solo and ordering
// buttons beside the band selection. The bypass button belongs to the editor itself, so that
// it stays above the dimming layer of the smart-operations panel.
class MasterControls
{
public:
    enum Index
    {
        bypassIndex = 125,
        deltaIndex = 126,
        dryMixIndex = 127,
        gainIndex = 128,
        eqAutoGainIndex = 129
    };

    void build (ControlSetup& setup, EditorLookAndFeels& lookAndFeels);
    // Everything but the bypass button.
    void addTo (juce::Component& parent);

    // W, H: the controls panel; editorWidth places the bypass button.
    void layout (const EditorGeometry& geometry, int panelWidth, int panelHeight, int editorWidth);

    BetterSlider dryMixSlider;
    RotaryVUSlider outGainSlider;
    juce::ToggleButton deltaButton, bypassButton, soloButton, orderByFreqButton, eqGainButton;
    juce::TextButton elTrimButton;
};
