/*
 * Carries out preset commands by combining three collaborators: the manager holds the slots and
 * the live values, the history takes undo steps, and the status receives the flags that tell
 * others what changed. Selecting, renaming and resetting record the old state first, then let the
 * manager change it, then refresh the flags; a step whose change fails is dropped again. Commands
 * call one another while already holding the locks, which works because juce::CriticalSection may
 * be entered again by the thread that owns it. The modified flag is either set directly, where the
 * outcome is known, or worked out by comparing the live state with the stored one.
 */
#include "framework/presets/PresetBank.h"

#include "framework/history/ParamHistory.h"
#include "framework/parameters/ControllerStatus.h"
#include "framework/parameters/ParamManager.h"
#include "framework/presets/PresetFile.h"
#include "framework/settings/SettingsStore.h"

PresetBank::PresetBank (ParamManager& managerToUse,
                        ParamHistory& historyToUse,
                        juce::CriticalSection& lockToUse,
                        ControllerStatus& statusToUse,
                        const juce::String& settingsFileNameToUse)
    : manager (managerToUse)
    , history (historyToUse)
    , lock (lockToUse)
    , status (statusToUse)
    , settingsFileName (settingsFileNameToUse)
{
}

//==============================================================================
int PresetBank::getNumPrograms() const
{
    return manager.getNumPresets();
}

int PresetBank::getCurrentProgram() const
{
    return manager.getCurrentPreset();
}

void PresetBank::setCurrentProgram (int slot)
{
    selectPresetIfSelectable (slot);
}

void PresetBank::adoptRestoredProgram (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    // Number and name must both match, so a slot that has since been given another preset is not
    // adopted. When the slot is already current, nothing is done and the flags stay as they were.
    if (slot == manager.getCurrentPreset() || ! manager.isSelectable (slot) || manager.getPresetName (slot) != name)
        return;

    manager.adoptCurrentPreset (slot);
    updateFlagsAfterSelect();
}

juce::String PresetBank::getProgramName (int slot) const
{
    const juce::ScopedLock sl (lock);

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
    const juce::ScopedLock sl (lock);
    return manager.getPresetName (manager.getCurrentPreset());
}

bool PresetBank::hasPresetNamed (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    // Compares the raw names, not the "N/A" that getProgramName puts in place of an empty one.
    for (int slot = 0; slot < manager.getNumPresets(); ++slot)
        if (manager.getPresetName (slot).equalsIgnoreCase (name))
            return true;

    return false;
}

int PresetBank::getFirstFreeUserSlot() const
{
    // Takes the file lock alone. Code that already holds it must not go on to take the
    // controller's lock for the first time, as that reverses the order the commands use and can
    // deadlock.
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    return manager.findFreeUserSlotInFile (settingsFileName);
}

int PresetBank::getUserSlotCount() const
{
    return manager.getUserPresetCount();
}

bool PresetBank::isCurrentPresetModified() const
{
    const juce::ScopedLock sl (lock);
    const int slot = manager.getCurrentPreset();

    if (manager.isStoredInFile (slot))
    {
        // The entry starts as a copy of the slot in memory and the file is read over it, so the
        // slot itself is not altered by the comparison. If the read fails, the manager's own
        // comparison below decides.
        PresetEntry stored (manager.getNumParameters());
        stored.assign (manager.getStoredSlot (slot));

        const juce::ScopedLock fl (SettingsStore::getFileLock());

        if (PresetFile (settingsFileName).readPreset (manager, slot, stored))
            return manager.differsFromStored (stored, true);
    }

    return manager.isCurrentPresetModified();
}

//==============================================================================
void PresetBank::updateFlagsAfterSelect()
{
    // Callers hold the lock. For a slot stored in the file, working out the modified flag reads
    // the settings file, so each selection can cost a disk access.
    status.setABEqual (manager.matchesInactiveSnapshot());
    status.setPresetModified (isCurrentPresetModified());
    status.addStateFlags (ControllerStatus::statePresetSelected);
}

void PresetBank::selectPreset (int slot)
{
    const juce::ScopedLock sl (lock);

    if (! manager.isValidSlot (slot))
        return;

    if (history.isEnabled())
    {
        // The step names the slot being left, so it has to be recorded before loadPreset makes the
        // new one current.
        history.recordPresetChange (manager.getCurrentPreset());
        status.markHistoryChanged();
    }

    manager.loadPreset (slot, true);
    updateFlagsAfterSelect();
}

void PresetBank::selectPresetIfSelectable (int slot)
{
    const juce::ScopedLock sl (lock);

    if (manager.isSelectable (slot))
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
    const juce::ScopedLock sl (lock);
    // Read once, so that recording, marking and dropping agree: dropNewest must only remove the
    // step added here, never an older one.
    const bool recorded = history.isEnabled();

    if (recorded)
        history.recordPresetChange (manager.getCurrentPreset());

    const int slot = previous ? manager.previousSelectablePreset() : manager.nextSelectablePreset();

    if (slot >= 0)
    {
        manager.loadPreset (slot, true);

        if (recorded)
            status.markHistoryChanged();
    }
    else if (recorded)
    {
        history.dropNewest();
    }

    // Runs even when no neighbour was found, so the selected flag is raised in that case too.
    updateFlagsAfterSelect();
    return slot >= 0;
}

//==============================================================================
void PresetBank::renamePreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);

    if (! manager.isValidSlot (slot))
        return;

    // Only a rename of the current slot becomes a history step; renaming another slot cannot be
    // undone through the history.
    const bool recorded = slot == manager.getCurrentPreset() && history.isEnabled();

    if (recorded)
        history.recordRename (manager.getPresetName (slot));

    if (manager.renamePreset (slot, name))
    {
        status.setPresetModified (true);

        if (recorded)
            status.markHistoryChanged();
    }
    else if (recorded)
    {
        history.dropNewest();
    }
}

void PresetBank::renameCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    renamePreset (manager.getCurrentPreset(), name);
}

void PresetBank::recordPresetRestore()
{
    if (! history.isEnabled())
        return;

    std::vector<double> values;

    // Values are stored by position, in parameter index order. Must run before the command
    // replaces anything, or the step would hold the new state.
    for (int i = 0; i < manager.getNumParameters(); ++i)
        values.push_back (manager.getParameter (i).getValue());

    history.recordPresetRestore (manager.getPresetName (manager.getCurrentPreset()),
                                 values,
                                 manager.getProperties());
    status.markHistoryChanged();
}

void PresetBank::resetCurrentPreset()
{
    const juce::ScopedLock sl (lock);

    recordPresetRestore();

    {
        const juce::ScopedLock fl (SettingsStore::getFileLock());
        manager.returnToStoredState (settingsFileName);
    }

    status.setABEqual (manager.matchesInactiveSnapshot());
    status.setPresetModified (false);
    status.addStateFlags (ControllerStatus::statePresetReset);
}

bool PresetBank::storeUserPreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    // Read before storing, because the store makes the target slot current. Saving from slot 3
    // into slot 12 records 3; overwriting the current slot records no step.
    const int previousSlot = manager.getCurrentPreset();

    if (! manager.storeUserPreset (settingsFileName, slot, name))
        return false;

    // Deleting the new preset falls back to the slot it was saved from, found through this step;
    // without it the deletion would also drop the steps made in that slot.
    if (previousSlot != slot && history.isEnabled())
    {
        history.recordPresetChange (previousSlot);
        status.markHistoryChanged();
    }

    status.setPresetModified (isCurrentPresetModified());
    return true;
}

bool PresetBank::saveCurrentPreset()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock fl (SettingsStore::getFileLock());

    if (! manager.saveCurrentPresetToFile (settingsFileName))
        return false;

    status.setPresetModified (false);
    return true;
}

bool PresetBank::renameAndSaveCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const int slot = manager.getCurrentPreset();
    const auto previousName = manager.getPresetName (slot);

    // The comparison is case-sensitive, so changing only the case of a letter counts as a rename.
    // An unchanged name is just saved, without a history step.
    if (name == previousName)
        return saveCurrentPreset();

    const bool wasModified = status.isPresetModified();
    // renamePreset adds a step only when history is enabled and the rename succeeds, so the count
    // tells whether there is one to take back: 5 before and 6 after means one is dropped, 5 and 5
    // means none. The modified flag is kept as well, since the rename sets it.
    const int steps = history.getNumUndoSteps();
    renamePreset (slot, name);

    if (saveCurrentPreset())
        return true;

    // Goes straight to the manager, because this class's renamePreset would record the reversal as
    // another step.
    manager.renamePreset (slot, previousName);

    if (history.getNumUndoSteps() != steps)
        history.dropNewest();

    status.setPresetModified (wasModified);
    return false;
}

bool PresetBank::deleteCurrentUserPreset()
{
    const juce::ScopedLock sl (lock);
    const int slot = manager.getCurrentPreset();

    if (! manager.isUserSlot (slot))
        return false;

    {
        const juce::ScopedLock fl (SettingsStore::getFileLock());

        // The file is changed first, so a failed write returns with the live state and the history
        // untouched.
        if (! manager.deleteUserPresetInFile (settingsFileName, slot))
            return false;

        resetCurrentPreset();
    }

    // The slot to fall back to comes out of the history, so this precedes the load. Loading
    // through the manager instead of selectPreset keeps a step leading back to the deleted slot
    // from being recorded.
    const int fallback = history.dropPresetChanges (slot);
    manager.loadPreset (fallback, true);
    status.markHistoryChanged();
    updateFlagsAfterSelect();
    return true;
}

bool PresetBank::saveAsDefaultState()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock fl (SettingsStore::getFileLock());

    if (! manager.saveAsDefaultState (settingsFileName))
        return false;

    // Compared again rather than cleared, as the answer depends on the slot that is current, which
    // need not be the default state.
    status.setPresetModified (isCurrentPresetModified());
    return true;
}

bool PresetBank::revertDefaultState()
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    const int steps = history.getNumUndoSteps();

    // Recorded before the revert overwrites the values; if the revert fails, the step count shows
    // whether a step was added and must be dropped.
    recordPresetRestore();

    if (! manager.revertDefaultState (settingsFileName))
    {
        if (history.getNumUndoSteps() != steps)
            history.dropNewest();

        return false;
    }

    status.setABEqual (manager.matchesInactiveSnapshot());
    status.setPresetModified (false);
    return true;
}
