#pragma once

#include "params/state/HistoryEntry.h"

#include <atomic>
#include <cstdint>
#include <functional>

// The undo and redo steps of one instance's parameter state: a ring of 256 entries allocated
// once. Undo steps run from `bottom` up to `position` - 1, redo steps from `position` up to
// `top` - 1; `top` == `bottom` means empty, so the ring holds at most 255 steps and recording
// into a full ring drops the oldest. Undoing or redoing a step swaps it with the state it
// overwrites, so one ring serves both directions.
//
// Everything is called with the state controller's lock held, except the counts, which the
// editor and the audio thread read without it: the three indices share one atomic word, so a
// read sees a state the ring really had (never one index of one state and one of another), and
// a stale read only delays a button update by one frame.
class UndoHistory
{
public:
    // The millisecond counter entries are stamped with; it wraps at 2^32.
    using Clock = std::function<uint32_t()>;

    static constexpr int capacity = 256;

    // A change of the same parameter, or of any parameter within this time of the newest
    // step, merges into it; a change of a parameter the newest step already holds, within
    // the longer time, only re-stamps it. So a control moved on without a pause of a second
    // stays one step, and quick moves of several controls form one multi-parameter step.
    static constexpr uint32_t mergeMilliseconds = 50;
    static constexpr uint32_t restampMilliseconds = 1000;

    // parameterCount is the length of the value lists the pushes record.
    explicit UndoHistory (int parameterCount, Clock clock = {});

    int getParameterCount() const noexcept { return parameterCount; }
    uint32_t now() const { return clock(); }

    //==============================================================================
    // Recording. Each push drops the redo steps and stamps the new entry now.

    void push (HistoryEntry entry);
    void pushParameterChange (int index, float previousNormalised);
    void pushPresetChange (int previousPreset);
    void pushPresetValues (const juce::String& name, const std::vector<double>& values, const ExtraValues& extraValues);
    void pushAbSelection (bool bWasSelected);
    void pushCopyAtoB (const std::vector<double>& valuesOfB, const ExtraValues& extraValuesOfB, bool abInitial);
    void pushCopyBtoA (const std::vector<double>& valuesOfA, const ExtraValues& extraValuesOfA, bool abInitial);
    void pushPresetRename (const juce::String& previousName);
    void pushMultiParameterChange (const std::map<int32_t, float>& previousNormalisedByIndex);

    // Records that a parameter is about to leave the normalised value `previous`: merged into
    // the newest undo step, only re-stamping it, or a new step (see mergeMilliseconds). True
    // when a new step was pushed.
    bool recordParameterChange (int index, float previous);

    // Folds a parameter change into the newest undo step (which must be a parameter or
    // multi-parameter change) and re-stamps it; redo steps stay.
    void mergeIntoLast (int index, float previousNormalised);

    // Re-stamps the newest undo step.
    void touchLast();

    // Takes back the newest entry (the one an operation has just recorded).
    void popLast();

    // Drops the steps that belong to the preset slot being deleted (the current one): the
    // changes made while it was current and the selections that led to it. Returns the slot
    // to select instead: the one current before it, or 0 when there is none.
    int removePreset (int presetIndex);

    //==============================================================================
    // Reading

    bool canUndo() const noexcept { return getUndoCount() != 0; }
    bool canRedo() const noexcept { return getRedoCount() != 0; }
    int getUndoCount() const noexcept { return loadIndices().undoCount(); }
    int getRedoCount() const noexcept { return loadIndices().redoCount(); }

    // Undo and redo steps together, taken from one state of the ring: the sum of the two counts
    // read one after the other may mix two states while another thread records or steps.
    int getStepCount() const noexcept
    {
        const auto i = loadIndices();
        return i.undoCount() + i.redoCount();
    }

    // The entry the next undo (redo) applies, or nullptr when there is none.
    const HistoryEntry* getNextUndo() const noexcept;
    const HistoryEntry* getNextRedo() const noexcept;

    // The newest entry, undo or redo step; nullptr when the ring is empty.
    const HistoryEntry* getNewest() const noexcept;

    // After the next undo step was applied: it is replaced by its inverse, which becomes
    // the next redo step.
    void stepBack (HistoryEntry inverse);

    // After the next redo step was applied: it is replaced by its inverse, which becomes
    // the next undo step.
    void stepForward (HistoryEntry inverse);

private:
    static int wrap (int index) noexcept { return (index % capacity + capacity) % capacity; }

    // The ring's three indices, each below capacity.
    struct Indices
    {
        int bottom = 0, position = 0, top = 0;

        int undoCount() const noexcept { return wrap (position - bottom); }
        int redoCount() const noexcept { return wrap (top - position); }
    };

    // One byte per index in one word.
    Indices loadIndices() const noexcept
    {
        const uint32_t word = indices.load();
        return { (int) (word & 0xffu), (int) ((word >> 8) & 0xffu), (int) ((word >> 16) & 0xffu) };
    }

    void storeIndices (Indices i) noexcept
    {
        indices.store ((uint32_t) i.bottom | ((uint32_t) i.position << 8) | ((uint32_t) i.top << 16));
    }

    HistoryEntry makeEntry (HistoryEntryKind kind) const;
    HistoryEntry& newestUndo() noexcept { return entries[(size_t) wrap (loadIndices().position - 1)]; }

    std::vector<HistoryEntry> entries;
    const int parameterCount;
    Clock clock;
    std::atomic<uint32_t> indices { 0 };
    static_assert (capacity <= 256, "each index takes one byte of the word");
};
