/*
 * Carries out undo and redo by swapping states: a step is read from the ring, the state it would
 * overwrite is captured as a step of the same kind, the step is applied to the manager, and the
 * captured one takes its slot. The status flags are then worked out from the result. Gestures use
 * the same ring, recording the start value when a drag begins and taking that step back when the
 * drag ends where it started. Locked methods call one another, which works because
 * juce::CriticalSection is re-entrant.
 */
#include "framework/history/UndoRedo.h"

#include "framework/history/ABStates.h"
#include "framework/history/ParamHistory.h"
#include "framework/parameters/ControllerStatus.h"
#include "framework/parameters/ParamManager.h"
#include "framework/presets/PresetBank.h"

namespace
{
// A shorter list leaves the remaining parameters as they are and surplus values are ignored: 10
// values for 12 parameters set 0 to 9.
void setValues (ParamManager& manager, const std::vector<double>& values)
{
    const int count = juce::jmin (manager.getNumParameters(), (int) values.size());

    for (int i = 0; i < count; ++i)
        manager.getParameter (i).setValue (values[(size_t) i], true);
}

// Steps of kind 3 and 7 store no slot, so the name goes to whichever slot is current when the step
// is applied.
void renameCurrent (ParamManager& manager, const juce::String& name)
{
    // ParamManager::renamePreset refuses slot 0 before any preset was loaded.
    manager.renamePreset (manager.getCurrentPreset(), name);
}

// Kinds 5 and 6: the overwritten snapshot goes back into the live values when it is the
// active one, else into the snapshot itself.
void restoreSnapshot (ParamManager& manager, const HistoryEntry& step, int snapshot)
{
    manager.setLinked (step.linked);

    // A linked step was recorded without values or properties; going on would put its empty map in
    // place of the snapshot's properties.
    if (step.linked)
        return;

    // Comparing the two booleans covers both slots: B active with a step about B gives true ==
    // true, A active with a step about A gives false == false.
    if (manager.isBActive() == (snapshot == ABStates::slotB))
    {
        setValues (manager, step.values);
        manager.mergeProperties (step.propertyMap);
        return;
    }

    auto& target = manager.getSnapshot (snapshot);

    for (int i = 0; i < juce::jmin (target.getCount(), (int) step.values.size()); ++i)
        target.setValue (i, step.values[(size_t) i], true);

    target.properties = step.propertyMap;
}
} // namespace

// gestureActive gets its size here, once, and manager is declared before it, so the reference is
// already bound. The later index checks rely on the parameter count staying the same.
UndoRedo::UndoRedo (ParamManager& managerToUse,
                    ParamHistory& historyToUse,
                    juce::CriticalSection& lockToUse,
                    ControllerStatus& statusToUse,
                    const PresetBank& presetsToUse)
    : manager (managerToUse)
    , history (historyToUse)
    , lock (lockToUse)
    , status (statusToUse)
    , presets (presetsToUse)
    , gestureActive ((size_t) manager.getNumParameters(), false)
{
}

bool UndoRedo::undo()
{
    const juce::ScopedLock sl (lock);

    if (! history.isEnabled() || ! history.canUndo())
        return false;

    // Copies the step, since getUndoStep returns a reference into the ring and the slot is about
    // to be reused.
    const auto step = history.getUndoStep();
    // The capture has to come before applying; afterwards it would hold the restored state, and
    // redo would change nothing.
    const auto inverse = captureInverse (step);
    applyHistoryEntry (step);
    history.completeUndo (inverse);
    updateFlagsAfterStep (ControllerStatus::stateUndone);
    return true;
}

// Mirrors undo with the step at current. completeRedo moves forward past the slot, so the captured
// state becomes the next undo step.
bool UndoRedo::redo()
{
    const juce::ScopedLock sl (lock);

    if (! history.isEnabled() || ! history.canRedo())
        return false;

    const auto step = history.getRedoStep();
    const auto inverse = captureInverse (step);
    applyHistoryEntry (step);
    history.completeRedo (inverse);
    updateFlagsAfterStep (ControllerStatus::stateRedone);
    return true;
}

void UndoRedo::updateFlagsAfterStep (juce::uint32 stateFlag)
{
    // Both flags are worked out afresh from the state the step left behind, so this has to run
    // after applying it.
    status.setABEqual (manager.matchesInactiveSnapshot());
    status.setPresetModified (presets.isCurrentPresetModified());
    status.markHistoryChanged();
    status.addStateFlags (stateFlag);
}

juce::String UndoRedo::getUndoDescription() const
{
    // The lock covers the lookup and the text together, because the entry is a reference into the
    // ring that a new recording could overwrite.
    const juce::ScopedLock sl (lock);
    return describe (history.getUndoStep());
}

juce::String UndoRedo::getRedoDescription() const
{
    const juce::ScopedLock sl (lock);
    return describe (history.getRedoStep());
}

juce::String UndoRedo::describe (const HistoryEntry& entry) const
{
    const juce::ScopedLock sl (lock);

    return entry.describe ([&] (int index) -> const Parameter&
                           { return manager.getParameter (index); },
                           [&] (int slot)
                           { return manager.getPresetName (slot); });
}

//==============================================================================
void UndoRedo::beginGesture (int index)
{
    const juce::ScopedLock sl (lock);

    if (! manager.isValidIndex (index))
        return;

    const auto& parameter = manager.getParameter (index);

    if (history.isEnabled() && (parameter.getKindFlags() & Parameter::kindNoUndoHistory) == 0)
    {
        // Records directly instead of through noteValueChange, so the drag gets its own step even
        // when the newest one is a few milliseconds old. Taking the value now keeps the start of
        // the drag.
        history.recordValueChange (index, parameter.getNormalisedValue());
        status.markHistoryChanged();
    }

    // The flag is set even when no step was recorded, as for a parameter with kindNoUndoHistory.
    setGestureActive (index, true);
}

void UndoRedo::collapseLastValueChange (int index)
{
    const juce::ScopedLock sl (lock);

    if (! manager.isValidIndex (index))
        return;

    const auto& parameter = manager.getParameter (index);
    const auto& newest = history.getUndoStep();

    // The step goes when it is about this parameter and its stored start equals the present value.
    // A drag from 0.4 to 0.7 and back to 0.4 leaves no step; one that ends at 0.7 keeps it.
    if (history.isEnabled() && history.canUndo() && newest.kind == HistoryEntry::valueChange
        && newest.index == index && newest.value == parameter.getNormalisedValue()
        && (parameter.getKindFlags() & Parameter::kindNoUndoHistory) == 0)
    {
        history.dropNewest();
        status.setABEqual (manager.matchesInactiveSnapshot());
        status.markHistoryChanged();
    }

    // The gesture ends whether or not the step was dropped.
    setGestureActive (index, false);
}

bool UndoRedo::isGestureActive (int index) const
{
    const juce::ScopedLock sl (lock);
    // The index check comes first and short-circuits, so an index of -1 answers false without
    // reaching the vector.
    return manager.isValidIndex (index) && gestureActive[(size_t) index];
}

void UndoRedo::setGestureActive (int index, bool isActive)
{
    const juce::ScopedLock sl (lock);

    if (manager.isValidIndex (index))
        gestureActive[(size_t) index] = isActive;
}

//==============================================================================
HistoryEntry UndoRedo::captureInverse (const HistoryEntry& step) const
{
    const juce::ScopedLock sl (lock);
    // Keeping the kind lets the inverse run through the same case of applyHistoryEntry in the
    // opposite direction.
    auto inverse = history.makeEntry (step.kind);

    switch (step.kind)
    {
        case HistoryEntry::valueChange:
            inverse.index = step.index;
            inverse.value = manager.getParameter (step.index).getNormalisedValue();
            break;

        // With slot 5 current and a step holding 2, the inverse holds 5: undo loads 2, and redo
        // then loads 5.
        case HistoryEntry::presetChange:
            inverse.presetIndex = manager.getCurrentPreset();
            break;

        // Takes plain values through getValue, matching setValues on the way back; kinds 1 and 8
        // use normalised values at both ends.
        case HistoryEntry::presetRestore:
            inverse.name = manager.getPresetName (manager.getCurrentPreset());

            for (int i = 0; i < manager.getNumParameters(); ++i)
                inverse.values.push_back (manager.getParameter (i).getValue());

            inverse.propertyMap = manager.getProperties();
            break;

        case HistoryEntry::abSwitch:
            inverse.abSlot = (juce::uint8) (manager.isBActive() ? ABStates::slotB : ABStates::slotA);
            break;

        // The snapshot to save is the one the copy wrote to: B for kind 5, A for kind 6. When
        // linked, the flag alone is stored, as recordCopy does.
        case HistoryEntry::copyAToB:
        case HistoryEntry::copyBToA:
        {
            // The active snapshot lags the live values until captured.
            manager.captureCurrentValues();
            inverse.linked = manager.isLinked();

            if (! inverse.linked)
            {
                const auto& snapshot =
                    manager.getSnapshot (step.kind == HistoryEntry::copyAToB ? ABStates::slotB : ABStates::slotA);
                inverse.values = snapshot.values;
                inverse.propertyMap = snapshot.properties;
            }
            break;
        }

        case HistoryEntry::presetRename:
            inverse.name = manager.getPresetName (manager.getCurrentPreset());
            break;

        // Reads just the parameters in the step's map, so changes to others are not drawn into the
        // redo.
        case HistoryEntry::multiValue:
            for (const auto& item : step.valueMap)
                inverse.valueMap[item.first] = manager.getParameter (item.first).getNormalisedValue();
            break;

        case HistoryEntry::propertyChange:
            for (const auto& item : step.propertyMap)
                inverse.propertyMap[item.first] = manager.getProperty (item.first);
            break;

        default:
            break;
    }

    return inverse;
}

void UndoRedo::applyHistoryEntry (const HistoryEntry& step)
{
    const juce::ScopedLock sl (lock);

    switch (step.kind)
    {
        case HistoryEntry::valueChange:
            manager.getParameter (step.index).setNormalisedValue (step.value, true, Parameter::changeValue);
            break;

        case HistoryEntry::presetChange:
            manager.loadPreset (step.presetIndex, true);
            break;

        // Covers the three things captureInverse stores for this kind: values, name and
        // properties.
        case HistoryEntry::presetRestore:
            setValues (manager, step.values);
            renameCurrent (manager, step.name);
            manager.mergeProperties (step.propertyMap);
            break;

        case HistoryEntry::abSwitch:
            manager.selectSnapshot (step.abSlot);
            break;

        case HistoryEntry::copyAToB:
            restoreSnapshot (manager, step, ABStates::slotB);
            break;

        case HistoryEntry::copyBToA:
            restoreSnapshot (manager, step, ABStates::slotA);
            break;

        case HistoryEntry::presetRename:
            renameCurrent (manager, step.name);
            break;

        case HistoryEntry::multiValue:
            for (const auto& [index, value] : step.valueMap)
                manager.getParameter (index).setNormalisedValue (value, true, Parameter::changeValue);
            break;

        case HistoryEntry::propertyChange:
            manager.mergeProperties (step.propertyMap);
            break;

        // An empty or unknown kind changes nothing.
        default:
            break;
    }
}
