#pragma once

#include "params/model/Parameter.h"

// A level in decibels with one decimal, linear on the normalised scale, in the level group.
class DecibelParameter : public Parameter
{
public:
    DecibelParameter (const juce::String& id, const juce::String& name, const juce::String& unit, double minimum,
                      double maximum, double defaultValue, const juce::String& labels);

    // The linear gain of the level rounded to its shown decimal, so 0.04 dB is a gain of 1.
    double getProcessValue() const override;

    bool isLinear() const override;
};
