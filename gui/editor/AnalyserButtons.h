#pragma once

#include "gui/editor/ControlSetup.h"
#include "gui/editor/EditorGeometry.h"
#include "gui/editor/EditorLookAndFeels.h"

// The analyser's source buttons stacked at the display's top right: IN, OUT, SC and OFF.
class AnalyserButtons
{
public:
    void build (ControlSetup& setup, EditorLookAndFeels& lookAndFeels);
    void addTo (juce::Component& parent);

    // The step between the buttons shrinks as the controls panel (height H) gets lower than
    // the default height.
    static int step (const EditorGeometry& geometry, int panelHeight);
    void layout (const EditorGeometry& geometry, int panelWidth, int panelHeight);

    juce::ToggleButton offButton, inButton, outButton, scButton;
};
