/*
 * Switches between two parameter snapshots and copies one onto the other, both under the
 * controller's lock. A switch records the slot being left, captures the live values, then applies
 * the chosen snapshot and sets the active flag. A copy captures first, records what it is about to
 * overwrite, and only then assigns. selectSnapshot() and copy() work on the manager alone and
 * leave locking and history to their caller.
 */
#include "framework/ABStates.h"

#include "framework/ParamController.h"
#include "framework/PresetBank.h"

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
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    if (controller.isHistoryEnabled())
    {
        controller.getHistory().recordABSwitch (manager.isBActive() ? slotB : slotA);
        controller.markHistoryChanged();
    }

    selectSnapshot (manager, slot);
    controller.setPresetModified (PresetBank (controller).isCurrentPresetModified());
    controller.addStateFlags (ParamController::stateABSwitched);
}

void ABStates::copyWithHistory (int fromSlot)
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    // The active snapshot lags the live values until captured; the step must hold what the copy
    // really overwrites, so capture before recording.
    manager.captureCurrentValues();

    if (controller.isHistoryEnabled())
    {
        auto& history = controller.getHistory();
        const auto& target = manager.getSnapshot (fromSlot == slotA ? slotB : slotA);

        if (fromSlot == slotA)
            history.recordCopyAToB (target.values, target.properties, manager.isLinked());
        else
            history.recordCopyBToA (target.values, target.properties, manager.isLinked());

        controller.markHistoryChanged();
    }

    // This clears the linked flag, so the history step has to read it beforehand.
    copy (manager, fromSlot);
    controller.setABEqual (true);
}

//==============================================================================
void ABStates::selectSnapshot (ParamManager& manager, int slot)
{
    // Without this, edits made since the last capture would be lost when the snapshot is applied.
    manager.captureCurrentValues();
    manager.applyPreset (manager.getSnapshot (slot), false, false);
    manager.setBActive (slot == slotB);
}

void ABStates::copy (ParamManager& manager, int fromSlot)
{
    const int toSlot = fromSlot == slotA ? slotB : slotA;

    manager.captureCurrentValues();
    manager.getSnapshot (toSlot).assign (manager.getSnapshot (fromSlot));

    // Copying A to B while B is active must also reload the live values; while A is active only
    // the stored snapshot changes.
    if (manager.isBActive() == (toSlot == slotB))
        manager.applyPreset (manager.getSnapshot (toSlot), false, true);

    manager.setLinked (false);
}
