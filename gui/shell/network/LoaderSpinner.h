#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The animation shown while an image loads: four small squares 10 pixels apart whose
// opacities follow a sine, a quarter period apart, over a 30-frame cycle.
class LoaderSpinner : public juce::Component, private juce::Timer
{
public:
    explicit LoaderSpinner (juce::Colour colour = juce::Colour (0xff0084f2));

    // Shown and animated, one frame per intervalMs.
    void start (int intervalMs = 40);

    // Hidden, timer stopped.
    void stop();

    int getFrame() const noexcept { return frame; }
    void setFrame (int newFrame) noexcept { frame = newFrame % 30; }

    void paint (juce::Graphics&) override;
    void resized() override {}

    // The opacity of square i (0..3) at frame f (0..29).
    static float opacityOf (int square, int frameNumber) noexcept;

private:
    void timerCallback() override;

    juce::Colour colour;
    int frame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoaderSpinner)
};
