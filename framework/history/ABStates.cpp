/*
 * Switches between two snapshots of the parameter values and copies one over the other. Both paths
 * hold the shared lock from start to end and hand the history its step before the switch or copy
 * itself, because afterwards the slot left or the values overwritten can no longer be read.
 */
#include "framework/history/ABStates.h"

#include "framework/history/ParamHistory.h"
#include "framework/parameters/ControllerStatus.h"
#include "framework/parameters/ParamManager.h"
#include "framework/presets/PresetBank.h"

ABStates::ABStates (ParamManager& managerToUse,
                    ParamHistory& historyToUse,
                    juce::CriticalSection& lockToUse,
                    ControllerStatus& statusToUse,
                    const PresetBank& presetsToUse)
    : manager (managerToUse)
    , history (historyToUse)
    , lock (lockToUse)
    , status (statusToUse)
    , presets (presetsToUse)
{
}

void ABStates::switchToA()
{
    switchTo (slotA);
}

void ABStates::switchToB()
{
    switchTo (slotB);
}

void ABStates::copyAToB()
{
    copyWithHistory (slotA);
}

void ABStates::copyBToA()
{
    copyWithHistory (slotB);
}

void ABStates::switchTo (int slot)
{
    const juce::ScopedLock sl (lock);

    if (history.isEnabled())
    {
        // Passes the slot being left, so it has to run before selectSnapshot: a switch from A to B
        // records slotA.
        history.recordABSwitch (manager.isBActive() ? slotB : slotA);
        status.markHistoryChanged();
    }

    manager.selectSnapshot (slot);
    // Worked out again after the selection, since the live values now come from the other
    // snapshot.
    status.setPresetModified (presets.isCurrentPresetModified());
    status.addStateFlags (ControllerStatus::stateABSwitched);
}

void ABStates::copyWithHistory (int fromSlot)
{
    const juce::ScopedLock sl (lock);

    // The active snapshot lags the live values until captured; the step must hold what the copy
    // really overwrites, so capture before recording.
    manager.captureCurrentValues();

    if (history.isEnabled())
    {
        // The side about to be overwritten: a copy from A records B's values and properties. The
        // link state is read here too, before the first copy unlinks the snapshots.
        const auto& target = manager.getSnapshot (fromSlot == slotA ? slotB : slotA);

        if (fromSlot == slotA)
            history.recordCopyAToB (target.values, target.properties, manager.isLinked());
        else
            history.recordCopyBToA (target.values, target.properties, manager.isLinked());

        status.markHistoryChanged();
    }

    if (fromSlot == slotA)
        manager.copyAToB();
    else
        manager.copyBToA();

    status.setABEqual (true);
}
