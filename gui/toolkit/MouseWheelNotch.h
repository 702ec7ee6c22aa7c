#pragma once

#include <juce_core/juce_core.h>

// The vertical wheel delta JUCE reports for one notch of an ordinary mouse wheel: 60/256 for
// Windows' 120 units, but 50/256 for each wheel button press of X11. Controls that step a
// value per notch divide by it, so one notch is one step on every platform.
#if JUCE_LINUX || JUCE_BSD
constexpr float wheelDeltaPerNotch = 50.0f / 256.0f;
#else
constexpr float wheelDeltaPerNotch = 60.0f / 256.0f;
#endif

// The number of notches a wheel delta stands for.
constexpr float wheelNotches (float wheelDelta)
{
    return wheelDelta / wheelDeltaPerNotch;
}
