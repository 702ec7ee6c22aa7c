/*
 * Holds a level in decibels and hands the processing a linear gain.
 */
#include "params/kinds/DecibelParameter.h"

#include "dsp/core/Decibels.h"

DecibelParameter::DecibelParameter (const juce::String& idText, const juce::String& nameText,
                                    const juce::String& unitText, double minimumValue, double maximumValue,
                                    double defaultPlainValue, const juce::String& labelText)
    : Parameter (idText, nameText, unitText, minimumValue, maximumValue, defaultPlainValue, 1, labelText,
                 ParameterStyle::levelGroup)
{
    typeName = "DecibelParameter";
}

double DecibelParameter::getProcessValue() const
{
    // Rounding comes before the conversion, so the gain belongs to the level as shown: 0.06 dB is
    // processed as 0.1 dB.
    return decibelsToGain (roundValue (getValue()));
}

bool DecibelParameter::isLinear() const
{
    return false;
}
