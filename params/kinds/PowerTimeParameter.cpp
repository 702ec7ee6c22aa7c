/*
 * Lays a power curve over TimeParameter, which still supplies the texts and the process value. The
 * two conversions are inverses of each other and must change together.
 */
#include "params/kinds/PowerTimeParameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

PowerTimeParameter::PowerTimeParameter (const juce::String& idText, const juce::String& nameText, double exponentValue,
                                        double minimumValue, double maximumValue, double defaultPlainValue,
                                        const juce::String& labelText)
    : TimeParameter (idText, nameText, minimumValue, maximumValue, defaultPlainValue, labelText),
      exponent (exponentValue)
{
    typeName = "PowerTimeParameter";

    if (! (exponent > 0.0) || ! std::isfinite (exponent))
    {
        exponent = 1.0;
        valid = false;
    }

    // TimeParameter's constructor can only compute a linear position, because overrides are not
    // reached from there, so the position is computed again once the exponent is settled.
    normalisedValue = convertToNormalised (value);
}

double PowerTimeParameter::convertFromNormalised (float n) const
{
    const double min = minimum;
    const double max = maximum;

    if (n <= 0.0f)
        return min;

    if (n >= 1.0f)
        return max;

    // With exponent 4 over 0 to 100, position 0.5 gives 0.0625 * 100 = 6.25.
    return min + std::pow ((double) n, exponent) * (max - min);
}

float PowerTimeParameter::convertToNormalised (double x) const
{
    const double min = minimum;
    const double max = maximum;
    // Clamping keeps the base within 0 to 1, so no root of a negative number is taken.
    return (float) std::pow ((parameterText::clampTo (x, min, max) - min) / (max - min), 1.0 / exponent);
}

bool PowerTimeParameter::isLinear() const
{
    return false;
}
