/*
 * Draws a rotary slider through the shared drawRotaryKnob, handing over the slider itself in place
 * of the position and angle arguments.
 */
#include "gui/toolkit/lookandfeel/smartaction/SmartActionBigRotarySliderLF.h"

#include "gui/toolkit/DrawingHelpers.h"

void SmartActionBigRotarySliderLF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                                     float, float, juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, height, slider, scale);
}
