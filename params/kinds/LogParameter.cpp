/*
 * Builds a LogScale over Parameter with two decimals and no style flags; LogScale checks the range
 * and computes the starting position.
 */
#include "params/kinds/LogParameter.h"

LogParameter::LogParameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText,
                            double minimumValue, double maximumValue, double defaultPlainValue,
                            const juce::String& labelText)
    : LogScale (idText, nameText, unitText, minimumValue, maximumValue, defaultPlainValue, 2, labelText, 0)
{
    typeName = "LogParameter";
}
