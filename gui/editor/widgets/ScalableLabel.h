#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A label drawn at the editor's interface scale.
class ScalableLabel : public juce::Label
{
public:
    ScalableLabel() = default;
    ~ScalableLabel() override = default;

    // Stores a scale that differs from the current one, marks the label dirty and lays it out
    // again; the same scale does nothing.
    void setScale (float newScale);

    bool dirty = false;
    float scale = 1.0f;
};
