#pragma once

#include "gui/editor/widgets/ScalableLabel.h"

// The caption above a control: the control's component name, placed over its top edge and
// dimmed and hidden together with it. The control is not owned; once it is gone the caption
// stays where it is.
class ControlLabel : public ScalableLabel
{
public:
    explicit ControlLabel (juce::Component& control);

    void setYOffset (int offset) { yOffset = offset; }
    void setXOffset (int offset) { xOffset = offset; }
    int getYOffset() const noexcept { return yOffset; }
    int getXOffset() const noexcept { return xOffset; }

    // Places the label above the control: 8 pixels wider, 20 high at 100 %, its bottom edge
    // one pixel below the control's top (both moved by the offsets).
    void updateBounds();

    // Takes the control's alpha and visibility where they differ.
    void followComponent();

    juce::Component* getComponent() const noexcept { return component.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> component;
    int yOffset = 0;
    int xOffset = 0;
};
