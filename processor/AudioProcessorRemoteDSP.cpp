/*
 * Default conversions between a value and its text, which endpoints inherit unless they override
 * them.
 */
#include "processor/AudioProcessorRemoteDSP.h"

juce::String AudioProcessorRemoteDSP::valueToText (float value)
{
    return juce::String (value);
}

bool AudioProcessorRemoteDSP::textToValue (const juce::String& text, float& value)
{
    value = (float) text.getDoubleValue();
    return true;
}
