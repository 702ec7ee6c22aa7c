#pragma once

#include "params/state/ParamSnapshot.h"

#include <cstdint>
#include <map>
#include <vector>

// What an undo step records.
enum class HistoryEntryKind : int32_t
{
    none = 0,                // a cleared slot or a dropped entry
    parameterChange = 1,     // parameterIndex, previousNormalised
    presetChange = 2,        // presetIndex: the slot that was current before
    presetValues = 3,        // text (the current slot's name), values, extraValues
    abSelection = 4,         // bSelected: whether B was selected before
    copyAtoB = 5,            // abWasInitial; unless it was, B's values and extraValues before the copy
    copyBtoA = 6,            // abWasInitial; unless it was, A's values and extraValues before the copy
    presetRename = 7,        // text: the name before
    multiParameterChange = 8 // previousNormalisedByIndex
};

// One undo (or redo) step of the parameter state. Every entry is a full record; the fields
// its kind does not use are empty or zero.
struct HistoryEntry
{
    // An empty entry stamped now.
    HistoryEntry();

    // Empties every field, makes the kind none and stamps the entry with `now`.
    void clear (uint32_t now);

    juce::String text;
    int32_t parameterIndex = 0;
    float previousNormalised = 0.0f;
    std::vector<double> values;
    int32_t presetIndex = 0;
    bool bSelected = false;
    bool abWasInitial = false;
    std::map<int32_t, float> previousNormalisedByIndex;
    ExtraValues extraValues;
    HistoryEntryKind kind = HistoryEntryKind::none;

    // The millisecond counter when the entry was recorded or last merged into; wraps at 2^32.
    uint32_t stamp = 0;
};
