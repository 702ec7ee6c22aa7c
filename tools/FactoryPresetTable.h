#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The 25 factory presets as written into resources/FactoryPresets.xml: each preset holds the
// text of every product parameter, in model order, exactly as the document stores it.
struct FactoryPreset
{
    juce::String name;
    juce::StringArray texts;
};

struct FactoryPresetTable
{
    juce::StringArray ids;              // the parameter ids in model order
    std::vector<FactoryPreset> presets; // in slot order; slot 0 is "Default"
};

// Builds the table. Throws std::invalid_argument when it names a parameter the product does
// not have or leaves one without a text.
FactoryPresetTable makeFactoryPresetTable();
