#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The drawing routines shared by the look-and-feels and widgets. Geometry is in the caller's
// component coordinates; embedded pictures are PNG data decoded on first use and then served
// from juce::ImageCache, keyed by the data's address.

// Paints the machined knob of a rotary slider for the slider's value into the rectangle:
// shadows, a three-layer body, a knurled rim and a white pointer that turn with the value
// through 264 degrees (-132 at the minimum, +132 at the maximum, the skew ignored), a fluted
// cap, a metallic highlight and brushed grain. `scale` is the interface scale. A range whose
// position is not a finite number (empty or infinite range) draws the minimum.
void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, int unused, juce::Slider& slider,
                     float scale);
void drawRotaryKnob (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider, float scale);

// Paints the white value notch, with its shadow moved down by shadowOffset, of a level ring
// that fills (0, 0, width, height); proportion 0..1 runs through the same 264 degrees.
void drawRingMarker (juce::Graphics& g, int width, int height, float proportion, float shadowOffset);

// Border widths of a stretched picture, in the picture's pixels.
struct ImageBorders
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The picture of the PNG data, from the image cache; an invalid image when it does not decode.
juce::Image getEmbeddedImage (const void* pngData, int dataSize);

// Draws the picture at its own height from the destination's top-left corner, stretched to the
// destination's width: the left and right ends keep their border widths, the middle stretches
// (from the single centre column when stretchCentreColumn is set). The destination's height
// is not used.
void drawEmbeddedImage (juce::Graphics& g, const void* pngData, int dataSize, juce::Rectangle<int> destination,
                        ImageBorders borders, bool stretchCentreColumn);

// Draws the picture stretched over the destination in nine pieces: corners at their own size,
// edges stretched along, the centre both ways. A destination lower than top + bottom gives the
// middle row no height.
void drawNinePatchImage (juce::Graphics& g, const void* pngData, int dataSize, juce::Rectangle<int> destination,
                         ImageBorders borders);
