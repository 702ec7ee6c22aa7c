/*
 * Builds the values that sliders snap to and finds the one nearest to a position. A ruler text is
 * read in the range form or the list form, both of which append to rulerValues; when the result
 * does not fit, the default ruler replaces it, itself written as a list text and read back along
 * the same path. The lookups convert each stored value to a position at the time of the call, so
 * snapping follows the mapping then in force.
 */
#include "params/model/Parameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

namespace
{
// Every ruler loop stops once the ruler is full, so a step that does not advance (zero,
// negative, or lost in rounding) ends as a ruler that does not fit.
bool addValueSteps (juce::Array<double>& ruler, double low, double high, double step)
{
    for (double x = low; x <= high; x += step)
    {
        if (ruler.size() >= Parameter::maxRulerValues)
            return false;

        ruler.add (x);
    }

    return true;
}

// Positions are summed in single precision, as the editors' scales are.
template <typename ToValue>
bool addPositionSteps (juce::Array<double>& ruler, float first, float last, float step, ToValue toValue)
{
    for (float n = first; n <= last; n += step)
    {
        if (ruler.size() >= Parameter::maxRulerValues)
            return false;

        ruler.add (toValue (n));
    }

    return true;
}
} // namespace

void Parameter::setRulerValues (const juce::String& rulerText)
{
    // Parameter's own buildDefaultRuler goes through fillRuler and not through this method, so a
    // default that does not fit cannot loop back here.
    if (! fillRuler (rulerText))
        buildDefaultRuler();
}

bool Parameter::fillRuler (const juce::String& rulerText)
{
    rulerValues.clearQuick();

    const bool fits =
        rulerText.startsWithChar (':') ? fillRulerFromRange (rulerText.substring (1)) : fillRulerFromList (rulerText);

    // The filling loops leave their first values behind when they stop at the cap.
    if (! fits)
        rulerValues.clear();

    return fits;
}

bool Parameter::fillRulerFromRange (const juce::String& fieldText)
{
    // StringArray gives an empty string for an index past its end, so a missing field counts as an
    // empty one: "0:10" has no step and gets 1 on a linear kind.
    juce::StringArray fields;
    fields.addTokens (fieldText, ":", "\"");

    const auto readEnd = [this] (const juce::String& field, double fallback) {
        double x = 0.0;
        return field.isNotEmpty() && textToValue (field, x) ? x : fallback;
    };

    const double low = readEnd (fields[0], limitLow);
    const double high = readEnd (fields[1], limitHigh);
    const juce::String step = fields[2];
    const auto toValue = [this] (float n) { return convertFromNormalised (n); };

    if (step.endsWithChar ('S'))
    {
        // "4S" over the whole scale steps by 0.25 and gives five positions from 0 to 1. With first
        // below last, a negative count steps downwards, runs into the cap and so ends in the
        // default ruler.
        int count = parameterText::readInteger (step).value_or (0);

        if (count == 0)
            count = 10;

        const float first = convertToNormalised (low);
        const float last = convertToNormalised (high);
        return addPositionSteps (rulerValues, first, last, (last - first) / (float) count, toValue);
    }

    double valueStep = parameterText::readNumber (step).value_or (0.0);

    if (valueStep == 0.0)
        valueStep = 1.0;

    if (step.endsWithChar ('L') || isLinear())
        return addValueSteps (rulerValues, low, high, valueStep);

    // The first value step is measured as a distance in position and then repeated. Where equal
    // distances mean equal ratios, low 100 and step 100 give 100, 200, 400, 800 and not 100, 200,
    // 300.
    const float first = convertToNormalised (low);
    return addPositionSteps (rulerValues, first, convertToNormalised (high),
                             convertToNormalised (low + valueStep) - first, toValue);
}

bool Parameter::fillRulerFromList (const juce::String& rulerText)
{
    juce::StringArray pieces;
    pieces.addTokens (rulerText, ",", "\"");

    for (int i = 0; i < pieces.size(); ++i)
    {
        double x = 0.0;

        if (! textToValue (pieces[i], x))
            continue;

        if (i == 0 && x != getMinimum())
            rulerValues.add (getMinimum());

        if (rulerValues.size() >= maxRulerValues)
            return false;

        rulerValues.add (x);
    }

    const double last = rulerValues.isEmpty() ? 0.0 : rulerValues.getLast();

    if (last != getMaximum())
        rulerValues.add (getMaximum());

    // The maximum goes in without a test of the cap, so a list that was already full is refused
    // here.
    return rulerValues.size() <= maxRulerValues;
}

juce::String Parameter::getRulerText() const
{
    juce::StringArray texts;

    for (const double x : rulerValues)
        texts.add (valueToText (x));

    return texts.joinIntoString (",");
}

void Parameter::buildDefaultRuler()
{
    const double min = minimum;
    const double max = maximum;
    // For 0 to 10 with one decimal, the span 100 is halved to 12.5 and the step 0.8 rounds to 1,
    // so count is 10.
    const double count = niceStepCount (std::pow (10.0, (int) decimals) * (max - min), min, max, 15);

    // Room for the minimum and maximum that the list form adds when they are missing.
    juce::StringArray texts;

    // If rounding pushes the summed position just past 1.0, the last step is dropped, and the list
    // form then appends the maximum.
    for (double position = 0.0; position <= 1.0 && texts.size() < maxRulerValues - 2; position += 1.0 / count)
        texts.add (getTextForNormalised ((float) position));

    fillRuler (texts.joinIntoString (","));
}

float Parameter::snapToRuler (float n) const
{
    // Position 0 takes part without a ruler value. A negative or NaN n gives 0, because no later
    // distance compares as smaller.
    float best = 0.0f;
    float bestDistance = n;

    for (const double x : rulerValues)
    {
        const float position = convertToNormalised (x);
        const float distance = std::abs (position - n);

        if (distance < bestDistance)
        {
            best = position;
            bestDistance = distance;
        }
    }

    if (std::abs (1.0f - n) < bestDistance)
        best = 1.0f;

    return best;
}

int Parameter::getNearestRulerIndex (float n) const
{
    const float snapped = snapToRuler (n);

    // Exact comparison works because snapToRuler returned the result of this same conversion; of
    // equal positions the first index wins.
    for (int i = 0; i < rulerValues.size(); ++i)
        if (convertToNormalised (rulerValues[i]) == snapped)
            return i;

    return n < 0.5f ? 0 : rulerValues.size() - 1;
}
