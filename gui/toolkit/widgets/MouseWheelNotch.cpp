/*
 * Rescales stepped wheel movement between platforms: a Linux notch of 50/256 becomes 60/256.
 */
#include "gui/toolkit/widgets/MouseWheelNotch.h"

float definedWheelDeltaY (const juce::MouseWheelDetails& wheel) noexcept
{
    if (wheel.isSmooth)
        return wheel.deltaY;

    return wheel.deltaY / platformWheelNotch * definedWheelNotch;
}
