#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A black cover over the whole editor while it builds up; the editor's frame tick makes it
// half transparent and then takes it away. Not marked opaque: at half alpha the editor
// behind it must still be painted.
class Curtain : public juce::Component
{
public:
    void paint (juce::Graphics&) override;
};
