/*
 * Formats and reads times whose precision follows their size. The value stays in milliseconds and
 * seconds exist only in text, so formatTime divides by 1000 and parseTime multiplies back. The
 * plain and with-unit variants share these two methods and differ by one flag. The style given at
 * construction lets ParamList::flagSampleRateDependent find these parameters.
 */
#include "params/kinds/TimeParameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

namespace
{
constexpr double longestInMilliseconds = 500.0;

int decimalsForTime (double x)
{
    return x < 1.0 ? 2 : (x < 10.0 ? 1 : 0);
}
} // namespace

TimeParameter::TimeParameter (const juce::String& idText, const juce::String& nameText, double minimumValue,
                              double maximumValue, double defaultPlainValue, const juce::String& labelText)
    : Parameter (idText, nameText, "ms", minimumValue, maximumValue, defaultPlainValue, 2, labelText,
                 ParameterStyle::sampleRateDependent)
{
    typeName = "TimeParameter";
}

double TimeParameter::getProcessValue() const
{
    // The size of the value picks the decimals here, not the decimals member: 5.26 is processed as
    // 5.3 and 80.4 as 80.
    const double v = getValue();
    return roundToDecimals (v, decimalsForTime (v));
}

juce::String TimeParameter::formatTime (double x, bool scaled) const
{
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    const int places = decimalsForTime (x);

    // 500 stays in milliseconds, while 1500 becomes "1.5"; the caller adds the unit.
    if (scaled && x > longestInMilliseconds)
        return parameterText::formatDecimals (roundToDecimals (x / 1000.0, 1), 1);

    if (scaled && places == 0)
        return parameterText::formatWhole (x);

    return parameterText::formatDecimals (roundToDecimals (x, places), places);
}

juce::String TimeParameter::valueToText (double x) const
{
    return formatTime (x, false);
}

juce::String TimeParameter::valueToTextWithUnit (double x) const
{
    if (unit.isEmpty())
        return formatTime (x, false);

    // Looked up here as well, because formatTime would return the label and a unit would then
    // follow it.
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    // The suffix must switch at the same limit as formatTime, or a number in seconds would be
    // marked "ms".
    return formatTime (x, true) + (x <= longestInMilliseconds ? " ms" : " sec");
}

bool TimeParameter::parseTime (const juce::String& text, double& x, bool unitAware) const
{
    x = getValue();

    if (const auto number = parameterText::readNumber (text.replaceCharacter (',', '.')))
    {
        juce::StringArray words;
        words.addTokens (text.trim(), " ", "\"");
        words.removeEmptyStrings();

        const double min = minimum;
        const double max = maximum;
        const double thousandfold = *number * 1000.0;
        // A second word decides by itself, so "2 ms" is not guessed to be seconds. Without one,
        // "2" in a range of 5 to 5000 reads as 2000 when unitAware is set.
        const bool inSeconds = words.size() >= 2
                                   ? (words[1] == "s" || words[1] == "sec")
                                   : (unitAware && *number < min && thousandfold >= min && thousandfold <= max);
        const double result = inSeconds ? thousandfold : *number;

        // A huge number of seconds must not become an infinite time.
        if (! std::isfinite (result))
            return false;

        x = result;
        return true;
    }

    return matchEndLabels (text, x);
}

bool TimeParameter::textToValue (const juce::String& text, double& x) const
{
    return parseTime (text, x, false);
}

bool TimeParameter::textWithUnitToValue (const juce::String& text, double& x) const
{
    return parseTime (text, x, true);
}
