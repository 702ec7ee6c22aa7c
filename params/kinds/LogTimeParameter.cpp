/*
 * Passes its arguments through LogScale to TimeParameter, so times keep their millisecond texts
 * while positions follow the logarithm of the value.
 */
#include "params/kinds/LogTimeParameter.h"

LogTimeParameter::LogTimeParameter (const juce::String& idText, const juce::String& nameText, double minimumValue,
                                    double maximumValue, double defaultPlainValue, const juce::String& labelText)
    : LogScale (idText, nameText, minimumValue, maximumValue, defaultPlainValue, labelText)
{
    typeName = "LogTimeParameter";
}
