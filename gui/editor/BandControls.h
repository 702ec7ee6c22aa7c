#pragma once

#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorGeometry.h"
#include "gui/editor/EditorLookAndFeels.h"
#include "gui/editor/widgets/AlphaButton.h"
#include "gui/toolkit/widgets/RotaryVUSlider.h"

// The controls of one band (0..5): they sit in the editor's controls panel, and all six bands'
// controls share one place there except the selection and ON buttons, which stand side by side.
// Sliders are bound to the band's parameters; buttons are written by the editor's listeners.
class BandControls
{
public:
    // The parameter of kind k of band b is 18 b + k.
    enum Kind
    {
        selected = 0,
        active = 1,
        gain = 2,
        q = 3,
        freq = 4,
        type = 5,
        scQ = 6,
        scFreq = 7,
        scType = 8,
        dynDirection = 9,
        dynLookahead = 10,
        dynActive = 11,
        dynThreshold = 12,
        dynRatio = 13,
        dynSplit = 14,
        dynAttack = 15,
        dynReleaseType = 16,
        dynRelease = 17
    };
    static constexpr int parametersPerBand = 18;
    static int parameterIndex (int band, int kind) noexcept { return parametersPerBand * band + kind; }

    BandControls() = default;

    // Sets every control up and adds it to parent.
    void build (int bandIndex, ControlSetup& setup, EditorLookAndFeels& lookAndFeels, juce::Component& parent);

    // The shape buttons' pictures for the scale, each button sized to its picture.
    void applyScale (float scale);

    // Places the controls in a controls panel of width W and height H.
    void layout (const EditorGeometry& geometry, int panelWidth, int panelHeight);

    // Q and FREQ as knobs or, while the side-chain knobs show, as compact bars.
    void setCompactFilterControls (bool compact, const EditorGeometry& geometry, int panelWidth, int panelHeight);

    int band = 0;

    BetterSlider qSlider, freqSlider, scQSlider, scFreqSlider;
    RotaryVUSlider gainSlider, thresholdSlider;
    BetterSlider ratioSlider, attackSlider, releaseSlider;
    juce::ToggleButton selectionButton, activeButton, scModeButton, dynDirectionButton, dynButton, widebandButton;
    AlphaButton releaseTypeButton;
    juce::ToggleButton lookaheadButton;
    juce::ImageButton lowShelfButton, bellButton, highShelfButton;
    juce::Label label;

    // Every control of the band that the control sets show and hide, in the order they join
    // the panel.
    std::vector<juce::Component*> controls();

private:
    void placeTextBoxes (const EditorGeometry& geometry);
};
