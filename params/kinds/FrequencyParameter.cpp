/*
 * Shows, processes and reads frequencies, switching from whole hertz to tenths of a kilohertz
 * above one shared limit. The processed value and the texts round alike, so what is heard matches
 * what is shown. Both text readers share parseFrequency and differ only in whether a bare number
 * may mean kilohertz.
 */
#include "params/kinds/FrequencyParameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

namespace
{
// The limit itself still counts as whole hertz: 2500 shows "2500 Hz", 2501 shows "2.5 kHz".
constexpr double highestWholeHertz = 2500.0;
}

FrequencyParameter::FrequencyParameter (const juce::String& idText, const juce::String& nameText, double minimumValue,
                                        double maximumValue, double defaultPlainValue, const juce::String& labelText)
    : LogScale (idText, nameText, "Hz", minimumValue, maximumValue, defaultPlainValue, 0, labelText,
                ParameterStyle::sampleRateDependent)
{
    typeName = "FrequencyParameter";
}

double FrequencyParameter::getProcessValue() const
{
    const double v = getValue();

    if (v <= highestWholeHertz)
        return roundToDecimals (v, 0);

    // 12345 becomes 12.345, rounds to 12.3 and is processed as 12300.
    return roundToDecimals (v / 1000.0, 1) * 1000.0;
}

juce::String FrequencyParameter::frequencyToText (double x, bool withDecimals) const
{
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    if (x <= highestWholeHertz)
        return parameterText::formatWhole (x);

    const double kilohertz = roundToDecimals (x / 1000.0, 1);

    if (withDecimals)
        return parameterText::formatDecimals (kilohertz, 1);

    return parameterText::formatWhole (kilohertz * 1000.0);
}

juce::String FrequencyParameter::valueToText (double x) const
{
    return frequencyToText (x, false);
}

juce::String FrequencyParameter::valueToTextWithUnit (double x) const
{
    if (unit.isEmpty())
        return frequencyToText (x, true);

    // Checked here as well as in frequencyToText, because the unit would otherwise be appended to
    // the label.
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    return frequencyToText (x, true) + (x <= highestWholeHertz ? " Hz" : " kHz");
}

bool FrequencyParameter::parseFrequency (const juce::String& text, double& x, bool unitAware) const
{
    x = getValue();

    // A decimal comma counts as a point, so "2,5" reads as 2.5.
    if (const auto number = parameterText::readNumber (text.replaceCharacter (',', '.')))
    {
        const double min = minimum;
        const double max = maximum;
        const double thousandfold = *number * 1000.0;
        // With a range of 20 to 20000, a unit-aware "2.5" becomes 2500, while "25" is already in
        // range and stays 25 Hz.
        const bool inKilohertz =
            text.containsIgnoreCase ("k") || (unitAware && *number < min && thousandfold >= min && thousandfold <= max);
        const double result = inKilohertz ? thousandfold : *number;

        // A huge number in kHz must not become an infinite frequency.
        if (! std::isfinite (result))
            return false;

        x = result;
        return true;
    }

    // Reached only when no number could be read, so a label that reads as a number is taken as
    // that number.
    return matchEndLabels (text, x);
}

bool FrequencyParameter::textToValue (const juce::String& text, double& x) const
{
    return parseFrequency (text, x, false);
}

bool FrequencyParameter::textWithUnitToValue (const juce::String& text, double& x) const
{
    return parseFrequency (text, x, true);
}
