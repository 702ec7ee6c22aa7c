/*
 * Hands the slider's area and the current scale to drawRotaryKnob, ignoring JUCE's position and
 * angle arguments.
 */
#include "gui/toolkit/lookandfeel/control/LookAndFeelBigSlider.h"

void LookAndFeelBigSlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                             float, juce::Slider& slider)
{
    drawRotaryKnob (g, x, y, width, height, slider, scale);
}
