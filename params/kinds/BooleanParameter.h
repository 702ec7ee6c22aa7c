#pragma once

#include "params/model/Parameter.h"

// A switch over 0..1. The label text "Off|On" gives the texts of the two states.
class BooleanParameter : public Parameter
{
public:
    BooleanParameter (const juce::String& id, const juce::String& name, const juce::String& unit, bool defaultValue,
                      const juce::String& labels, int style);

    int getNumSteps() const override;

    // The range stays 0..1 whatever is asked; the limits go back to 0..1.
    void setMinMax (double minimum, double maximum) override;

    // The minimum's label below 0.5, the maximum's label from 0.5 on.
    juce::String valueToText (double x) const override;
};
