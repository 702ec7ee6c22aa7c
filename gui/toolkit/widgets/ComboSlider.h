#pragma once

#include "gui/toolkit/widgets/ParamManagerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A combo box that also works like a slider: dragging up or down steps through its items,
// a wheel passed on from its text steps through them, Alt-click selects a default item, and
// the list opens only on a plain click and release. Every selection it makes itself is sent to
// the listeners asynchronously. It can carry a parameter binding (stored only; the owner
// fills the items and follows the parameter).
class ComboSlider : public juce::ComboBox, public ParamManagerComponent
{
public:
    ComboSlider();

    // The item Alt-click selects (by position among the selectable items).
    int defaultItemIndex = 0;

    // A drag steps one item per this many pixels and one more, at every interface scale.
    static constexpr int dragStepPixels = 50;

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    // One item up (-1) or down (+1), when there is one.
    bool step (int direction);

    juce::Point<int> dragAnchor;
    juce::Point<int> lastMousePosition;
    bool mouseIsDown = false;
    bool changedByDrag = false;
    bool popupOpened = false;
    bool defaultSelected = false;
};
