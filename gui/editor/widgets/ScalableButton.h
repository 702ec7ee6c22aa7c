#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn at the editor's interface scale. Subclasses paint it.
class ScalableButton : public juce::Button
{
public:
    ScalableButton();
    ~ScalableButton() override = default;

    // Stores a scale that differs from the current one, marks the button dirty and lays it
    // out again; the same scale does nothing.
    void setScale (float newScale);

    bool dirty = false;
    float scale = 1.0f;
};
