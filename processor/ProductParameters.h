#pragma once

#include "params/ParamList.h"
#include "processor/ProductParameterIndex.h"

// The product's parameter set: the 139 parameters at their model indexes (see
// ProductParameterIndex.h), each with its id, name, unit, range, default, texts and style.
class ProductParameters
{
public:
    // The lower attack limit the usable attack range starts with; the quality mode later moves
    // it between this and the full range's 0.01 ms.
    static constexpr double attackLimitLow = 0.1;

    // Creates every parameter and stores it at its index in the list, which takes ownership.
    // The list needs at least ProductParam::numParameters slots.
    static void addParameters (ParamList& list);

    // Narrows the seven attack times to 0.1 .. 500 ms inside their full range, with 10 ms as
    // the double-click value.
    static void narrowAttackRanges (ParamList& list);

    // The factory preset document compiled into the deliverable (resources/FactoryPresets.xml).
    static juce::String getFactoryPresetText();
};
