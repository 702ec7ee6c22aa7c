#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Two squares chasing each other round a square path, shown while a smart operation is being
// computed. A square grows from 0.6 to full size along the top and bottom sides and shrinks
// back along the others, turning as it goes; the second always stands opposite the first.
// Its owner turns it on with each frame of the editor (advance): it has no timer of its own,
// which woke the process 25 times a second from its making on, shown or not.
class Spinner : public juce::Component
{
public:
    Spinner() = default;

    void paint (juce::Graphics&) override;

    // The owner sets both directly.
    juce::Colour colour { 0xfff0ffff };
    float angle = 0.0f; // radians, 0 to 2 pi

    // The squares turn by step every periodMs.
    static constexpr int periodMs = 40;
    static constexpr float step = 0.18849556f; // 0.06 pi

    // The squares turned on by the time that went by, while the spinner is visible.
    void advance (int milliseconds);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
