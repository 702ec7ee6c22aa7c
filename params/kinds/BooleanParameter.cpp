/*
 * Models a switch as a parameter from 0 to 1 with two steps, whose end labels serve as the texts
 * of its states.
 */
#include "params/kinds/BooleanParameter.h"

BooleanParameter::BooleanParameter (const juce::String& idText, const juce::String& nameText,
                                    const juce::String& unitText, bool defaultOn, const juce::String& labelText,
                                    int styleFlags)
    : Parameter (idText, nameText, unitText, 0.0, 1.0, defaultOn ? 1.0 : 0.0, 0, labelText, styleFlags)
{
    typeName = "BooleanParameter";
}

int BooleanParameter::getNumSteps() const
{
    return 2;
}

void BooleanParameter::setMinMax (double, double)
{
    Parameter::setMinMax (0.0, 1.0);
}

juce::String BooleanParameter::valueToText (double x) const
{
    // With "Off|On", 0.49 reads "Off" and 0.5 reads "On".
    return x < 0.5 ? minLabel : maxLabel;
}
