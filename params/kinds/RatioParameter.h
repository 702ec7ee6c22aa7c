#pragma once

#include "params/model/Parameter.h"

// A compression ratio (":1", one decimal). Ratio 2 sits at the middle of the scale and each
// half is linear in 1 / ratio. With withInf the maximum shows and reads as "inf".
class RatioParameter : public Parameter
{
public:
    RatioParameter (const juce::String& id, const juce::String& name, double maximum, double defaultValue,
                    double minimum, bool withInf);

    // Rounded to one decimal.
    double convertFromNormalised (float n) const override;
    float convertToNormalised (double x) const override;

    // "2.0:1", no blank before the unit; an end label alone.
    juce::String valueToTextWithUnit (double x) const override;

    // "4:1", "4" and "4,0" read 4; a number is clamped to the range. Otherwise the whole
    // text may be the minimum's or maximum's label ("inf").
    bool textToValue (const juce::String& text, double& x) const override;
    bool isLinear() const override;

    // The range a ratio takes when given one it cannot map.
    static constexpr double safeMinimum = 1.0;
    static constexpr double safeMaximum = 10.0;

protected:
    // The mapping needs ratio 2 strictly inside a positive range.
    bool canMapRange (double minimum, double maximum) const override;
};
