#pragma once

#include "gui/editor/widgets/ScalableButton.h"

// A vignette that dims the controls while the smart-operations panel is open: four bands of
// black fading inward from the edges. It is a button so that a click on it reaches the
// editor's button listener.
class DarknessLayer : public ScalableButton
{
public:
    DarknessLayer() = default;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
};
