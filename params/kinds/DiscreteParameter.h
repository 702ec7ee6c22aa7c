#pragma once

#include "params/model/Parameter.h"

// An integer setting, usually a choice: the choice text "a|b|c" names the values from the
// minimum upwards. It shows no end or centre labels, only its choices (or the number when
// it has none).
class DiscreteParameter : public Parameter
{
public:
    DiscreteParameter (const juce::String& id, const juce::String& name, const juce::String& unit, int minimum,
                       int maximum, int defaultValue, const juce::String& choices, int style);

    // floor (maximum - minimum + 1).
    int getNumSteps() const override;

    // The plain value, unrounded.
    double getProcessValue() const override;

    // The choice at floor (x - minimum + 0.5), or an empty text outside the choices.
    juce::String valueToText (double x) const override;

    // A leading number (a "," ends it) or a whole choice text; a choice wins over the
    // number read from its beginning, and of equal choices the last one wins.
    bool textToValue (const juce::String& text, double& x) const override;
};
