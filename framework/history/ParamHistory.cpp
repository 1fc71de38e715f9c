/*
 * Keeps the undo and redo steps in a fixed ring and moves positions through it instead of shifting
 * entries. New steps enter through pushNew, whose cleared slot the record methods fill in; the two
 * note methods first try to fold a change into the newest step. To undo, a caller reads
 * getUndoStep, applies it and hands the overwritten state to completeUndo, which puts it in the
 * same slot; redo mirrors this. dropPresetChanges instead filters the steps and builds a fresh
 * ring from those it keeps.
 */
#include "framework/history/ParamHistory.h"

namespace
{
// Lets the step getters return a reference even when there is no step. Its kind is empty, so
// applying it would match no case.
const HistoryEntry& emptyEntry()
{
    static const HistoryEntry entry;
    return entry;
}
} // namespace

ParamHistory::ParamHistory (int numParametersToUse, Clock clockToUse)
    : entries ((size_t) capacity)
    , numParameters (numParametersToUse)
{
    // The clock goes in before the loop, because now() reads it to stamp the slots.
    setClock (std::move (clockToUse));

    for (auto& e : entries)
        e.clear (now());
}

void ParamHistory::setClock (Clock newClock)
{
    clock = std::move (newClock);
}

juce::uint32 ParamHistory::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounter();
}

HistoryEntry ParamHistory::makeEntry (int kind) const
{
    HistoryEntry e;
    e.clear (now());
    e.kind = kind;
    return e;
}

//==============================================================================
HistoryEntry& ParamHistory::pushNew (int kind)
{
    // Cutting end back to current gives up the redo steps: with current 5 and end 8, the new step
    // lands in slot 5 and both become 6.
    end = current;
    auto& e = entries[(size_t) end];
    // The slot may still hold an older step, and the record methods set just the fields of their
    // own kind.
    e.clear (now());
    e.kind = kind;
    // Equal current and oldest mean that nothing can be undone, so a full ring has to give up a
    // slot: with oldest 0, filling slot 255 wraps current to 0 and moves oldest to 1, which leaves
    // 255 steps.
    end = wrap (end + 1);
    current = end;

    // A full ring drops its oldest step.
    if (current == oldest)
        oldest = wrap (oldest + 1);

    return e;
}

void ParamHistory::push (const HistoryEntry& entry)
{
    const auto stamp = entry.stamp;
    auto& e = pushNew (entry.kind);
    e = entry;
    e.stamp = stamp;
}

void ParamHistory::recordValueChange (int index, float oldNormalised)
{
    auto& e = pushNew (HistoryEntry::valueChange);
    e.index = index;
    e.value = oldNormalised;
}

void ParamHistory::recordPresetChange (int previousSlot)
{
    pushNew (HistoryEntry::presetChange).presetIndex = previousSlot;
}

void ParamHistory::recordPresetRestore (const juce::String& name,
                                        const std::vector<double>& values,
                                        const std::map<juce::String, juce::String>& properties)
{
    auto& e = pushNew (HistoryEntry::presetRestore);
    e.name = name;
    e.values = values;
    e.propertyMap = properties;
}

void ParamHistory::recordABSwitch (int activeSlot)
{
    pushNew (HistoryEntry::abSwitch).abSlot = (juce::uint8) (activeSlot != 0 ? 1 : 0);
}

void ParamHistory::recordCopyAToB (const std::vector<double>& valuesOfB,
                                   const std::map<juce::String, juce::String>& propertiesOfB,
                                   bool linked)
{
    recordCopy (HistoryEntry::copyAToB, valuesOfB, propertiesOfB, linked);
}

void ParamHistory::recordCopyBToA (const std::vector<double>& valuesOfA,
                                   const std::map<juce::String, juce::String>& propertiesOfA,
                                   bool linked)
{
    recordCopy (HistoryEntry::copyBToA, valuesOfA, propertiesOfA, linked);
}

void ParamHistory::recordCopy (int kind,
                               const std::vector<double>& targetValues,
                               const std::map<juce::String, juce::String>& targetProperties,
                               bool linked)
{
    auto& e = pushNew (kind);
    e.linked = linked;

    // Linked snapshots are equal: undoing only relinks them.
    if (! linked)
    {
        e.values = targetValues;
        e.propertyMap = targetProperties;
    }
}

void ParamHistory::recordRename (const juce::String& oldName)
{
    pushNew (HistoryEntry::presetRename).name = oldName;
}

void ParamHistory::recordPropertyChange (const std::map<juce::String, juce::String>& oldValues)
{
    pushNew (HistoryEntry::propertyChange).propertyMap = oldValues;
}

void ParamHistory::dropNewest()
{
    if (end != oldest)
    {
        end = wrap (end - 1);
        current = end;
    }
}

//==============================================================================
bool ParamHistory::noteValueChange (int index, float oldNormalised)
{
    const auto t = now();

    if (canUndo())
    {
        auto& n = newest();
        // Unsigned subtraction stays right when the counter wraps: a stamp of 0xFFFFFFF0 and a
        // time of 0x10 give 32 ms.
        const juce::uint32 age = t - n.stamp;

        if ((n.kind == HistoryEntry::valueChange || n.kind == HistoryEntry::multiValue)
            && age < mergeWindowMs)
        {
            // A second parameter turns the single step into a map step: a change of 3 followed 20
            // ms later by one of 5 leaves both old values in valueMap.
            if (n.kind == HistoryEntry::valueChange && n.index != index)
            {
                n.kind = HistoryEntry::multiValue;
                n.valueMap[n.index] = n.value;
                n.index = 0;
                n.value = 0.0f;
            }

            // emplace leaves an index that is already in the map alone, so undo returns to the
            // value before the run's first change.
            if (n.kind == HistoryEntry::multiValue)
                n.valueMap.emplace (index, oldNormalised);

            // Restamping makes the window slide: changes 40 ms apart stay one step however long
            // the run lasts.
            n.stamp = t;
            return false;
        }

        if (n.concernsParameter (index) && age < restampWindowMs)
        {
            n.stamp = t;
            return false;
        }
    }

    recordValueChange (index, oldNormalised);
    return true;
}

bool ParamHistory::notePropertyChange (const std::map<juce::String, juce::String>& oldValues)
{
    const auto t = now();

    if (canUndo())
    {
        auto& n = newest();

        // Just the newest step is tried, so a value step in between makes the next property change
        // start a step of its own.
        if (n.kind == HistoryEntry::propertyChange && (juce::uint32) (t - n.stamp) < mergeWindowMs)
        {
            // The step already holds what a key had before its first change: keep that.
            for (const auto& [key, value] : oldValues)
                n.propertyMap.emplace (key, value);

            n.stamp = t;
            return false;
        }
    }

    recordPropertyChange (oldValues);
    return true;
}

//==============================================================================
const HistoryEntry& ParamHistory::getUndoStep() const
{
    return canUndo() ? entries[(size_t) wrap (current - 1)] : emptyEntry();
}

const HistoryEntry& ParamHistory::getRedoStep() const
{
    return canRedo() ? entries[(size_t) current] : emptyEntry();
}

void ParamHistory::completeUndo (const HistoryEntry& inverse)
{
    if (! canUndo())
        return;

    // With current 5, the applied step sits in slot 4; current becomes 4 and the inverse replaces
    // it there, exactly where getRedoStep looks next.
    current = wrap (current - 1);
    entries[(size_t) current] = inverse;
}

void ParamHistory::completeRedo (const HistoryEntry& inverse)
{
    if (! canRedo())
        return;

    // The order is the reverse of completeUndo: the redo step sits at current itself, so the slot
    // is written before moving on.
    entries[(size_t) current] = inverse;
    current = wrap (current + 1);
}

//==============================================================================
int ParamHistory::dropPresetChanges (int deletedSlot)
{
    end = current;

    const int count = getNumUndoSteps();
    auto at = [this] (int stepsBack) -> HistoryEntry&
    {
        return entries[(size_t) wrap (current - 1 - stepsBack)];
    };

    // c is the slot that was current when the examined step was made. Walking from newest to
    // oldest, a preset change sets it to the slot that was left. It starts at deletedSlot, so the
    // walk assumes that this slot is still the current one.
    int c = deletedSlot;
    int fallback = -1;

    for (int i = 0; i < count; ++i)
    {
        auto& e = at (i);

        if (e.kind == HistoryEntry::presetChange)
        {
            c = e.presetIndex;

            if (fallback == -1 && c != deletedSlot)
                fallback = c;

            if (c == deletedSlot)
                e.kind = HistoryEntry::empty;
        }
        else if ((e.kind == HistoryEntry::valueChange || e.kind == HistoryEntry::presetRestore
                  || e.kind == HistoryEntry::presetRename || e.kind == HistoryEntry::multiValue)
                 && c == deletedSlot)
        {
            e.kind = HistoryEntry::empty;
        }
    }

    // Changes that would now lead from a slot to itself.
    int p = deletedSlot;

    for (int i = 0; i < count; ++i)
    {
        auto& e = at (i);

        if (e.kind != HistoryEntry::presetChange)
            continue;

        // With 7 deleted, the path 2, 7, 2, 7 is stored as 2, 7, 2. The 7 is already emptied; the
        // newest 2 stays and sets p, and the older 2 equals p and goes.
        if (e.presetIndex == p)
            e.kind = HistoryEntry::empty;
        else
            p = e.presetIndex;
    }

    std::vector<HistoryEntry> kept;

    for (int i = count; --i >= 0;)
        if (at (i).kind != HistoryEntry::empty)
            kept.push_back (at (i));

    // Once the fallback slot is current, a newest step leading there would undo to the same slot.
    // In the example above the remaining 2 goes too.
    if (! kept.empty() && kept.back().kind == HistoryEntry::presetChange
        && kept.back().presetIndex == fallback)
        kept.pop_back();

    std::vector<HistoryEntry> fresh ((size_t) capacity);
    const auto t = now();

    for (auto& e : fresh)
        e.clear (t);

    std::copy (kept.begin(), kept.end(), fresh.begin());
    entries = std::move (fresh);
    oldest = 0;
    // At most 255 steps can be kept, so current cannot wrap onto oldest and make a filled ring
    // look empty.
    current = end = (int) kept.size();

    return fallback >= 0 ? fallback : 0;
}
