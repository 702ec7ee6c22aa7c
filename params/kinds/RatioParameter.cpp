/*
 * Maps ratios to positions through two segments, each linear in 1 / ratio, that meet at ratio 2
 * and position 0.5. The constructor first settles a range that both segments can handle, then
 * computes the position from it. The two conversions mirror each other branch by branch, so a
 * change to one segment needs the same change in the other.
 */
#include "params/kinds/RatioParameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

namespace
{
constexpr double middleRatio = 2.0;
}

RatioParameter::RatioParameter (const juce::String& idText, const juce::String& nameText, double maximumValue,
                                double defaultPlainValue, double minimumValue, bool withInf)
    : Parameter (idText, nameText, ":1", minimumValue, maximumValue, defaultPlainValue, 1, withInf ? "|inf" : "", 0)
{
    typeName = "RatioParameter";

    // The base constructor only asks for a finite minimum below a finite maximum, so 3 to 10
    // passes there and becomes 1 to 10 here.
    if (! canMapRange (minimum, maximum))
        replaceRange (safeMinimum, safeMaximum);

    normalisedValue = convertToNormalised (value);
}

bool RatioParameter::canMapRange (double min, double max) const
{
    return std::isfinite (min) && std::isfinite (max) && min > 0.0 && min < middleRatio && max > middleRatio;
}

float RatioParameter::convertToNormalised (double x) const
{
    const double min = minimum;
    const double max = maximum;
    const double ratio = parameterText::clampTo (x, min, max);
    double n;

    if (ratio < middleRatio)
    {
        n = 1.0 - 1.0 / ratio;

        if (min != 1.0)
        {
            const double bottom = 1.0 - 1.0 / min;
            // For minimum 1.25, bottom is 0.2: ratio 1.25 lands at 0 and ratio 2 at 0.5.
            n = (n - bottom) / (0.5 - bottom) * 0.5;
        }
    }
    else
    {
        // With maximum 10, ratio 4 gives 1 - (-0.25 / 0.8 + 0.5) = 0.8125, and
        // convertFromNormalised turns 0.8125 back into 4.
        n = 1.0 - ((1.0 / ratio - 0.5) / ((0.5 - 1.0 / max) * 2.0) + 0.5);
    }

    return (float) n;
}

double RatioParameter::convertFromNormalised (float n) const
{
    const double min = minimum;
    const double max = maximum;

    if (n <= 0.0f)
        return min;

    if (n >= 1.0f)
        return max;

    double p = n;
    double ratio;

    if (p >= 0.5)
    {
        ratio = 1.0 / (0.5 - (0.5 - 1.0 / max) * (p - 0.5) * 2.0);
    }
    else
    {
        if (min != 1.0)
        {
            const double bottom = 1.0 - 1.0 / min;
            p = p * 2.0 * (0.5 - bottom) + bottom;
        }

        ratio = 1.0 / (1.0 - p);
    }

    return roundValue (ratio);
}

juce::String RatioParameter::valueToTextWithUnit (double x) const
{
    if (unit.isEmpty())
        return valueToText (x);

    // The label is returned before the unit is added, otherwise the maximum could read "inf:1".
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    return valueToText (x) + unit;
}

bool RatioParameter::textToValue (const juce::String& text, double& x) const
{
    x = getValue();

    // ":1" has to go before ":", otherwise "4:1" would turn into "41".
    const auto numberText = text.replace (":1", "").replace (":", "").replaceCharacter (',', '.');

    if (const auto number = parameterText::readNumber (numberText))
    {
        x = parameterText::clampTo (*number, minimum, maximum);
        return true;
    }

    return matchEndLabels (text, x);
}

bool RatioParameter::isLinear() const
{
    return false;
}
