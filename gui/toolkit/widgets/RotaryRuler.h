#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring of tick marks around a rotary knob, with end marks and an optional marker at a
// value (a default, for instance). It fills its parent slider's knob square and ignores the
// mouse. The owner sets the look through the public members and repaints.
class RotaryRuler : public juce::Component
{
public:
    RotaryRuler();

    // Count and store, then repaint.
    void setNumTicks (int count);
    int getNumTicks() const noexcept { return numTicks; }

    // The marker sits at the value mapped from the ruler range onto the sweep; none at 0 or
    // below, nor on an empty range. Repaints when the value changes.
    void setMarkerValue (float value);
    float getMarkerValue() const noexcept { return markerValue; }

    // 0: shadow and ticks fade towards the left and right ends respectively; 1: the other way
    // round; 2: no fading. Other values are clamped into 0..2.
    void setColourMode (int mode);
    int getColourMode() const noexcept { return colourMode; }

    // The normalised range of the bound parameter's limits; repaints when it changes.
    void setRange (float minimum, float maximum);
    float getRangeMin() const noexcept { return rangeMin; }
    float getRangeMax() const noexcept { return rangeMax; }

    // The tick ring's square, as laid out.
    juce::Rectangle<float> getArea() const noexcept { return area; }

    void resized() override;
    void paint (juce::Graphics&) override;

    // Degrees clockwise from 12 o'clock.
    float startAngle = -132.0f;
    float sweep = 264.0f;
    // The ring is inset by insetFactor x scale on every side.
    float insetFactor = 0.0f;
    bool showBackgroundArc = false;
    float scale = 1.0f;
    juce::Colour tickColour { 0xddffffff };
    juce::Colour shadowColour { 0x55000000 };
    // The largest diameter of the ring; 0 for no limit.
    float maxSize = 0.0f;

private:
    float markerValue = -1.0f;
    float rangeMin = 0.0f;
    float rangeMax = 1.0f;
    int numTicks = 48;
    int colourMode = 0;
    juce::Rectangle<float> area;
};
