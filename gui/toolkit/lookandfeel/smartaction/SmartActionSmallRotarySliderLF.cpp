/*
 * Hands the slider, its rectangle and the scale to the shared knob helper, leaving the three
 * position arguments unused.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionSmallRotarySliderLF.h"

#include "gui/toolkit/DrawingHelpers.h"

void SmartActionSmallRotarySliderLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                                       float, float, juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, height, slider, scale);
}
