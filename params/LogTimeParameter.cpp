/*
 * Gives a time parameter a logarithmic scale: both conversions go through one mapping, which has
 * to be given its range before either is used.
 */
#include "params/LogTimeParameter.h"

LogTimeParameter::LogTimeParameter (const juce::String& idText, const juce::String& nameText,
                                    double minimumValue, double maximumValue,
                                    double defaultPlainValue, const juce::String& labelText)
    : TimeParameter (idText, nameText, minimumValue, maximumValue, defaultPlainValue, labelText)
{
    typeName = "LogTimeParameter";

    // The range is replaced before the mapping receives it, so the mapping starts from limits that
    // passed the check or from the safe pair.
    if (! canMapRange (minimum, maximum))
        replaceRange (LogMapping::safeMinimum, LogMapping::safeMaximum);

    mapping.setRange (minimum, maximum);
    normalisedValue = convertToNormalised (value);
}

bool LogTimeParameter::canMapRange (double min, double max) const
{
    return LogMapping::canMap (min, max);
}

void LogTimeParameter::setMinMax (double min, double max)
{
    if (! canMapRange (min, max))
        return;

    // The mapping changes first, so that any conversion made during the base call already finds
    // the new range there.
    mapping.setRange (min, max);
    TimeParameter::setMinMax (min, max);
}

double LogTimeParameter::convertFromNormalised (float n) const
{
    return mapping.fromNormalised (n, minimum, maximum);
}

float LogTimeParameter::convertToNormalised (double x) const
{
    return mapping.toNormalised (x, minimum, maximum);
}

bool LogTimeParameter::isLinear() const
{
    return false;
}
