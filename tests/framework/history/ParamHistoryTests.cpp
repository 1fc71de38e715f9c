/*
 * Checks how ParamHistory merges, stores and discards undo steps. The note functions merge by
 * time, so their tests move a ManualClock by hand, while recordValueChange adds a step directly.
 * Tables of cases hold the merge limits and the clean-up after a preset slot is deleted.
 */
#include "framework/history/ParamHistory.h"

#include <gtest/gtest.h>

namespace
{
// The function from get points back at this object, so the ManualClock must be declared before the
// history that uses it and must stay in place.
struct ManualClock
{
    juce::uint32 ms = 100000;
    ParamHistory::Clock get()
    {
        return [this]
        { return ms; };
    }
};

struct Edit
{
    // Gap since the previous edit, not since the start.
    juce::uint32 afterMs;
    int index;
    float oldValue;
};

struct MergeCase
{
    const char* what;
    std::vector<Edit> edits;
    int expectedSteps;
    int expectedNewestKind;
};
} // namespace

// Different parameters merge when less than 50 ms apart, the same one when less than 1000 ms
// apart. Each merge restamps the step, so the gap counts from the last edit: edits at 0, 800, 1600
// and 2400 ms stay one step, and so does a burst at 0, 40 and 80 ms.
TEST (ParamHistory, EditorChangesMergeOrRestampByTime)
{
    const std::vector<MergeCase> cases {
        { "two parameters 30 ms apart", { { 0, 1, 0.1f }, { 30, 2, 0.2f } }, 1, HistoryEntry::multiValue },
        { "two parameters 49 ms apart", { { 0, 1, 0.1f }, { 49, 2, 0.2f } }, 1, HistoryEntry::multiValue },
        { "two parameters 50 ms apart", { { 0, 1, 0.1f }, { 50, 2, 0.2f } }, 2, HistoryEntry::valueChange },
        { "two parameters 60 ms apart", { { 0, 1, 0.1f }, { 60, 2, 0.2f } }, 2, HistoryEntry::valueChange },
        { "same parameter every 800 ms",
          { { 0, 1, 0.1f }, { 800, 1, 0.2f }, { 800, 1, 0.3f }, { 800, 1, 0.4f } },
          1,
          HistoryEntry::valueChange },
        { "same parameter after 999 ms", { { 0, 1, 0.1f }, { 999, 1, 0.2f } }, 1, HistoryEntry::valueChange },
        { "same parameter after 1000 ms", { { 0, 1, 0.1f }, { 1000, 1, 0.2f } }, 2, HistoryEntry::valueChange },
        { "merged step restamped by one of its parameters",
          { { 0, 1, 0.1f }, { 20, 2, 0.2f }, { 900, 2, 0.3f }, { 900, 1, 0.4f } },
          1,
          HistoryEntry::multiValue },
        { "another parameter after a merged step", { { 0, 1, 0.1f }, { 20, 2, 0.2f }, { 300, 3, 0.3f } }, 2, HistoryEntry::valueChange },
        { "three parameters in one burst", { { 0, 1, 0.1f }, { 40, 2, 0.2f }, { 40, 3, 0.3f } }, 1, HistoryEntry::multiValue },
    };

    for (const auto& c : cases)
    {
        ManualClock clock;
        ParamHistory history (43, clock.get());

        for (const auto& e : c.edits)
        {
            clock.ms += e.afterMs;
            history.noteValueChange (e.index, e.oldValue);
        }

        EXPECT_EQ (history.getNumUndoSteps(), c.expectedSteps) << c.what;
        EXPECT_EQ (history.getUndoStep().kind, c.expectedNewestKind) << c.what;
    }
}

// The call returns true only when it opens a step. Parameter 4 comes again after 20 ms with 0.9,
// but the step keeps 0.25, the value from before the burst, and takes only the new time.
TEST (ParamHistory, MergedStepKeepsTheFirstOldValueOfEachParameter)
{
    ManualClock clock;
    ParamHistory history (43, clock.get());

    EXPECT_TRUE (history.noteValueChange (4, 0.25f));
    clock.ms += 10;
    EXPECT_FALSE (history.noteValueChange (7, 0.5f));
    clock.ms += 10;
    EXPECT_FALSE (history.noteValueChange (4, 0.9f));

    const auto& step = history.getUndoStep();
    ASSERT_EQ (step.kind, HistoryEntry::multiValue);
    EXPECT_EQ (step.valueMap, (std::map<int, float> { { 4, 0.25f }, { 7, 0.5f } }));
    EXPECT_EQ (step.index, 0);
    EXPECT_EQ (step.stamp, clock.ms);
}

// The second change joins after 30 ms and adds a key, while markers keeps "a". The third comes 50
// ms after the second, which is just too late to join.
TEST (ParamHistory, PropertyChangesWithin50msJoinOneStepKeepingTheFirstOldValues)
{
    ManualClock clock;
    ParamHistory history (43, clock.get());

    EXPECT_TRUE (history.notePropertyChange ({ { "markers", "a" } }));
    clock.ms += 30;
    EXPECT_FALSE (history.notePropertyChange ({ { "markers", "b" }, { "project_end_time_sec", "" } }));
    clock.ms += 50;
    EXPECT_TRUE (history.notePropertyChange ({ { "markers", "c" } }));

    EXPECT_EQ (history.getNumUndoSteps(), 2);
    // Steps back over the newest step, so that the merged one below it can be read.
    history.completeUndo (history.makeEntry (HistoryEntry::empty));
    EXPECT_EQ (history.getUndoStep().propertyMap,
               (std::map<juce::String, juce::String> { { "markers", "a" }, { "project_end_time_sec", "" } }));
}

TEST (ParamHistory, RingKeeps255UndoStepsAndRecordingDiscardsRedo)
{
    ParamHistory history (43);

    for (int i = 0; i < 300; ++i)
        history.recordValueChange (i % 43, (float) i / 300.0f);

    // Of the 300 steps the newest 255 stay, those for i = 45 to 299.
    EXPECT_EQ (history.getNumUndoSteps(), 255);
    EXPECT_FLOAT_EQ (history.getUndoStep().value, 299.0f / 300.0f);

    for (int i = 0; i < 255; ++i)
    {
        ASSERT_TRUE (history.canUndo());
        history.completeUndo (history.makeEntry (HistoryEntry::valueChange));
    }

    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.getNumRedoSteps(), 255);

    // One redo leaves 1 undo step and 254 redo steps; the rename then makes 2 and clears the redo
    // side.
    history.completeRedo (history.makeEntry (HistoryEntry::valueChange));
    history.recordRename ("x");
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getNumUndoSteps(), 2);

    history.dropNewest();
    EXPECT_EQ (history.getNumUndoSteps(), 1);
    EXPECT_FALSE (history.canRedo());
}

namespace
{
struct DropCase
{
    const char* what;
    std::vector<std::pair<int, int>> steps; // kind, presetIndex (for kind 2)
    int deleted;
    std::vector<std::pair<int, int>> expectedSteps;
    int expectedFallback;
};
} // namespace

// A preset change stores the slot it left, and the next one tells where it led. The first case
// moves from 0 to 3, 9, 2 and back to 9. With 9 deleted, the last two changes go, as do the value
// change, rename and restore made in 9. The A/B switch stays, and the fallback is 2, the slot
// before the last move.
TEST (ParamHistory, DroppingPresetChangesOfADeletedSlot)
{
    using H = HistoryEntry;
    // In the second case 3 to 9 to 3 shrinks to a move from 3 to itself, which goes too. In the
    // third, with no preset change, the steps count as made in the deleted slot: the value change
    // goes and the property change stays.
    const std::vector<DropCase> cases {
        { "steps made in the deleted slot go, with the changes away from it",
          { { H::presetChange, 0 }, { H::valueChange, 0 }, { H::presetChange, 3 }, { H::valueChange, 0 }, { H::abSwitch, 0 }, { H::presetRename, 0 }, { H::presetChange, 9 }, { H::multiValue, 0 }, { H::presetChange, 2 }, { H::presetRestore, 0 } },
          9,
          { { H::presetChange, 0 }, { H::valueChange, 0 }, { H::presetChange, 3 }, { H::abSwitch, 0 }, { H::multiValue, 0 } },
          2 },
        { "changes that now lead from a slot to itself go",
          { { H::presetChange, 0 }, { H::presetChange, 3 }, { H::presetChange, 9 }, { H::presetChange, 3 } },
          9,
          { { H::presetChange, 0 } },
          3 },
        { "no preset change: fall back to the default slot",
          { { H::valueChange, 0 }, { H::propertyChange, 0 } },
          12,
          { { H::propertyChange, 0 } },
          0 },
    };

    for (const auto& c : cases)
    {
        ParamHistory history (43);

        for (auto [kind, slot] : c.steps)
        {
            auto e = history.makeEntry (kind);
            e.presetIndex = slot;
            history.push (e);
        }

        // A redo step is discarded too.
        history.recordPropertyChange ({ { "markers", "x" } });
        // A copy and not a reference, since completeUndo changes the history that a reference
        // would point into.
        const auto undone = history.getUndoStep();
        history.completeUndo (undone);

        EXPECT_EQ (history.dropPresetChanges (c.deleted), c.expectedFallback) << c.what;
        EXPECT_FALSE (history.canRedo()) << c.what;

        std::vector<std::pair<int, int>> left;

        while (history.canUndo())
        {
            const auto& e = history.getUndoStep();
            // Steps come out newest first, so inserting at the front restores the table's order.
            // The entry must be read before dropNewest removes it.
            left.insert (left.begin(), { e.kind, e.kind == H::presetChange ? e.presetIndex : 0 });
            history.dropNewest();
        }

        EXPECT_EQ (left, c.expectedSteps) << c.what;
    }
}
