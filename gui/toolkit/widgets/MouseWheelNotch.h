#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One notch of a mouse wheel: 60/256 where the plug-in's wheel steps were defined, while
// JUCE's X11 code reports 50/256 on Linux.
constexpr float definedWheelNotch = 60.0f / 256.0f;

#if JUCE_LINUX
constexpr float platformWheelNotch = 50.0f / 256.0f;
#else
constexpr float platformWheelNotch = definedWheelNotch;
#endif

// The wheel's vertical movement in the units the wheel steps were defined in: the notches of a
// wheel scaled to 60/256 each; a smooth (trackpad) movement as it is.
float definedWheelDeltaY (const juce::MouseWheelDetails& wheel) noexcept;
