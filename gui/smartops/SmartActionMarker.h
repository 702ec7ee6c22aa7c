#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small colour square that labels a curve of the smart-operations panel. Disabled (itself
// or a parent) it shows the colour's red, green and blue at alpha 0x7f.
class SmartActionMarker : public juce::Component
{
public:
    SmartActionMarker() = default;
    ~SmartActionMarker() override = default;

    // Stores the colour and repaints the whole marker.
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    void paint (juce::Graphics&) override;

private:
    juce::Colour colour { 0x00000000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmartActionMarker)
};
