/*
 * Turns one slider's movement into writes for several bands through the two functions given at
 * construction. Values are snapshotted when a drag starts, and each later change is computed from
 * that snapshot.
 */
#include "gui/editor/GroupEditing.h"

#include <algorithm>
#include <utility>

GroupEditing::GroupEditing (std::function<float (int)> readValue, std::function<void (int, float)> writeValue)
    : read (std::move (readValue)), write (std::move (writeValue))
{
}

void GroupEditing::captureGroupStart (int kind, int band)
{
    for (int i = 0; i < numBands; ++i)
        start[(size_t) i] = read (index (i, kind));

    startKind = kind;
    startBand = band;
    dragOpen = true;
}

void GroupEditing::dragGroup (float value, int kind, int band, const std::array<bool, numBands>& selected)
{
    if (band < 0 || band >= numBands)
        return;

    // Without an open drag of this very control the change is a single step: measured from
    // the values before it, then forgotten.
    const bool single = ! dragOpen || startKind != kind || startBand != band;

    if (single)
        captureGroupStart (kind, band);

    // Measuring from the start keeps clamping reversible: with starts 0.5 and 0.9, dragging the
    // first to 0.7 clamps the second to 1.0, and returning to 0.5 restores 0.9.
    const float change = value - start[(size_t) band];

    for (int i = 0; i < numBands; ++i)
    {
        // The moved band takes its value unclamped, whether or not it is marked as selected.
        if (i == band)
            write (index (i, kind), value);
        else if (selected[(size_t) i])
            write (index (i, kind), std::clamp (start[(size_t) i] + change, 0.0f, 1.0f));
    }

    if (single)
        dragOpen = false;
}

void GroupEditing::applyToSelectedBands (float value, int kind, const std::array<bool, numBands>& selected)
{
    for (int i = 0; i < numBands; ++i)
        if (selected[(size_t) i])
            write (index (i, kind), value);
}
