#pragma once

#include <juce_core/juce_core.h>

class ControllerStatus;
class ParamHistory;
class ParamManager;

/** The preset commands of a controller and the host's program interface.

    Slot 0 is the default state, then come the factory presets and the user slots. The default
    state and the user presets are stored in the product settings file (PresetFile); every
    command takes the controller's lock first and the settings file lock inside it for its
    file work. The controller owns the one bank and hands it out.
*/
class PresetBank
{
public:
    PresetBank (ParamManager& managerToUse,
                ParamHistory& historyToUse,
                juce::CriticalSection& lockToUse,
                ControllerStatus& statusToUse,
                const juce::String& settingsFileNameToUse);

    //==============================================================================
    // The host's program interface. The count and the current program are read without the
    // lock, since hosts ask for them from any thread.
    int getNumPrograms() const;
    int getCurrentProgram() const;

    /** Selects only a factory slot or a user slot that holds a stored preset. */
    void setCurrentProgram (int slot);

    /** After a restore: the slot the restored values were made in becomes current again, without
        applying it, when the bank holds a selectable slot of that number and name; else the
        current slot stays. */
    void adoptRestoredProgram (int slot, const juce::String& name);

    /** "N/A" for an empty name or a slot outside the bank. */
    juce::String getProgramName (int slot) const;
    void changeProgramName (int slot, const juce::String& name);

    //==============================================================================
    juce::String getCurrentPresetName() const;

    /** Any slot's name equals it, ignoring case; the name fields refuse such names. */
    bool hasPresetNamed (const juce::String& name) const;

    /** The first user slot that the settings file does not hold, -1 when all are taken. */
    int getFirstFreeUserSlot() const;
    int getUserSlotCount() const;

    /** Whether the live state differs from what is stored for the current slot: the settings
        file for a user slot or a stored default, the built-in content otherwise.
    */
    bool isCurrentPresetModified() const;

    //==============================================================================
    void selectPreset (int slot);
    void selectPresetIfSelectable (int slot);
    bool selectPreviousPreset();
    bool selectNextPreset();

    void renamePreset (int slot, const juce::String& name);
    void renameCurrentPreset (const juce::String& name);

    /** "Reset to Original State". */
    void resetCurrentPreset();

    /** "Save As New Global User Preset...": stores the live state in the slot under the name and
        selects it, recording the change of slot. False, changing nothing, when the settings file
        could not be written.
    */
    bool storeUserPreset (int slot, const juce::String& name);

    /** Writes the current slot to the settings file; false when that failed. */
    bool saveCurrentPreset();

    /** "Overwrite/Rename Selected User Preset...": renames the current slot when the name differs
        (one history step) and writes it to the settings file. False when the write failed; the
        name, the history and the modified flag are then as they were.
    */
    bool renameAndSaveCurrentPreset (const juce::String& name);

    /** Marks the current user slot deleted in the file, drops the history made in it and falls
        back to the slot that was current before it. False when nothing was deleted.
    */
    bool deleteCurrentUserPreset();

    /** "Save As Default State"; false, changing nothing, when the file could not be written. */
    bool saveAsDefaultState();

    /** "Revert Default State To Factory Setting". False, changing nothing, when a stored default
        could not be removed from the settings file.
    */
    bool revertDefaultState();

    /** Records the present name, values and properties as one step, for commands that replace
        them all. The caller holds the lock.
    */
    void recordPresetRestore();

private:
    void updateFlagsAfterSelect();
    bool selectNeighbour (bool previous);

    ParamManager& manager;
    ParamHistory& history;
    juce::CriticalSection& lock;
    ControllerStatus& status;
    const juce::String settingsFileName;

    JUCE_DECLARE_NON_COPYABLE (PresetBank)
};
