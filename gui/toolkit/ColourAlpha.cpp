#include "gui/toolkit/ColourAlpha.h"

juce::uint8 alphaFromFraction (float fraction) noexcept
{
    // The comparisons are false for NaN, which must not reach the conversion.
    if (! (fraction > 0.0f))
        return 0;

    if (fraction >= 1.0f)
        return 0xff;

    return (juce::uint8) (fraction * 255.996f);
}

juce::Colour withAlphaFraction (juce::Colour colour, float fraction) noexcept
{
    return colour.withAlpha (alphaFromFraction (fraction));
}
