#pragma once

#include <juce_core/juce_core.h>

// A control whose value box the user types into: it tells whether a typed text reads as one
// whole value, which its value box then takes; any other text is refused.
class ValueTextReader
{
public:
    virtual ~ValueTextReader() = default;

    virtual bool readsAsWholeValue (const juce::String& text) const = 0;
};
