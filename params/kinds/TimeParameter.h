#pragma once

#include "params/model/Parameter.h"

// A time in milliseconds, linear on the normalised scale. Texts show two decimals below
// 1 ms, one below 10 ms and whole milliseconds above; with the unit, times above 500 ms show
// in seconds ("0.5 sec").
class TimeParameter : public Parameter
{
public:
    TimeParameter (const juce::String& id, const juce::String& name, double minimum, double maximum,
                   double defaultValue, const juce::String& labels);

    // The value rounded as its text shows it.
    double getProcessValue() const override;

    // "0.50", "5.0", "80", "3000".
    juce::String valueToText (double x) const override;

    // "0.50 ms", "500 ms", "0.5 sec", "3.0 sec", or an end label alone.
    juce::String valueToTextWithUnit (double x) const override;

    bool textToValue (const juce::String& text, double& x) const override;
    bool textWithUnitToValue (const juce::String& text, double& x) const override;

    // An end label, else the number with the decimals of its size; scaled, times above
    // 500 ms are in seconds with one decimal.
    juce::String formatTime (double x, bool scaled) const;

    // A number, in seconds when a separate second word is "s" or "sec" ("1.5 s"); with
    // unitAware also a bare number below the minimum whose thousandfold lies in the range.
    // Otherwise the minimum's or maximum's label. The result is not clamped.
    bool parseTime (const juce::String& text, double& x, bool unitAware) const;
};
