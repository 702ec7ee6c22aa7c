/*
 * Puts an undo entry into its empty state, with construction going through the same reset as
 * reuse, stamped from the millisecond clock.
 */
#include "params/state/HistoryEntry.h"

#include "platform/Clock.h"

HistoryEntry::HistoryEntry()
{
    clear (platform::millisecondCounter());
}

void HistoryEntry::clear (uint32_t now)
{
    text.clear();
    parameterIndex = 0;
    previousNormalised = 0.0f;
    values.clear();
    presetIndex = 0;
    bSelected = false;
    abWasInitial = false;
    previousNormalisedByIndex.clear();
    extraValues.clear();
    kind = HistoryEntryKind::none;
    stamp = now;
}
