#include "params/state/UndoHistory.h"

#include "tests/params/StateTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using stateTest::ManualClock;

namespace
{
// The undo steps, oldest first; walks the ring back to its oldest step.
std::vector<HistoryEntry> takeUndoSteps (UndoHistory& history)
{
    std::vector<HistoryEntry> steps;

    while (const auto* step = history.getNextUndo())
    {
        steps.insert (steps.begin(), *step);
        history.stepBack (*step);
    }

    return steps;
}

std::vector<HistoryEntryKind> kindsOf (const std::vector<HistoryEntry>& steps)
{
    std::vector<HistoryEntryKind> kinds;

    for (const auto& step : steps)
        kinds.push_back (step.kind);

    return kinds;
}
} // namespace

TEST (UndoHistory, AFullRingKeeps255StepsAndDropsTheOldest)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());

    for (int i = 0; i < 600; ++i)
    {
        history.pushPresetChange (i);
        ASSERT_EQ (history.getUndoCount(), std::min (i + 1, 255));
    }

    const auto steps = takeUndoSteps (history);
    ASSERT_EQ (steps.size(), 255u);
    EXPECT_EQ (steps.front().presetIndex, 345);
    EXPECT_EQ (steps.back().presetIndex, 599);
    EXPECT_EQ (history.getRedoCount(), 255);
}

TEST (UndoHistory, StepsBackAndForthAndRecordingDropsTheRedoSteps)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    for (int i = 0; i < 3; ++i)
        history.pushPresetChange (i);

    // Undo twice, putting each step's inverse in its place.
    for (int inverse : { 12, 11 })
    {
        HistoryEntry entry;
        entry.kind = HistoryEntryKind::presetChange;
        entry.presetIndex = inverse;
        history.stepBack (entry);
    }

    EXPECT_EQ (history.getUndoCount(), 1);
    EXPECT_EQ (history.getRedoCount(), 2);
    EXPECT_EQ (history.getNextUndo()->presetIndex, 0);
    EXPECT_EQ (history.getNextRedo()->presetIndex, 11);
    EXPECT_EQ (history.getNewest()->presetIndex, 12);

    HistoryEntry redone;
    redone.kind = HistoryEntryKind::presetChange;
    redone.presetIndex = 1;
    history.stepForward (redone);
    EXPECT_EQ (history.getUndoCount(), 2);
    EXPECT_EQ (history.getNextUndo()->presetIndex, 1);
    EXPECT_EQ (history.getNextRedo()->presetIndex, 12);

    history.pushAbSelection (true);
    EXPECT_EQ (history.getUndoCount(), 3);
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getNewest()->kind, HistoryEntryKind::abSelection);

    history.popLast();
    EXPECT_EQ (history.getUndoCount(), 2);
    EXPECT_EQ (history.getNewest()->presetIndex, 1);
}

TEST (UndoHistory, ParameterChangesMergeByTime)
{
    ManualClock clock;
    UndoHistory history (8, clock.function());

    // Two parameters 10 ms apart: one multi-parameter step with both first values.
    EXPECT_TRUE (history.recordParameterChange (3, 0.25f));
    clock.advance (10);
    EXPECT_FALSE (history.recordParameterChange (1, 0.5f));
    clock.advance (10);
    EXPECT_FALSE (history.recordParameterChange (3, 0.75f)) << "merged; the first value of 3 stays";

    ASSERT_EQ (history.getUndoCount(), 1);
    const auto* step = history.getNextUndo();
    EXPECT_EQ (step->kind, HistoryEntryKind::multiParameterChange);
    EXPECT_EQ (step->previousNormalisedByIndex, (std::map<int32_t, float> { { 1, 0.5f }, { 3, 0.25f } }));
    EXPECT_EQ (step->stamp, clock.now->load());

    // Another parameter 60 ms later: a new step.
    clock.advance (60);
    EXPECT_TRUE (history.recordParameterChange (5, 0.1f));
    EXPECT_EQ (history.getUndoCount(), 2);
    EXPECT_EQ (history.getNextUndo()->kind, HistoryEntryKind::parameterChange);

    // The same parameter every 500 ms for ten seconds: the step is only re-stamped.
    for (int i = 0; i < 20; ++i)
    {
        clock.advance (500);
        EXPECT_FALSE (history.recordParameterChange (5, 0.2f + 0.01f * (float) i));
    }

    EXPECT_EQ (history.getUndoCount(), 2);
    EXPECT_EQ (history.getNextUndo()->previousNormalised, 0.1f);

    // A parameter that only an older step holds: a new step.
    clock.advance (999);
    EXPECT_TRUE (history.recordParameterChange (3, 0.4f));

    // After a pause of a full second the same parameter starts a new step.
    clock.advance (1000);
    EXPECT_TRUE (history.recordParameterChange (3, 0.45f));
    EXPECT_EQ (history.getUndoCount(), 4);

    // A multi-parameter step is re-stamped by the parameters it holds, within a second.
    clock.advance (10);
    history.recordParameterChange (6, 0.9f);
    clock.advance (999);
    EXPECT_FALSE (history.recordParameterChange (6, 0.8f));
    clock.advance (999);
    EXPECT_FALSE (history.recordParameterChange (3, 0.8f));
    clock.advance (999);
    EXPECT_TRUE (history.recordParameterChange (7, 0.8f)) << "a parameter it does not hold";
    EXPECT_EQ (history.getUndoCount(), 5);
}

TEST (UndoHistory, AgesAreMeasuredAcrossTheCountersWrap)
{
    ManualClock clock;
    clock.now->store (0xfffffff0u);
    UndoHistory history (4, clock.function());

    history.recordParameterChange (0, 0.0f);
    clock.advance (0x20); // the counter wraps to 0x10; 32 ms went by
    EXPECT_FALSE (history.recordParameterChange (1, 0.0f));
    EXPECT_EQ (history.getNextUndo()->kind, HistoryEntryKind::multiParameterChange);
    EXPECT_EQ (history.getNextUndo()->stamp, 0x10u);

    clock.advance (0xfffffff0u); // 0x00000000: just under 2^32 ms later, not 16 ms earlier
    EXPECT_TRUE (history.recordParameterChange (1, 0.0f));
    EXPECT_EQ (history.getUndoCount(), 2);
}

TEST (UndoHistory, MergingAndReStampingKeepTheRedoSteps)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    history.recordParameterChange (0, 0.1f);
    clock.advance (100);
    history.recordParameterChange (1, 0.2f);
    history.stepBack (*history.getNextUndo());
    ASSERT_TRUE (history.canRedo());

    clock.advance (10);
    EXPECT_FALSE (history.recordParameterChange (0, 0.3f)) << "the same parameter within a second";
    EXPECT_EQ (history.getNextUndo()->stamp, clock.now->load());
    EXPECT_TRUE (history.canRedo());

    clock.advance (10);
    EXPECT_FALSE (history.recordParameterChange (2, 0.4f)) << "another parameter within 49 ms";
    EXPECT_EQ (history.getNextUndo()->kind, HistoryEntryKind::multiParameterChange);
    EXPECT_EQ (history.getRedoCount(), 1);
}

TEST (UndoHistory, RemovingAPresetDropsItsStepsAndTheSelectionThatLedToIt)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    // Slot 0 current: a change, P = 3 selected, a change, U = 30 selected, then changes, a
    // rename and an applied snapshot while U is current.
    history.pushParameterChange (0, 0.1f);
    history.pushPresetChange (0);
    history.pushParameterChange (1, 0.2f);
    history.pushPresetChange (3);
    history.pushParameterChange (2, 0.3f);
    history.recordParameterChange (3, 0.4f);
    history.pushPresetRename ("USER006");
    history.pushPresetValues ("Mine", { 1.0, 2.0 }, {});
    history.pushAbSelection (false);
    history.stepBack (*history.getNextUndo());
    ASSERT_TRUE (history.canRedo());

    EXPECT_EQ (history.removePreset (30), 3);
    EXPECT_FALSE (history.canRedo());

    const auto steps = takeUndoSteps (history);
    const std::vector<HistoryEntryKind> expected { HistoryEntryKind::parameterChange, HistoryEntryKind::presetChange,
                                                   HistoryEntryKind::parameterChange };
    ASSERT_EQ (kindsOf (steps), expected);
    EXPECT_EQ (steps[0].parameterIndex, 0);
    EXPECT_EQ (steps[1].presetIndex, 0);
    EXPECT_EQ (steps[2].parameterIndex, 1);
}

TEST (UndoHistory, RemovingAPresetKeepsTheABStepsWhoeverWasCurrent)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    history.pushPresetChange (3);
    history.pushAbSelection (false);
    history.pushParameterChange (2, 0.3f);
    history.pushCopyAtoB ({}, {}, true);

    EXPECT_EQ (history.removePreset (30), 3);

    // The selection of U stays: the A/B steps after it still need the state it led to.
    const std::vector<HistoryEntryKind> expected { HistoryEntryKind::presetChange, HistoryEntryKind::abSelection,
                                                   HistoryEntryKind::copyAtoB };
    EXPECT_EQ (kindsOf (takeUndoSteps (history)), expected);
}

TEST (UndoHistory, RemovingAPresetWithoutASelectionBeforeItFallsBackToTheDefault)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    history.pushParameterChange (0, 0.1f);
    history.pushPresetRename ("USER001");

    EXPECT_EQ (history.removePreset (25), 0);
    EXPECT_FALSE (history.canUndo());
}

TEST (UndoHistory, RemovingAPresetDropsSelectionsThatNoLongerChangeAnything)
{
    ManualClock clock;
    UndoHistory history (4, clock.function());

    // 2 -> 30 -> 2 -> 30, then 30 is deleted: every hop through it goes.
    history.pushPresetChange (2);
    history.pushPresetChange (30);
    history.pushPresetChange (2);

    EXPECT_EQ (history.removePreset (30), 2);
    EXPECT_FALSE (history.canUndo());
}

// The editor reads the counts without the controller's lock while recording and stepping go on:
// every read must see a state the ring really had. A full ring that keeps recording always
// holds 255 undo steps and no redo step; one that steps back and forth always holds 255 steps.
TEST (UndoHistory, CountsReadWhileAnotherThreadRecordsOrStepsComeFromOneState)
{
    UndoHistory history (4, [] { return 0u; });

    for (int i = 0; i < 255; ++i)
        history.pushPresetChange (i);

    std::atomic<bool> done { false };
    std::atomic<int> mixedReads { 0 };

    std::thread reader ([&] {
        while (! done.load())
        {
            if (history.canRedo() || history.getUndoCount() != 255 || history.getStepCount() != 255)
                ++mixedReads;
        }
    });

    for (int i = 0; i < 100000; ++i)
        history.pushPresetChange (i);

    done = true;
    reader.join();
    EXPECT_EQ (mixedReads.load(), 0);

    done = false;

    std::thread stepReader ([&] {
        while (! done.load())
        {
            if (history.getStepCount() != 255 || ! (history.canUndo() || history.canRedo()))
                ++mixedReads;
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        takeUndoSteps (history);

        while (const auto* step = history.getNextRedo())
            history.stepForward (*step);
    }

    done = true;
    stepReader.join();
    EXPECT_EQ (mixedReads.load(), 0);
}
