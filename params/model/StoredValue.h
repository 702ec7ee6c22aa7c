#pragma once

#include "params/model/Parameter.h"
#include "params/model/ParameterText.h"

// What a state keeps of a parameter (a snapshot, A or B, an undo step, the host's state block):
// its stored value within the full range, whatever its limits let through at the moment. A
// limit follows another value (a band Q's follows the band's type, an attack's the quality), so
// a state applied again reads as the limits of its own values say, not as those of the state it
// was taken from.
inline double valueInRange (const Parameter& parameter)
{
    return parameterText::clampTo (parameter.getStoredValue(), parameter.getMinimum(), parameter.getMaximum());
}

// The normalised position of valueInRange.
inline float positionInRange (const Parameter& parameter)
{
    return parameter.convertToNormalised (valueInRange (parameter));
}
