#include "framework/history/ABStates.h"

#include "framework/parameters/ParamController.h"
#include "framework/presets/PresetBank.h"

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

    manager.selectSnapshot (slot);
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

    if (fromSlot == slotA)
        manager.copyAToB();
    else
        manager.copyBToA();

    controller.setABEqual (true);
}
