#pragma once

#include "params/LogMapping.h"
#include "params/TimeParameter.h"

// A time in milliseconds on a logarithmic scale, such as a release time.
class LogTimeParameter : public TimeParameter
{
public:
    LogTimeParameter (const juce::String& id, const juce::String& name, double minimum,
                      double maximum, double defaultValue, const juce::String& labels);

    void setMinMax (double minimum, double maximum) override;
    double convertFromNormalised (float n) const override;
    float convertToNormalised (double x) const override;
    bool isLinear() const override;

protected:
    bool canMapRange (double minimum, double maximum) const override;

private:
    LogMapping mapping;
};
