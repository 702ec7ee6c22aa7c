#pragma once

#include <juce_core/juce_core.h>

// The Roman numeral of n in subtractive notation ("IV", "IX", "XL"); empty for n <= 0.
juce::String toRoman (int n);
