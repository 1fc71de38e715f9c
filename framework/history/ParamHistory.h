#pragma once

#include "framework/history/HistoryEntry.h"

#include <functional>

/** The undo ring of a ParamController: 256 steps, of which at most 255 can be undone.

    Positions wrap: current - 1 is the next undo step, current the next redo step, oldest
    the oldest undo step and end one past the newest step that redo can reach. Recording
    a step discards every redo step. The ring has no lock: its owner's lock guards it.
*/
class ParamHistory
{
public:
    static constexpr int capacity = 256;

    /** Milliseconds since an arbitrary start; wraps like juce::Time::getMillisecondCounter. */
    using Clock = std::function<juce::uint32()>;

    /** A merge joins a change to the newest step when they lie closer than this. */
    static constexpr juce::uint32 mergeWindowMs = 50;

    /** A change of the parameter of the newest step only restamps it within this window. */
    static constexpr juce::uint32 restampWindowMs = 1000;

    explicit ParamHistory (int numParametersToUse, Clock clockToUse = {});

    /** Replaces the clock; an empty one means juce::Time::getMillisecondCounter. */
    void setClock (Clock newClock);
    juce::uint32 now() const;

    /** Whether commands record steps; the controller's commands ask before recording. */
    bool isEnabled() const noexcept { return enabled; }

    int getNumParameters() const { return numParameters; }

    //==============================================================================
    void recordValueChange (int index, float oldNormalised);
    void recordPresetChange (int previousSlot);
    void recordPresetRestore (const juce::String& name,
                              const std::vector<double>& values,
                              const std::map<juce::String, juce::String>& properties);
    void recordABSwitch (int activeSlot);
    void recordCopyAToB (const std::vector<double>& valuesOfB,
                         const std::map<juce::String, juce::String>& propertiesOfB,
                         bool linked);
    void recordCopyBToA (const std::vector<double>& valuesOfA,
                         const std::map<juce::String, juce::String>& propertiesOfA,
                         bool linked);
    void recordRename (const juce::String& oldName);
    void recordPropertyChange (const std::map<juce::String, juce::String>& oldValues);

    /** Pushes a step made elsewhere (its stamp is kept). */
    void push (const HistoryEntry& entry);

    /** Removes the newest step, if there is one. */
    void dropNewest();

    /** Removes the steps made while the deleted user slot was current and the preset changes
        away from it, discards the redo steps and compacts the ring. Returns the slot to fall
        back to: the one that was current before the deleted slot was last entered, or 0.
    */
    int dropPresetChanges (int deletedSlot);

    //==============================================================================
    /** An editor change of one parameter from oldNormalised. Joins the newest step when
        it is a value step younger than 50 ms, only restamps the newest step when it is
        about this parameter and younger than 1000 ms, and otherwise records a kind 1 step.
        Returns true when a new step was recorded.
    */
    bool noteValueChange (int index, float oldNormalised);

    /** String properties changed with history: joins a kind 9 step younger than 50 ms
        (keeping the value each key had before the first change), else records one.
        Returns true when a new step was recorded.
    */
    bool notePropertyChange (const std::map<juce::String, juce::String>& oldValues);

    //==============================================================================
    bool canUndo() const { return current != oldest; }
    bool canRedo() const { return end != current; }
    int getNumUndoSteps() const { return wrap (current - oldest); }
    int getNumRedoSteps() const { return wrap (end - current); }

    /** The step undo would apply (at current - 1) and the one redo would apply (at current);
        an empty entry when there is none.
    */
    const HistoryEntry& getUndoStep() const;
    const HistoryEntry& getRedoStep() const;

    /** After the undo step was applied: steps back and stores the state it replaced. */
    void completeUndo (const HistoryEntry& inverse);

    /** After the redo step was applied: stores the state it replaced and steps forward. */
    void completeRedo (const HistoryEntry& inverse);

    /** A cleared entry stamped now, for building a step or an inverse. */
    HistoryEntry makeEntry (int kind) const;

private:
    static int wrap (int position) { return ((position % capacity) + capacity) % capacity; }
    HistoryEntry& pushNew (int kind);
    void recordCopy (int kind,
                     const std::vector<double>& targetValues,
                     const std::map<juce::String, juce::String>& targetProperties,
                     bool linked);
    HistoryEntry& newest() { return entries[(size_t) wrap (current - 1)]; }

    std::vector<HistoryEntry> entries;
    int numParameters = 0;
    int end = 0, current = 0, oldest = 0;
    Clock clock;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE (ParamHistory)
};
