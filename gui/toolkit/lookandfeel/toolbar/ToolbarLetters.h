#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the A/B buttons' letters: the lit one white at alpha round (255 f), the dimmed
// one at round (127 f), f being 1 for an enabled button and 0.5 for a disabled one.
struct ToolbarLetterColours
{
    juce::Colour lit;
    juce::Colour dimmed;
};

inline ToolbarLetterColours toolbarLetterColours (bool enabled)
{
    const float f = enabled ? 1.0f : 0.5f;
    return { juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (255.0f * f)),
             juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (127.0f * f)) };
}
