/*
 * Selects, renames, stores, deletes and reverts presets by keeping three things in step: the
 * manager with its slots and current values, the preset file, and the controller with its history
 * and flags. Changes run under the controller's lock; where the file lock is needed too, it is
 * taken second, and nested calls may enter both again. A change that is recorded goes into the
 * history before the manager is altered, because the entry describes the state being left. Saves
 * write the file before they touch the slots.
 */
#include "framework/PresetBank.h"

#include "framework/ParamController.h"
#include "framework/PresetFile.h"
#include "framework/SettingsStore.h"

namespace
{
PresetFile presetFileOf (const ParamController& controller)
{
    return PresetFile (controller.getSettingsFileName());
}

// Values are stored as text, so they are compared at the resolution of their text; parameters
// that presets do not store or that keep their value on preset loads cannot differ.
bool differsFromStored (const ParamManager& manager, const PresetEntry& stored)
{
    // A rename that has not been saved counts as a difference even when every value matches.
    if (manager.getPresetName (manager.getCurrentPreset()) != stored.name)
        return true;

    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        const auto& p = manager.getParameter (i);

        if ((p.getKindFlags() & (Parameter::kindNotSaved | Parameter::kindKeepOnPresetLoad)) != 0)
            continue;

        // If a parameter's text shows two decimals, 0.501 and 0.503 both read 0.50 and count as
        // equal.
        if (p.getTextForValue (p.getValue()) != p.getTextForValue (stored.getValue (i)))
            return true;
    }

    return manager.getProperties() != stored.properties;
}
} // namespace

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
    // A slot that is not selectable is ignored and the current preset stays.
    selectPresetIfSelectable (slot);
}

juce::String PresetBank::getProgramName (int slot) const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();

    if (! manager.isValidSlot (slot))
        return "N/A";

    // An unnamed slot gets the same placeholder as an invalid one.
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
    return presetFileOf (controller).findFreeUserSlot (controller.getManager());
}

int PresetBank::getUserSlotCount() const
{
    return controller.getManager().getUserPresetCount();
}

bool PresetBank::isStoredInFile (int slot) const
{
    const auto& manager = controller.getManager();
    // Slot 0 counts only once its used flag is set, as saveAsDefaultState does; any other slot
    // must be a user slot.
    return manager.isUserSlot (slot) || (slot == 0 && manager.getSlot (0).used);
}

bool PresetBank::isCurrentPresetModified() const
{
    const juce::ScopedLock sl (controller.getLock());
    const auto& manager = controller.getManager();
    const int slot = manager.getCurrentPreset();

    if (isStoredInFile (slot))
    {
        PresetEntry stored (manager.getNumParameters());
        // The entry starts as the manager's stored copy, and the file's preset is then read into
        // it.
        stored.assign (manager.getStoredSlot (slot));

        const juce::ScopedLock fl (SettingsStore::getFileLock());

        // When the file cannot supply the preset, the answer falls through to the manager's own
        // comparison below.
        if (presetFileOf (controller).readPreset (manager, slot, stored))
            return differsFromStored (manager, stored);
    }

    return manager.isCurrentPresetModified();
}

//==============================================================================
void PresetBank::updateFlagsAfterSelect()
{
    // Takes no lock itself: its callers hold the controller's lock and have already loaded the
    // preset, so both flags describe the new state.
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
        // Recorded before loading, while the manager still reports the slot being left. Selecting
        // the current slot again is recorded and loaded too.
        controller.getHistory().recordPresetChange (manager.getCurrentPreset());
        controller.markHistoryChanged();
    }

    manager.loadPreset (slot, true);
    updateFlagsAfterSelect();
}

void PresetBank::selectPresetIfSelectable (int slot)
{
    // Held over both the check and the selection, which enters it again, so no other holder of the
    // lock can change the slot in between. selectPreset alone checks only that the slot is valid.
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

    // The entry goes in before the search for a neighbour, so it has to be taken out again below
    // when there is none.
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
        // Nothing was loaded, so the entry made above would describe a change that never happened.
        history.dropNewest();
    }

    // Runs without a neighbour too; only the return value tells the caller whether a preset was
    // loaded.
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

    // Only a rename of the current preset goes into the history; other slots are renamed without
    // an entry.
    const bool recorded = slot == manager.getCurrentPreset() && controller.isHistoryEnabled();

    // The old name must be read before the rename replaces it.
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
        // The manager refused the name, so the entry recorded in advance is withdrawn.
        controller.getHistory().dropNewest();
    }
}

void PresetBank::renameCurrentPreset (const juce::String& name)
{
    const juce::ScopedLock sl (controller.getLock());
    renamePreset (controller.getManager().getCurrentPreset(), name);
}

// Stores the name, all parameter values in index order and the properties, because a restore may
// replace any of them. The caller holds the controller's lock and calls this before changing
// anything.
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

// Puts the current preset back to its stored state, from the file if it is kept there, otherwise
// from the manager. It records no history and sets no flags, and the caller must hold the
// controller's lock.
void PresetBank::leaveForStoredState()
{
    auto& manager = controller.getManager();

    if (isStoredInFile (manager.getCurrentPreset()))
    {
        const juce::ScopedLock fl (SettingsStore::getFileLock());
        presetFileOf (controller).reloadCurrentPreset (manager);
    }
    else
    {
        manager.revertCurrentPreset();
    }
}

void PresetBank::resetCurrentPreset()
{
    const juce::ScopedLock sl (controller.getLock());

    // Must come first: once the stored state is back, the edited values are gone and could not be
    // recorded.
    recordPresetRestore();

    leaveForStoredState();
    controller.setABEqual (controller.getManager().matchesInactiveSnapshot());
    controller.setPresetModified (false);
    controller.addStateFlags (ParamController::statePresetReset);
}

bool PresetBank::storeUserPreset (int slot, const juce::String& name)
{
    const juce::ScopedLock sl (controller.getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    auto& manager = controller.getManager();

    if (! manager.isUserSlot (slot))
        return false;

    // Written first, so that a failed write leaves the bank as it was.
    if (! presetFileOf (controller).writePreset (manager, slot, name))
        return false;

    auto& entry = manager.getSlot (slot);
    // Captured before the preset being left is put back to its stored state, which would replace
    // the very values to be saved.
    manager.captureValuesInto (entry);
    entry.setName (name);

    // The preset being left goes back to its stored state; a stored default stays stored.
    if (manager.getCurrentPreset() != slot)
        leaveForStoredState();

    // Makes the slot current and brings back the captured values after leaveForStoredState may
    // have replaced them.
    manager.loadPreset (slot, false);
    manager.getSlot (slot).used = true;
    manager.markPresetNamesChanged();
    // Compares with the file just written; the locks it takes are already held by this thread and
    // are entered again.
    controller.setPresetModified (isCurrentPresetModified());
    return true;
}

bool PresetBank::saveCurrentPreset()
{
    const juce::ScopedLock sl (controller.getLock());
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    auto& manager = controller.getManager();
    const int slot = manager.getCurrentPreset();

    if (! presetFileOf (controller).writePreset (manager, slot, manager.getPresetName (slot)))
        return false;

    // The first save into an unused slot also changes the list of names, so that is announced
    // once.
    if (! manager.getSlot (slot).used)
    {
        manager.getSlot (slot).used = true;
        manager.markPresetNamesChanged();
    }

    // Reached only after a successful write, so a failed one leaves both the stored copy and the
    // modified flag alone.
    manager.captureCurrentValues();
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

        // If the file refuses the deletion, the current preset and the history stay untouched.
        if (! presetFileOf (controller).deletePreset (manager, slot))
            return false;

        resetCurrentPreset();
    }

    // Removes the history's changes that refer to the deleted slot, and yields the slot to load in
    // its place.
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
    auto& manager = controller.getManager();

    if (! presetFileOf (controller).writePreset (manager, 0, manager.getPresetName (0)))
        return false;

    // The current values go into slot 0 before it is loaded, so loading it keeps them; the slot's
    // own name is kept as well.
    manager.captureValuesInto (manager.getSlot (0));
    manager.loadPreset (0, false);

    if (! manager.getSlot (0).used)
    {
        manager.getSlot (0).used = true;
        manager.markPresetNamesChanged();
    }

    controller.setPresetModified (isCurrentPresetModified());
    return true;
}

void PresetBank::revertDefaultState()
{
    const juce::ScopedLock sl (controller.getLock());
    auto& manager = controller.getManager();

    // Recorded before slot 0 is loaded, so the entry holds the name and values of the preset being
    // left.
    recordPresetRestore();

    const juce::ScopedLock fl (SettingsStore::getFileLock());
    manager.loadPreset (0, false);
    presetFileOf (controller).deletePreset (manager, 0);
    // Acts on the current preset, so slot 0 has to be loaded first; otherwise another preset would
    // be reverted.
    manager.revertCurrentPreset();
    controller.setABEqual (manager.matchesInactiveSnapshot());
    controller.setPresetModified (false);
}
