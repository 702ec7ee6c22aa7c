#pragma once

#include "gui/toolkit/widgets/BetterSlider.h"

// A parameter-bound knob with a coloured level ring (and an optional second one) around it,
// lit between two proportions of the knob's sweep. Not buffered to an image: the rings change
// with every meter frame.
class RotaryVUSlider : public BetterSlider
{
public:
    RotaryVUSlider();

    // Clamps both ends into 0..1 and stores the smaller as the lower end, the larger as the
    // upper end; nothing when (a, b) equal (lower, upper) in that order. Redraws the ring
    // unless noUpdate.
    void setRingRange (float a, float b, bool noUpdate);
    float getRingLower() const noexcept { return ringLower; }
    float getRingUpper() const noexcept { return ringUpper; }

    // Stores the colour and repaints when it changed.
    void setRingColour (juce::Colour colour);
    juce::Colour getRingColour() const noexcept { return ringColour; }

    // Rebuilds the ring paths and repaints what changed.
    virtual void updateRing();

    const juce::Path& getRingPath() const noexcept { return ring; }
    const juce::Path& getSecondRingPath() const noexcept { return secondRing; }

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // The rings' inner circle is 1 - 0.12 x ringThickness of their diameter.
    float ringThickness = 1.0f;
    // The rings are inset by ringInset x scale.
    float ringInset = 0.0f;
    bool showSecondRing = false;
    // Paints the knob after the rings instead of before.
    bool paintSliderOnTop = false;
    juce::Colour secondRingColour { 0x00000000 };
    float secondRingLower = 0.0f;
    float secondRingUpper = 0.0f;

private:
    // The ring's square and the pie segment between two proportions of the sweep.
    juce::Rectangle<float> ringSquare() const;
    juce::Path ringBetween (float lower, float upper) const;

    juce::Colour ringColour { 0xffff0000 };
    float ringLower = 1.0f;
    float ringUpper = 1.0f;
    float previousLower = 0.0f;
    float previousUpper = 0.0f;
    juce::Path ring;
    juce::Path secondRing;
};
