#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A blue dot with a white exclamation mark: marks the settings tab that has news.
class MenuMarker : public juce::Component
{
public:
    MenuMarker();

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuMarker)
};
