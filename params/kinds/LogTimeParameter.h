#pragma once

#include "params/kinds/TimeParameter.h"
#include "params/model/LogScale.h"

// A time in milliseconds on a logarithmic scale, such as a release time.
class LogTimeParameter : public LogScale<TimeParameter>
{
public:
    LogTimeParameter (const juce::String& id, const juce::String& name, double minimum, double maximum,
                      double defaultValue, const juce::String& labels);
};
