#include "framework/presets/PresetBank.h"

#include "framework/parameters/ParamController.h"
#include "framework/presets/PresetFile.h"
#include "framework/settings/SettingsStore.h"

//==============================================================================
int PresetBank::getNumPrograms() const
{
    return controller.getManager().getNumPresets();
}

int PresetBank::getCurrentProgram() const
{
    return controller.getManager().getCurrentPreset();
}

void PresetBank::setCurrentProgram (int slot)
{
    selectPresetIfSelectable (slot);
}

juce::String PresetBank::getProgramName (int slot) const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();

    if (! manager.isValidSlot (slot))
        return "N/A";

    const auto name = manager.getPresetName (slot);
    return name.isEmpty() ? juce::String ("N/A") : name;
}

void PresetBank::changeProgramName (int slot, const juce::String& name)
{
    renamePreset (slot, name);
}

//==============================================================================
juce::String PresetBank::getCurrentPresetName() const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();
    return manager.getPresetName (manager.getCurrentPreset());
}

bool PresetBank::hasPresetNamed (const juce::String& name) const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();

    for (int slot = 0; slot < manager.getNumPresets(); ++slot)
        if (manager.getPresetName (slot).equalsIgnoreCase (name))
            return true;

    return false;
}

int PresetBank::getFirstFreeUserSlot() const
{
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    return controller.getManager().findFreeUserSlotInFile (controller.getSettingsFileName());
}

int PresetBank::getUserSlotCount() const
{
    return controller.getManager().getUserPresetCount();
}

bool PresetBank::isCurrentPresetModified() const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();
    const int slot = manager.getCurrentPreset();

    if (manager.isStoredInFile (slot))
    {
        PresetEntry stored (manager.getNumParameters());
        stored.assign (manager.getStoredSlot (slot));

        const juce::ScopedLock fl (SettingsStore::getFileLock());

        if (PresetFile (controller.getSettingsFileName()).readPreset (manager, slot, stored))
            return manager.differsFromStored (stored, true);
    }

    return manager.isCurrentPresetModified();
}

//==============================================================================
void PresetBank::updateFlagsAfterSelect()
{
    controller.setABEqual (controller.getManager().matchesInactiveSnapshot());
    controller.setPresetModified (isCurrentPresetModified());
    controller.addStateFlags (ParamController::statePresetSelected);
}

void PresetBank::selectPreset (int slot)
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    if (! manager.isValidSlot (slot))
        return;

    if (controller.isHistoryEnabled())
    {
        controller.getHistory().recordPresetChange (manager.getCurrentPreset());
        controller.markHistoryChanged();
    }

    manager.loadPreset (slot, true);
    updateFlagsAfterSelect();
}

void PresetBank::selectPresetIfSelectable (int slot)
{
    const juce::ScopedLock sl (controller.getLock());

    if (controller.getManager().isSelectable (slot))
        selectPreset (slot);
}

bool PresetBank::selectPreviousPreset()
{
    return selectNeighbour (true);
}

bool PresetBank::selectNextPreset()
{
    return selectNeighbour (false);
}

bool PresetBank::selectNeighbour (bool previous)
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();
    auto& history = controller.getHistory();
    const bool recorded = controller.isHistoryEnabled();

    if (recorded)
        history.recordPresetChange (manager.getCurrentPreset());

    const int slot = previous ? manager.previousSelectablePreset() : manager.nextSelectablePreset();

    if (slot >= 0)
    {
        manager.loadPreset (slot, true);

        if (recorded)
            controller.markHistoryChanged();
    }
    else if (recorded)
    {
        history.dropNewest();
    }

    updateFlagsAfterSelect();
    return slot >= 0;
}

//==============================================================================
void PresetBank::renamePreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    if (! manager.isValidSlot (slot))
        return;

    const bool recorded = slot == manager.getCurrentPreset() && controller.isHistoryEnabled();

    if (recorded)
        controller.getHistory().recordRename (manager.getPresetName (slot));

    if (manager.renamePreset (slot, name))
    {
        controller.setPresetModified (true);

        if (recorded)
            controller.markHistoryChanged();
    }
    else if (recorded)
    {
        controller.getHistory().dropNewest();
    }
}

void PresetBank::renameCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (controller.getLock());
    renamePreset (controller.getManager().getCurrentPreset(), name);
}

void PresetBank::recordPresetRestore()
{
    if (! controller.isHistoryEnabled())
        return;

    const auto& manager = controller.getManager();
    std::vector<double> values;

    for (int i = 0; i < manager.getNumParameters(); ++i)
        values.push_back (manager.getParameter (i).getValue());

    controller.getHistory().recordPresetRestore (manager.getPresetName (manager.getCurrentPreset()),
                                                 values,
                                                 manager.getProperties());
    controller.markHistoryChanged();
}

void PresetBank::resetCurrentPreset()
{
    const juce::ScopedLock sl (controller.getLock());

    recordPresetRestore();

    {
        const juce::ScopedLock fl (SettingsStore::getFileLock());
        controller.getManager().returnToStoredState (controller.getSettingsFileName());
    }

    controller.setABEqual (controller.getManager().matchesInactiveSnapshot());
    controller.setPresetModified (false);
    controller.addStateFlags (ParamController::statePresetReset);
}

bool PresetBank::storeUserPreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (controller.getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    auto& manager = controller.getManager();
    const int previousSlot = manager.getCurrentPreset();

    if (! manager.storeUserPreset (controller.getSettingsFileName(), slot, name))
        return false;

    // Deleting the new preset falls back to the slot it was saved from, found through this step;
    // without it the deletion would also drop the steps made in that slot.
    if (previousSlot != slot && controller.isHistoryEnabled())
    {
        controller.getHistory().recordPresetChange (previousSlot);
        controller.markHistoryChanged();
    }

    controller.setPresetModified (isCurrentPresetModified());
    return true;
}

bool PresetBank::saveCurrentPreset()
{
    const juce::ScopedLock sl (controller.getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());

    if (! controller.getManager().saveCurrentPresetToFile (controller.getSettingsFileName()))
        return false;

    controller.setPresetModified (false);
    return true;
}

bool PresetBank::deleteCurrentUserPreset()
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();
    const int slot = manager.getCurrentPreset();

    if (! manager.isUserSlot (slot))
        return false;

    {
        const juce::ScopedLock fl (SettingsStore::getFileLock());

        if (! manager.deleteUserPresetInFile (controller.getSettingsFileName(), slot))
            return false;

        resetCurrentPreset();
    }

    const int fallback = controller.getHistory().dropPresetChanges (slot);
    manager.loadPreset (fallback, true);
    controller.markHistoryChanged();
    updateFlagsAfterSelect();
    return true;
}

bool PresetBank::saveAsDefaultState()
{
    const juce::ScopedLock sl (controller.getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());

    if (! controller.getManager().saveAsDefaultState (controller.getSettingsFileName()))
        return false;

    controller.setPresetModified (isCurrentPresetModified());
    return true;
}

void PresetBank::revertDefaultState()
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    recordPresetRestore();

    const juce::ScopedLock fl (SettingsStore::getFileLock());
    manager.revertDefaultState (controller.getSettingsFileName());
    controller.setABEqual (manager.matchesInactiveSnapshot());
    controller.setPresetModified (false);
}
