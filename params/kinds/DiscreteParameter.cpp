/*
 * Maps whole values to choice texts and back, counting the choices from the minimum; without
 * choices the number itself is the text.
 */
#include "params/kinds/DiscreteParameter.h"

#include "params/model/ParameterText.h"

#include <cmath>

DiscreteParameter::DiscreteParameter (const juce::String& idText, const juce::String& nameText,
                                      const juce::String& unitText, int minimumValue, int maximumValue,
                                      int defaultPlainValue, const juce::String& choices, int styleFlags)
    : Parameter (idText, nameText, unitText, minimumValue, maximumValue, defaultPlainValue, 0, choices, styleFlags)
{
    typeName = "DiscreteParameter";
    // The base receives the choices as its label text, so its end and centre labels are emptied
    // here to leave only the choices.
    minLabel.clear();
    maxLabel.clear();
    centreLabel.clear();
}

int DiscreteParameter::getNumSteps() const
{
    return parameterText::roundToInt (std::floor (maximum - minimum + 1.0));
}

double DiscreteParameter::getProcessValue() const
{
    return getValue();
}

juce::String DiscreteParameter::valueToText (double x) const
{
    if (labels.isEmpty())
        return parameterText::formatWhole (x);

    // Rounds to the nearest choice: with a minimum of 1, 2.4 gives floor (1.9) = 1, the second
    // choice.
    const double index = std::floor (x - minimum + 0.5);

    // Compared as a double before the cast, so a huge value or NaN yields the empty text instead
    // of an invalid index.
    if (index >= 0.0 && index < labels.size())
        return labels[(int) index];

    return {};
}

bool DiscreteParameter::textToValue (const juce::String& text, double& x) const
{
    x = getValue();
    bool read = false;

    if (const auto number = parameterText::readNumber (text))
    {
        x = *number;
        read = true;
    }

    // Runs even after a number was read, so that a choice text starting with digits still selects
    // its choice.
    for (int i = 0; i < labels.size(); ++i)
    {
        if (labels[i] == text)
        {
            x = i + (double) minimum;
            read = true;
        }
    }

    return read;
}
