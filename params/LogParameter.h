#pragma once

#include "params/LogMapping.h"
#include "params/Parameter.h"

// A positive quantity with two decimals on a logarithmic scale, such as a filter's Q.
class LogParameter : public Parameter
{
public:
    LogParameter (const juce::String& id, const juce::String& name, const juce::String& unit,
                  double minimum, double maximum, double defaultValue, const juce::String& labels);

    void setMinMax (double minimum, double maximum) override;
    double convertFromNormalised (float n) const override;
    float convertToNormalised (double x) const override;
    bool isLinear() const override;

protected:
    bool canMapRange (double minimum, double maximum) const override;

private:
    LogMapping mapping;
};
