#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A thin dashed vertical bar that marks a frequency on the smart-operations panel's plot, over
// a soft glow. Two markers at one place with opposite dash phases show one continuous bar.
class SmartActionDisplayMarker : public juce::Component
{
public:
    SmartActionDisplayMarker() = default;
    ~SmartActionDisplayMarker() override = default;

    void paint (juce::Graphics&) override;

    // 0 starts the bar with a dash, 1 with a gap. The owner sets it.
    int dashPhase = 0;

    static constexpr juce::uint32 markerColour = 0xffcc0066;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmartActionDisplayMarker)
};
