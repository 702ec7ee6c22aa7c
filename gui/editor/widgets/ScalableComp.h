#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component drawn at the editor's interface scale (1.0, 1.25 or 1.5). It remembers that it
// was laid out again, so that the editor's frame tick can tell a layout change happened.
class ScalableComp : public juce::Component
{
public:
    ScalableComp() = default;
    ~ScalableComp() override = default;

    // Stores a scale that differs from the current one (or any scale when forced), marks the
    // component dirty and lays it out again.
    virtual void setScale (float newScale, bool force);
    virtual void setScale (float newScale);

    // Whether the component was laid out since the flag was last cleared; clears it if asked.
    bool checkAndClearDirty (bool clear);

    void resized() override;

    bool dirty = false;
    float scale = 1.0f;
};
