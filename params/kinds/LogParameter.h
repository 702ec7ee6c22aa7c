#pragma once

#include "params/model/LogScale.h"
#include "params/model/Parameter.h"

// A positive quantity with two decimals on a logarithmic scale, such as a filter's Q.
class LogParameter : public LogScale<Parameter>
{
public:
    LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit, double minimum,
                  double maximum, double defaultValue, const juce::String& labels);
};
