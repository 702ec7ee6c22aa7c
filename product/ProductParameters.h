#pragma once

#include "params/state/ParamManager.h"
#include "processor/ProductParameterIndex.h"

#include <memory>

// The product's parameter set: the 139 parameters at their model indexes (see
// ProductParameterIndex.h), each with its id, name, unit, range, default, texts and style,
// and the factory presets that give them their effective defaults.
class ProductParameters
{
public:
    // The parameter factory: a new manager with every parameter, its preset slots named and
    // filled, the attack ranges narrowed and the factory presets loaded, so every value and
    // default is that of the preset "Default" and slot 0 is current.
    static std::unique_ptr<ParamManager> createParameters();

    // The lower attack limit the usable attack range starts with; the quality mode later moves
    // it between this and the full range's 0.01 ms.
    static constexpr double attackLimitLow = 0.1;

    // Creates every parameter and stores it at its index in the list, which takes ownership.
    // The list needs at least ProductParam::numParameters slots.
    static void addParameters (ParamList& list);

    // Narrows the seven attack times to 0.1 .. 500 ms inside their full range, with 10 ms as
    // the double-click value.
    static void narrowAttackRanges (ParamList& list);

    // Reads the 25 factory presets from the embedded document into the manager's factory
    // slots and makes slot 0 current (ParamManager::loadFactoryPresets).
    static void loadFactoryPresets (ParamManager& manager);

    // The factory preset document compiled into the deliverable (resources/FactoryPresets.xml).
    static juce::String getFactoryPresetText();
};
