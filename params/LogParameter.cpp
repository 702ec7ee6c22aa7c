/*
 * Converts between plain and normalised values through a logarithmic mapping, whose range the
 * constructor and setMinMax keep in step with the parameter's limits.
 */
#include "params/LogParameter.h"

LogParameter::LogParameter (const juce::String& idText, const juce::String& nameText,
                            const juce::String& unitText, double minimumValue, double maximumValue,
                            double defaultPlainValue, const juce::String& labelText)
    : Parameter (idText, nameText, unitText, minimumValue, maximumValue, defaultPlainValue, 2,
                 labelText, 0)
{
    typeName = "LogParameter";

    if (! canMapRange (minimum, maximum))
        replaceRange (LogMapping::safeMinimum, LogMapping::safeMaximum);

    mapping.setRange (minimum, maximum);
    // Virtual calls made while the base is constructed cannot reach this class's conversion, so
    // the normalised value is worked out here, after the mapping has its range.
    normalisedValue = convertToNormalised (value);
}

bool LogParameter::canMapRange (double min, double max) const
{
    return LogMapping::canMap (min, max);
}

void LogParameter::setMinMax (double min, double max)
{
    // A range the mapping cannot take is dropped whole, leaving mapping and limits as they were.
    if (! canMapRange (min, max))
        return;

    mapping.setRange (min, max);
    Parameter::setMinMax (min, max);
}

double LogParameter::convertFromNormalised (float n) const
{
    return mapping.fromNormalised (n, minimum, maximum);
}

float LogParameter::convertToNormalised (double x) const
{
    return mapping.toNormalised (x, minimum, maximum);
}

bool LogParameter::isLinear() const
{
    return false;
}
