#pragma once

#include <juce_graphics/juce_graphics.h>

// The alpha byte of a fraction, by the rule every colour value of this plug-in's drawing code
// was defined with: the fraction times 255.996, truncated. So 0.7 gives 0xb3 and 0.5 gives
// 0x7f, where JUCE 7's Colour::withAlpha (float) rounds to 0xb2 and 0x80. Fractions at or
// below 0 give 0, at or above 1 give 0xff; NaN gives 0.
//
// Use it wherever drawing code turns a fraction into alpha.
juce::uint8 alphaFromFraction (float fraction) noexcept;

// The colour with its alpha replaced by alphaFromFraction (fraction).
juce::Colour withAlphaFraction (juce::Colour colour, float fraction) noexcept;
