/*
 * Records, steps through and prunes the undo and redo entries. The push functions for the separate
 * kinds build a stamped entry and hand it to push, while recordParameterChange first tries to fold
 * the change into the newest undo step. An undo takes two calls: the caller applies what
 * getNextUndo returns, then passes the inverse to stepBack; a redo does the same with getNextRedo
 * and stepForward. Functions that move the indices load all three, change a copy and store it in
 * one write. Load and store are separate operations, so two writers at once could lose an update,
 * and the caller's lock has to keep them apart.
 */
#include "params/state/UndoHistory.h"

#include "platform/Clock.h"

#include <algorithm>

// An empty clock falls back to the platform's millisecond counter. A negative count becomes 0,
// because the casts to size_t in the pushes would turn it into a huge length.
UndoHistory::UndoHistory (int numParameters, Clock millisecondClock)
    : entries ((size_t) capacity),
      parameterCount (std::max (0, numParameters)),
      clock (millisecondClock ? std::move (millisecondClock) : Clock (platform::millisecondCounter))
{
    const auto stamp = now();

    for (auto& entry : entries)
        entry.clear (stamp);
}

HistoryEntry UndoHistory::makeEntry (HistoryEntryKind kind) const
{
    HistoryEntry entry;
    entry.clear (now());
    entry.kind = kind;
    return entry;
}

//==============================================================================
void UndoHistory::push (HistoryEntry entry)
{
    auto i = loadIndices();
    // This overwrites the first redo step, if there is one; setting top to the new position below
    // discards the rest.
    entries[(size_t) i.position] = std::move (entry);

    const int newTop = wrap (i.position + 1);

    // If top met bottom the full ring would read as empty, so the oldest step gives way. With
    // bottom 0 and position 255, newTop wraps to 0 and bottom becomes 1, which leaves 255 undo
    // steps.
    if (newTop == i.bottom)
        i.bottom = wrap (i.bottom + 1);

    i.top = newTop;
    i.position = newTop;
    storeIndices (i);
}

void UndoHistory::pushParameterChange (int index, float previousNormalised)
{
    auto entry = makeEntry (HistoryEntryKind::parameterChange);
    entry.parameterIndex = index;
    entry.previousNormalised = previousNormalised;
    push (std::move (entry));
}

void UndoHistory::pushPresetChange (int previousPreset)
{
    auto entry = makeEntry (HistoryEntryKind::presetChange);
    entry.presetIndex = previousPreset;
    push (std::move (entry));
}

void UndoHistory::pushPresetValues (const juce::String& name, const std::vector<double>& values,
                                    const ExtraValues& extraValues)
{
    auto entry = makeEntry (HistoryEntryKind::presetValues);
    entry.text = name;
    // The list gets exactly parameterCount values: a longer input is cut and a shorter one is
    // filled up with zeros. With four parameters, the input 0.2, 0.7 is stored as 0.2, 0.7, 0, 0.
    entry.values.assign ((size_t) parameterCount, 0.0);
    std::copy_n (values.begin(), std::min (values.size(), (size_t) parameterCount), entry.values.begin());
    entry.extraValues = extraValues;
    push (std::move (entry));
}

void UndoHistory::pushAbSelection (bool bWasSelected)
{
    auto entry = makeEntry (HistoryEntryKind::abSelection);
    entry.bSelected = bWasSelected;
    push (std::move (entry));
}

namespace
{
// Shared by both copy directions. When abInitial is true no values are filled in, so code that
// applies the entry has to check abWasInitial before it uses them.
void fillCopyEntry (HistoryEntry& entry, int parameterCount, const std::vector<double>& values,
                    const ExtraValues& extraValues, bool abInitial)
{
    entry.abWasInitial = abInitial;

    // While A/B is initial both states follow the parameters, so undoing the copy only makes
    // A/B initial again and needs no values.
    if (abInitial)
        return;

    entry.values.assign ((size_t) parameterCount, 0.0);
    std::copy_n (values.begin(), std::min (values.size(), (size_t) parameterCount), entry.values.begin());
    entry.extraValues = extraValues;
}
} // namespace

void UndoHistory::pushCopyAtoB (const std::vector<double>& valuesOfB, const ExtraValues& extraValuesOfB, bool abInitial)
{
    auto entry = makeEntry (HistoryEntryKind::copyAtoB);
    fillCopyEntry (entry, parameterCount, valuesOfB, extraValuesOfB, abInitial);
    push (std::move (entry));
}

void UndoHistory::pushCopyBtoA (const std::vector<double>& valuesOfA, const ExtraValues& extraValuesOfA, bool abInitial)
{
    auto entry = makeEntry (HistoryEntryKind::copyBtoA);
    fillCopyEntry (entry, parameterCount, valuesOfA, extraValuesOfA, abInitial);
    push (std::move (entry));
}

void UndoHistory::pushPresetRename (const juce::String& previousName)
{
    auto entry = makeEntry (HistoryEntryKind::presetRename);
    entry.text = previousName;
    push (std::move (entry));
}

void UndoHistory::pushMultiParameterChange (const std::map<int32_t, float>& previousNormalisedByIndex)
{
    auto entry = makeEntry (HistoryEntryKind::multiParameterChange);
    entry.previousNormalisedByIndex = previousNormalisedByIndex;
    push (std::move (entry));
}

//==============================================================================
bool UndoHistory::recordParameterChange (int index, float previous)
{
    // Every merge or re-stamp restarts both time windows, so they run from the latest change and
    // not from the start of the step. Changes of parameter 3 at 0, 900 and 1700 ms stay one step;
    // a change of parameter 5 at 1800 ms is 100 ms late and not held by that step, so it starts a
    // new one.
    if (canUndo())
    {
        const auto& newest = newestUndo();
        const bool single = newest.kind == HistoryEntryKind::parameterChange;
        const bool multi = newest.kind == HistoryEntryKind::multiParameterChange;

        // Unsigned, so an age measured across the counter's wrap is still right.
        const uint32_t age = platform::millisecondsBetween (newest.stamp, now());

        if ((single || multi) && age < mergeMilliseconds)
        {
            mergeIntoLast (index, previous);
            return false;
        }

        const bool holdsParameter = (single && newest.parameterIndex == index)
                                    || (multi && newest.previousNormalisedByIndex.count (index) != 0);

        if (holdsParameter && age < restampMilliseconds)
        {
            // `previous` is dropped here, since the step already holds the value from before the
            // whole movement.
            touchLast();
            return false;
        }
    }

    pushParameterChange (index, previous);
    return true;
}

void UndoHistory::mergeIntoLast (int index, float previousNormalised)
{
    if (! canUndo())
        return;

    auto& newest = newestUndo();

    // The first change of a different parameter turns a single step into a multi-parameter one.
    // The old index and value must go into the map before the fields are reset: a step for
    // parameter 3 from 0.2, joined by parameter 5 from 0.6, ends as 3 to 0.2 and 5 to 0.6. If the
    // index is the same, the step stays single and only its stamp changes.
    if (newest.kind == HistoryEntryKind::parameterChange && newest.parameterIndex != index)
    {
        newest.kind = HistoryEntryKind::multiParameterChange;
        newest.previousNormalisedByIndex[newest.parameterIndex] = newest.previousNormalised;
        newest.parameterIndex = 0;
        newest.previousNormalised = 0.0f;
    }

    // The first value recorded for a parameter is the one an undo must return to.
    if (newest.kind == HistoryEntryKind::multiParameterChange)
        newest.previousNormalisedByIndex.emplace (index, previousNormalised);

    newest.stamp = now();
}

void UndoHistory::touchLast()
{
    if (canUndo())
        newestUndo().stamp = now();
}

// Meant to run straight after a push, when position equals top: position is set to the freed slot
// whatever it was before. Redo steps which that push discarded do not come back.
void UndoHistory::popLast()
{
    auto i = loadIndices();

    if (i.top == i.bottom)
        return;

    const int slot = wrap (i.top - 1);
    i.position = slot;
    i.top = slot;
    storeIndices (i);
    entries[(size_t) slot].clear (now());
}

// Marks the undo steps to drop in two passes, then moves the rest to the front of a new ring; redo
// steps are not carried over. Example for deleting slot 2: the steps are a change made in slot 1,
// a selection that recorded 1 as the previous slot, and a change made in slot 2. The last is
// dropped as belonging to slot 2, the selection goes at the end because it leads from the fallback
// slot, the first stays, and 1 is returned.
int UndoHistory::removePreset (int presetIndex)
{
    const auto indicesBefore = loadIndices();
    const int oldest = indicesBefore.bottom;
    const int end = indicesBefore.position;
    const int liveCount = wrap (end - oldest);
    const auto slotOf = [oldest] (int age) { return (size_t) wrap (oldest + age); };

    std::vector<bool> dropped ((size_t) liveCount, false);

    // Newest first, `current` is the slot that was current when each entry was made: a
    // preset selection tells which slot was current before it.
    int current = presetIndex;
    int fallback = -1;

    for (int i = liveCount - 1; i >= 0; --i)
    {
        const auto& entry = entries[slotOf (i)];

        switch (entry.kind)
        {
            case HistoryEntryKind::presetChange:
                current = entry.presetIndex;

                // Going backwards, the first different slot found is the one used most recently
                // before the deleted one, so later finds must not replace it.
                if (fallback == -1 && current != presetIndex)
                    fallback = current;

                // Undoing this selection would return to the deleted slot.
                dropped[(size_t) i] = current == presetIndex;
                break;

            case HistoryEntryKind::parameterChange:
            case HistoryEntryKind::presetValues:
            case HistoryEntryKind::presetRename:
            case HistoryEntryKind::multiParameterChange:
                dropped[(size_t) i] = current == presetIndex;
                break;

            case HistoryEntryKind::none:
                dropped[(size_t) i] = true;
                break;

            // A/B steps are kept whichever slot was current.
            case HistoryEntryKind::abSelection:
            case HistoryEntryKind::copyAtoB:
            case HistoryEntryKind::copyBtoA:
                break;
        }
    }

    // A selection of the slot that was already current would now change nothing.
    int selected = presetIndex;

    // Selections that recorded 1, 2, 1 before slot 2 is deleted show the need: the middle one is
    // already dropped, so the oldest 1 repeats the newest 1 and goes too.
    for (int i = liveCount - 1; i >= 0; --i)
    {
        const auto& entry = entries[slotOf (i)];

        if (dropped[(size_t) i] || entry.kind != HistoryEntryKind::presetChange)
            continue;

        if (entry.presetIndex == selected)
            dropped[(size_t) i] = true;
        else
            selected = entry.presetIndex;
    }

    std::vector<HistoryEntry> kept ((size_t) capacity);
    int count = 0;

    for (int i = 0; i < liveCount; ++i)
        if (! dropped[(size_t) i])
            kept[(size_t) count++] = std::move (entries[slotOf (i)]);

    // The selection that leads from the fallback slot to the deleted one goes as well.
    if (count > 0)
    {
        const auto& last = kept[(size_t) count - 1];

        if (last.kind == HistoryEntryKind::presetChange && last.presetIndex == fallback)
            kept[(size_t) --count].clear (now());
    }

    entries = std::move (kept);
    // Position and top are both `count`, so nothing is left to redo. At most 255 steps were live,
    // so the count fits its byte.
    storeIndices ({ 0, count, count });

    return fallback != -1 ? fallback : 0;
}

//==============================================================================
const HistoryEntry* UndoHistory::getNextUndo() const noexcept
{
    // The pointer leads into the ring itself, so its content is replaced once stepBack writes the
    // inverse there; finish reading the entry first.
    const auto i = loadIndices();
    return i.undoCount() != 0 ? &entries[(size_t) wrap (i.position - 1)] : nullptr;
}

const HistoryEntry* UndoHistory::getNextRedo() const noexcept
{
    const auto i = loadIndices();
    return i.redoCount() != 0 ? &entries[(size_t) i.position] : nullptr;
}

const HistoryEntry* UndoHistory::getNewest() const noexcept
{
    const auto i = loadIndices();
    return i.top != i.bottom ? &entries[(size_t) wrap (i.top - 1)] : nullptr;
}

// Position moves down before the write, while stepForward writes before it moves up, so both use
// the slot of the step just applied. From position 5 an undo writes slot 4 and leaves position at
// 4; a redo writes slot 4 again and returns to 5. Bottom and top stay put.
void UndoHistory::stepBack (HistoryEntry inverse)
{
    auto i = loadIndices();

    if (i.undoCount() == 0)
        return;

    i.position = wrap (i.position - 1);
    entries[(size_t) i.position] = std::move (inverse);
    storeIndices (i);
}

void UndoHistory::stepForward (HistoryEntry inverse)
{
    auto i = loadIndices();

    if (i.redoCount() == 0)
        return;

    entries[(size_t) i.position] = std::move (inverse);
    i.position = wrap (i.position + 1);
    storeIndices (i);
}
