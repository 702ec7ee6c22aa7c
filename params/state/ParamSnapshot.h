#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// Named text values that the preset store carries beside the parameters, ordered by key.
using ExtraValues = std::map<juce::String, juce::String>;

// A named set of plain parameter values: one preset slot, its stored copy, an A/B comparison
// state or a temporary. Besides each value it keeps whether a partial snapshot carries it
// (the included bit) and the default a parameter takes when the snapshot is applied.
//
// Assigning one snapshot to another copies everything but the count and the partial flag:
// the partial flag records how that particular slot was last read from a document, and the
// count is the target's own (values beyond the source's count become 0 and are excluded).
// Copy construction copies everything.
class ParamSnapshot
{
public:
    explicit ParamSnapshot (int count = 0);

    ParamSnapshot (const ParamSnapshot&) = default;
    ParamSnapshot& operator= (const ParamSnapshot& other);

    int getCount() const noexcept { return count; }

    // 0 for an index outside 0..count - 1.
    double getValue (int index) const noexcept;
    double getDefault (int index) const noexcept;
    bool isIncluded (int index) const noexcept;

    // Stores the value and sets or clears the index's included bit; an index outside
    // 0..count - 1 does nothing.
    void setValue (int index, double value, bool included);

    // Every default becomes the value at the same index.
    void setDefaultsToValues();

    const juce::String& getName() const noexcept { return name; }

    // Stores the name as the preset-name rule makes it (PresetName::clean) when that differs
    // from the current one; true when it changed. A name the rule leaves empty is refused and
    // changes nothing, so a named snapshot only ever holds names that keep to the rule.
    bool setName (const juce::String& newName);

    // The slot holds a preset that exists in a document (factory or user presets file).
    bool isStored() const noexcept { return stored; }
    void setStored (bool isNowStored) noexcept { stored = isNowStored; }

    // Only the values whose included bit is set belong to the snapshot.
    bool isPartial() const noexcept { return partial; }
    void setPartial (bool isNowPartial) noexcept { partial = isNowPartial; }

    const ExtraValues& getExtraValues() const noexcept { return extraValues; }
    void setExtraValues (const ExtraValues& newValues) { extraValues = newValues; }

private:
    bool isValidIndex (int index) const noexcept { return index >= 0 && index < count; }

    ExtraValues extraValues;
    juce::String name;
    std::vector<double> values;
    std::vector<bool> included;
    std::vector<double> defaults;
    int count;
    bool stored = false;
    bool partial = false;
};
