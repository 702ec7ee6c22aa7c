#pragma once

#include "params/model/LogScale.h"
#include "params/model/Parameter.h"

// A frequency in Hz on a logarithmic scale. Up to 2500 Hz it shows and processes whole
// hertz; above, it moves in steps of 100 Hz and shows kHz with one decimal when shown with
// its unit.
class FrequencyParameter : public LogScale<Parameter>
{
public:
    FrequencyParameter (const juce::String& id, const juce::String& name, double minimum, double maximum,
                        double defaultValue, const juce::String& labels);

    // Whole Hz up to 2500, multiples of 100 Hz above.
    double getProcessValue() const override;

    // Whole Hz: "12300" for 12345.
    juce::String valueToText (double x) const override;

    // "2500 Hz", "2.5 kHz", or an end label alone.
    juce::String valueToTextWithUnit (double x) const override;

    bool textToValue (const juce::String& text, double& x) const override;
    bool textWithUnitToValue (const juce::String& text, double& x) const override;

    // An end label, whole Hz up to 2500, and above either kHz with one decimal (withDecimals)
    // or Hz in steps of 100.
    virtual juce::String frequencyToText (double x, bool withDecimals) const;

    // A number, times 1000 when the text holds a "k"; with unitAware also a bare number
    // below the minimum whose thousandfold lies in the range ("2.5" for 2.5 kHz). Otherwise
    // the minimum's or maximum's label. The result is not clamped.
    bool parseFrequency (const juce::String& text, double& x, bool unitAware) const;
};
