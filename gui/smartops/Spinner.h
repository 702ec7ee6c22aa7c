#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Two squares chasing each other round a square path, shown while a smart operation is being
// computed. A square grows from 0.6 to full size along the top and bottom sides and shrinks
// back along the others, turning as it goes; the second always stands opposite the first.
// The timer runs from construction to destruction and only moves the squares while visible.
class Spinner : public juce::Component, private juce::Timer
{
public:
    Spinner();
    ~Spinner() override;

    void paint (juce::Graphics&) override;

    // The owner sets both directly.
    juce::Colour colour { 0xfff0ffff };
    float angle = 0.0f; // radians, 0 to 2 pi

    static constexpr int periodMs = 40;
    static constexpr float step = 0.18849556f; // 0.06 pi per tick

    // One tick of the animation (the timer's callback).
    void advance();

private:
    void timerCallback() override { advance(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
