#pragma once

#include "params/kinds/TimeParameter.h"

// A time in milliseconds on a power-law scale: the position is
// ((x - minimum) / (maximum - minimum))^(1 / exponent), so an exponent of 4 gives the short
// times most of the scale (attack times).
class PowerTimeParameter : public TimeParameter
{
public:
    // An exponent that is not a positive finite number is rejected: the scale is then linear
    // (exponent 1) and the parameter is marked invalid.
    PowerTimeParameter (const juce::String& id, const juce::String& name, double exponent, double minimum,
                        double maximum, double defaultValue, const juce::String& labels);

    double convertFromNormalised (float n) const override;
    float convertToNormalised (double x) const override;
    bool isLinear() const override;

    double getExponent() const noexcept { return exponent; }

private:
    double exponent;
};
