/*
 * Keeps one value in two forms, the plain value and its position on a 0 to 1 scale, and converts
 * between these and text. The setters store both forms and then raise change flags, which
 * consumers test or clear by mask. Limits narrow what the getters return without altering what is
 * stored, so widening them again brings the old value back. Derived kinds override the
 * conversions, but the base constructor cannot reach those overrides, so such kinds compute the
 * position again in their own constructors.
 */
#include "params/model/Parameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

using parameterText::clampTo;

// Returns how many steps divide the range so that one step is 1, 2, 5 or 10 times a power of ten.
// For span 1000 over 0 to 100 with maxSteps 90, halving gives 62.5 steps of 1.6; 1.6 is rounded to
// 2 and the result is 50. The count need not be whole: 0 to 95 with span 95 gives 47.5.
double niceStepCount (double span, double low, double high, int maxSteps)
{
    const double range = high - low;

    // Halving would never bring an infinite span down to maxSteps. The negated comparison also
    // catches NaN.
    if (maxSteps < 1 || ! (span > 0.0) || ! std::isfinite (span) || ! std::isfinite (range))
        return 1.0;

    while (span > maxSteps)
        span *= 0.5;

    double mantissa = std::abs (range) / span;

    // Equal ends give 0, which multiplying by ten could never bring up to 1.
    if (! (mantissa > 0.0) || ! std::isfinite (mantissa))
        return 1.0;

    int exponent = 0;

    while (mantissa >= 10.0)
    {
        mantissa /= 10.0;
        ++exponent;
    }

    while (mantissa < 1.0)
    {
        mantissa *= 10.0;
        --exponent;
    }

    double roundStep = 1.0;

    for (const double candidate : { 2.0, 5.0, 10.0 })
        if (std::abs (candidate - mantissa) < std::abs (roundStep - mantissa))
            roundStep = candidate;

    return range / (std::pow (10.0, exponent) * roundStep);
}

//==============================================================================
Parameter::Parameter (const juce::String& idText, const juce::String& nameText, const juce::String& unitText,
                      double minimumValue, double maximumValue, double defaultPlainValue, int decimalCount,
                      const juce::String& labelText, int styleFlags)
    : typeName ("Parameter"),
      id (idText.upToFirstOccurrenceOf ("|", false, false)),
      shortId (idText.fromFirstOccurrenceOf ("|", false, false)),
      name (nameText.isEmpty() ? idText : nameText),
      unit (unitText),
      minimum (minimumValue),
      maximum (maximumValue),
      centre ((minimumValue + maximumValue) * 0.5),
      defaultValue (defaultPlainValue),
      limitDefault (defaultPlainValue),
      limitLow (minimumValue),
      limitHigh (maximumValue),
      decimals (decimalCount),
      style (styleFlags),
      value (clampTo (defaultPlainValue, minimumValue, maximumValue))
{
    if (labelText.isNotEmpty())
    {
        labels.addTokens (labelText, "|", "\"");

        // Empty entries count, so "|inf" sets just the maximum's label. More than three entries
        // set none.
        switch (labels.size())
        {
            case 1:
                minLabel = labels[0];
                break;
            case 2:
                minLabel = labels[0];
                maxLabel = labels[1];
                break;
            case 3:
                minLabel = labels[0];
                centreLabel = labels[1];
                maxLabel = labels[2];
                break;
            default:
                break;
        }
    }

    if (! Parameter::canMapRange (minimumValue, maximumValue))
        replaceRange (0.0, 1.0);

    normalisedValue = Parameter::convertToNormalised (value);
}

bool Parameter::canMapRange (double min, double max) const
{
    return std::isfinite (min) && std::isfinite (max) && min < max;
}

// Writes the fields directly and raises no change flag. The default stays as given and the value
// is clamped from it, but normalisedValue is left alone, so the caller has to recompute it
// afterwards, as the constructors do.
void Parameter::replaceRange (double safeMinimum, double safeMaximum)
{
    minimum = safeMinimum;
    maximum = safeMaximum;
    limitLow = safeMinimum;
    limitHigh = safeMaximum;
    centre = (safeMinimum + safeMaximum) * 0.5;
    value = clampTo (defaultValue, safeMinimum, safeMaximum);
    valid = false;
}

//==============================================================================
juce::String Parameter::getTypeName() const
{
    return typeName;
}
juce::String Parameter::getId() const
{
    return id;
}
bool Parameter::hasShortId() const
{
    return shortId.isNotEmpty();
}
juce::String Parameter::getShortId() const
{
    return shortId;
}
juce::String Parameter::getName() const
{
    return name;
}
juce::String Parameter::getUnit() const
{
    return unit;
}
int Parameter::getStyle() const
{
    return style;
}

float Parameter::getNormalisedValue() const
{
    float low = convertToNormalised (limitLow);
    float high = convertToNormalised (limitHigh);

    // When inverted, the low limit has the higher position: limits 2 and 8 in 0 to 10 sit at 0.8
    // and 0.2, so they are swapped before clamping.
    if ((style & ParameterStyle::inverted) != 0)
        std::swap (low, high);

    return std::min (high, std::max (low, (float) normalisedValue));
}

void Parameter::setNormalisedValue (float n, bool force, int mask)
{
    if (! std::isfinite (n))
        return;

    const double x = convertFromNormalised (n);

    if (! force)
    {
        if (n == normalisedValue && x == value)
            return;

        // A stepped parameter that stays on its step has nothing new to tell anyone.
        if (getNumSteps() != 0 && getIntValue() == parameterText::roundToInt (x))
            mask = 0;
    }

    // A cleared mask silences the flags only; position and value are still stored. The flags come
    // last, so a consumer that sees one finds the new value.
    normalisedValue = n;
    value = x;
    setChangeFlags (mask);
}

// The span counts the smallest units the text can show: 0 to 100 with one decimal has 1000, which
// niceStepCount turns into 50 steps, a position step of 0.02.
float Parameter::getNormalisedStep (bool withinLimits) const
{
    const double low = withinLimits ? limitLow : minimum;
    const double high = withinLimits ? limitHigh : maximum;
    double step = 1.0 / niceStepCount (std::pow (10.0, (int) decimals) * (high - low), low, high, 90);

    // So far the step is a fraction of the width between the limits; this rescales it to the full
    // range. Limits 0 to 50 in 0 to 100 with one decimal give 0.02, then 0.01.
    if (withinLimits)
        step *= (limitHigh - limitLow) / (maximum - minimum);

    return (float) step;
}

double Parameter::roundToDecimals (double x, int decimalCount) const
{
    if ((style & ParameterStyle::noRounding) != 0)
        return x;

    const double scale = std::pow (10.0, decimalCount);
    // Halves round upwards for both signs: with no decimals 2.5 gives 3 and -2.5 gives -2.
    return std::floor (x * scale + 0.5) / scale;
}

double Parameter::roundValue (double x) const
{
    return roundToDecimals (x, decimals);
}

// Zero marks a continuous parameter; setNormalisedValue and ParamList::initialiseRulers rely on
// that.
int Parameter::getNumSteps() const
{
    return 0;
}

// Changes the range while keeping either the plain value or the position. On a linear scale going
// from 0 to 10 at value 5 to 0 to 20, keepValue leaves 5 and moves the position to 0.25; otherwise
// the position stays 0.5 and the value becomes 10.
void Parameter::setRange (double min, double max, double newDefault, int decimalCount, bool keepValue)
{
    if (! canMapRange (min, max))
        return;

    if (minimum == min && maximum == max && limitDefault == newDefault && decimals == decimalCount)
        return;

    constexpr int mask = ParameterChange::allPending | ParameterChange::rangeChanged;

    if (keepValue)
    {
        setMinMax (min, max);
        decimals = decimalCount;
        normalisedValue = convertToNormalised (getValue());
        setChangeFlags (mask);
    }
    else
    {
        // Read before setMinMax, which replaces the range and limits this position is derived
        // from.
        const float position = getNormalisedValue();
        setMinMax (min, max);
        decimals = decimalCount;
        setNormalisedValue (position, true, mask);
    }

    setDefaultValue (newDefault);
    // setDefaultValue leaves limitDefault alone, and the early exit above compares against it, so
    // it is stored separately.
    limitDefault = newDefault;
}

// Cuts the limits to the range and leaves value and normalisedValue as stored. With value 9 in 0
// to 10, a high limit of 8 makes getValue return 8 and raises allPending besides limitsChanged; a
// high limit of 9.5 raises limitsChanged alone.
void Parameter::setLimits (double low, double high, double newLimitDefault, int decimalCount)
{
    const double previousValue = getValue();
    const float previousPosition = getNormalisedValue();
    const double previousLow = limitLow;
    const double previousHigh = limitHigh;
    const double previousLimitDefault = limitDefault;
    const int previousDecimals = decimals;

    decimals = decimalCount;
    limitDefault = newLimitDefault;
    limitHigh = std::min ((double) maximum, high);
    limitLow = std::max ((double) minimum, low);

    int mask = 0;

    if (limitLow != previousLow || limitHigh != previousHigh || limitDefault != previousLimitDefault
        || decimals != previousDecimals)
        mask |= ParameterChange::limitsChanged;

    if (getValue() != previousValue || getNormalisedValue() != previousPosition)
        mask |= ParameterChange::allPending;

    setChangeFlags (mask);
}

// Sets the range and resets the limits to it, but moves neither value nor position; setRange
// handles those afterwards. canMapRange is virtual, so a kind's own rule decides, and a refused
// range changes nothing.
void Parameter::setMinMax (double min, double max)
{
    if (! canMapRange (min, max))
        return;

    const bool changed = min != minimum || max != maximum || min != limitLow || max != limitHigh;

    minimum = min;
    maximum = max;
    limitLow = min;
    limitHigh = max;

    if (changed)
        setChangeFlags (ParameterChange::rangeChanged);
}

// Stores x as given, even outside the range: 12 in 0 to 10 is kept as 12 at position 1, and
// getValue returns 10. The result is false for a non-finite x, or when nothing changes and force
// is off.
bool Parameter::setValue (double x, bool force)
{
    if (! std::isfinite (x))
        return false;

    const float n = convertToNormalised (x);

    if (! force && x == value && n == normalisedValue)
        return false;

    value = x;
    normalisedValue = n;
    setChangeFlags (ParameterChange::allPending);
    return true;
}

double Parameter::getProcessValue() const
{
    return roundValue (getValue());
}

int Parameter::getIntValue() const
{
    return parameterText::roundToInt (getValue());
}

bool Parameter::getBoolValue() const
{
    return getValue() >= 0.5;
}

double Parameter::getValue() const
{
    return clampTo (value, limitLow, limitHigh);
}

bool Parameter::isAtMinimum (double x) const
{
    return x <= minimum;
}
bool Parameter::isValueAtMinimum() const
{
    return getValue() <= minimum;
}
bool Parameter::isAtMaximum (double x) const
{
    return x >= maximum;
}
bool Parameter::isValueAtMaximum() const
{
    return getValue() >= maximum;
}
double Parameter::getMinimum() const
{
    return minimum;
}
double Parameter::getMaximum() const
{
    return maximum;
}
double Parameter::getDefaultValue() const
{
    return defaultValue;
}

void Parameter::setDefaultNormalised (float n)
{
    setDefaultValue (convertFromNormalised (n));
}

void Parameter::setDefaultValue (double x)
{
    if (! std::isfinite (x) || x == defaultValue)
        return;

    defaultValue = x;
    setChangeFlags (ParameterChange::defaultChanged);
}

int Parameter::getIntMinimum() const
{
    return parameterText::roundToInt (minimum);
}
int Parameter::getIntMaximum() const
{
    return parameterText::roundToInt (maximum);
}
int Parameter::getIntDefault() const
{
    return parameterText::roundToInt (defaultValue);
}

juce::String Parameter::getText() const
{
    return valueToText (getValue());
}

juce::String Parameter::getTextWithUnit() const
{
    return valueToTextWithUnit (getValue());
}

// Goes through the position, so a number outside the range ends up at the nearest end: "12" in 0
// to 10 sets 10. The store is forced, so entering the same text again still raises the flags.
// Unreadable text changes nothing.
bool Parameter::setValueFromText (const juce::String& text)
{
    float n = 0.0f;

    if (! textToNormalised (text, n))
        return false;

    setNormalisedValue (n, true, ParameterChange::allPending);
    return true;
}

//==============================================================================
double Parameter::convertFromNormalised (float n) const
{
    double p = n;

    // When inverted, position 0.25 in 0 to 10 gives 7.5 and position 0 gives the maximum.
    if ((style & ParameterStyle::inverted) != 0)
        p = 1.0 - p;

    if (p <= 0.0)
        return minimum;

    if (p >= 1.0)
        return maximum;

    return minimum + p * (maximum - minimum);
}

float Parameter::convertToNormalised (double x) const
{
    const double min = minimum;
    const double max = maximum;
    double p = (clampTo (x, min, max) - min) / (max - min);

    if ((style & ParameterStyle::inverted) != 0)
        p = 1.0 - p;

    return (float) p;
}

juce::String Parameter::getTextForNormalised (float n) const
{
    return valueToText (convertFromNormalised (n));
}

juce::String Parameter::getTextWithUnitForNormalised (float n) const
{
    return valueToTextWithUnit (convertFromNormalised (n));
}

juce::String Parameter::valueToText (double x) const
{
    const auto endLabel = getEndLabel (x);

    if (endLabel.isNotEmpty())
        return endLabel;

    if (x == centre && centreLabel.isNotEmpty())
        return centreLabel;

    if (decimals > 0)
        return parameterText::formatDecimals (roundValue (x), decimals);

    return parameterText::formatWhole (x);
}

juce::String Parameter::valueToTextWithUnit (double x) const
{
    if (unit.isEmpty())
        return valueToText (x);

    const auto label = getEndLabel (x);

    if (label.isNotEmpty())
        return label;

    return valueToText (x) + " " + unit;
}

// Tries a number first, then the end labels, then the centre label, so a label that itself reads
// as a number is not matched by name. The number is not clamped. On failure x holds the current
// value.
bool Parameter::textToValue (const juce::String& text, double& x) const
{
    x = getValue();

    if (const auto number = parameterText::readNumber (text.replaceCharacter (',', '.')))
    {
        x = *number;
        return true;
    }

    if (matchEndLabels (text, x))
        return true;

    if (centreLabel.isNotEmpty() && text == centreLabel)
    {
        x = centre;
        return true;
    }

    return false;
}

bool Parameter::textWithUnitToValue (const juce::String& text, double& x) const
{
    return textToValue (text, x);
}

// On failure n is still written: textToValue above leaves the current value in x, so n becomes its
// position.
bool Parameter::textToNormalised (const juce::String& text, float& n) const
{
    double x = 0.0;
    const bool read = textToValue (text, x);
    n = convertToNormalised (x);
    return read;
}

bool Parameter::textWithUnitToNormalised (const juce::String& text, float& n) const
{
    double x = 0.0;
    const bool read = textWithUnitToValue (text, x);
    n = convertToNormalised (x);
    return read;
}

juce::String Parameter::getEndLabel (double x) const
{
    if (x <= minimum && minLabel.isNotEmpty())
        return minLabel;

    if (x >= maximum && maxLabel.isNotEmpty())
        return maxLabel;

    return {};
}

// The whole text must match, including case. If both labels are equal the minimum wins; without a
// match x is untouched.
bool Parameter::matchEndLabels (const juce::String& text, double& x) const
{
    if (minLabel.isNotEmpty() && text == minLabel)
    {
        x = minimum;
        return true;
    }

    if (maxLabel.isNotEmpty() && text == maxLabel)
    {
        x = maximum;
        return true;
    }

    return false;
}

//==============================================================================
bool Parameter::hasChangeFlags (int mask) const
{
    return (changeFlags.load (std::memory_order_acquire) & mask) != 0;
}

// Testing and clearing happen in one atomic step, so a flag raised in between is not lost and two
// consumers cannot both take the same one. Bits outside mask stay set for other consumers.
bool Parameter::consumeChangeFlags (int mask)
{
    return (changeFlags.fetch_and (~mask, std::memory_order_acq_rel) & mask) != 0;
}

void Parameter::setChangeFlags (int mask)
{
    if (mask == 0)
        return;

    changeFlags.fetch_or (mask, std::memory_order_acq_rel);

    // After the flag: a scan that reads the advanced count sees the flag.
    if ((mask & ParameterChange::dspPending) != 0 && pendingGeneration != nullptr)
        pendingGeneration->advance();
}

bool Parameter::isLinear() const
{
    return true;
}
