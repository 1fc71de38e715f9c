#pragma once

#include "framework/parameters/ParamList.h"
#include "framework/presets/PresetEntry.h"

#include <atomic>
#include <set>

/** A processor's parameters with everything stored per preset: the string properties, the bank of
    preset slots (slot 0 the default state, then the factory presets, then the user slots), the
    stored copy of that bank and the A and B comparison snapshots.

    Not thread-safe: the ParamController owns it and holds its lock around every use. The audio
    thread never calls it; it reads the parameters' values and change bits directly.
*/
class ParamManager : public ParamList
{
public:
    ParamManager (int numParameters, int numPresets, int numUserPresets);

    //==============================================================================
    /** A reference to the property's value, or to a shared empty string when the key is absent. */
    const juce::String& getProperty (const juce::String& key) const;

    /** Inserts or replaces a property without history; used while the product builds the manager. */
    void setProperty (const juce::String& key, const juce::String& value);

    /** Inserts or assigns every key of the map; keys it does not hold are left alone. */
    void mergeProperties (const PropertyMap& changes);

    const PropertyMap& getProperties() const noexcept { return properties; }
    const std::set<juce::String>& getPropertyKeys() const noexcept { return propertyKeys; }
    const PropertyMap& getDefaultProperties() const noexcept { return defaultProperties; }

    /** Names the slots and takes the current values as every slot's content; runs once, after the
        parameters and properties are in place.
    */
    void initPresetSlots();

    /** Sets every change bit of the parameters that depend on the sample rate. */
    void setSampleRateDependentChanged();

    //==============================================================================
    void captureValuesInto (PresetEntry& entry) const;

    /** The parameters' present defaults into the entry, so that applying it keeps them. */
    void captureDefaultsInto (PresetEntry& entry) const;

    /** Into the current slot, and into both snapshots while linked, else into the active one. */
    void captureCurrentValues();

    /** Writes an entry into the parameters. partialAware skips the parameters that keep their value
        on preset loads and, for a partial entry, those outside its mask; force raises every change
        bit even for an equal value.
    */
    void applyPreset (const PresetEntry& entry, bool partialAware, bool force);

    void loadPreset (int slot, bool partialAware);
    bool revertCurrentPreset();
    void resetToStoredPresets();

    bool isCurrentPresetModified() const;

    /** Whether the live state differs from a stored entry in what selecting the entry sets: the
        current slot's name, the parameters a preset load applies (only its mask for a partial
        entry) and its properties (only its own for a partial entry). byText compares values at
        the resolution of their text, as files store them.
    */
    bool differsFromStored (const PresetEntry& stored, bool byText) const;
    bool matchesInactiveSnapshot() const;

    //==============================================================================
    /** Reads the factory presets (a "presets" element), makes them the stored bank, applies the
        current slot and takes slot 0's values as the parameters' defaults.
    */
    void loadFactoryPresets (const juce::XmlElement& presets);

    /** Reads every "preset" child that is not deleted into the slot its number names. */
    void readPresetsElement (const juce::XmlElement& presets);

    /** Reads a preset element (parameter id = value text) into an entry. */
    void readPresetElement (PresetEntry& entry, const juce::XmlElement& element) const;

    //==============================================================================
    int getNumPresets() const noexcept { return (int) bank.size(); }
    int getFactoryPresetCount() const noexcept { return factoryCount; }
    int getUserPresetCount() const noexcept { return userCount; }
    bool isValidSlot (int slot) const noexcept { return slot >= 0 && slot < getNumPresets(); }
    bool isUserSlot (int slot) const noexcept { return slot >= factoryCount && isValidSlot (slot); }

    /** A factory slot (slot 0 included) or a user slot that holds a stored preset. */
    bool isSelectable (int slot) const noexcept;
    bool isFreeUserSlot (int slot) const noexcept;

    int slotForPresetNumber (int number) const noexcept;
    int presetNumberForSlot (int slot) const noexcept;

    int previousSelectablePreset() const noexcept;
    int nextSelectablePreset() const noexcept;
    bool hasPreviousSelectablePreset() const noexcept { return previousSelectablePreset() >= 0; }
    bool hasNextSelectablePreset() const noexcept { return nextSelectablePreset() >= 0; }
    bool selectPreviousPreset();
    bool selectNextPreset();

    juce::String getPresetName (int slot) const;
    bool renamePreset (int slot, const juce::String& newName);

    int getCurrentPreset() const noexcept { return currentPreset; }
    /** Makes the slot current without applying it: the live values came from elsewhere (a
        restored state that was made in that slot). */
    void adoptCurrentPreset (int slot);
    bool isPresetLoaded() const noexcept { return presetLoaded; }
    void setPresetLoaded (bool isLoaded) noexcept { presetLoaded = isLoaded; }

    bool takePresetChanged() noexcept;
    bool takePresetNamesChanged() noexcept;
    void markPresetNamesChanged() noexcept { presetNamesChanged = true; }

    /** The working slots and their stored contents; the slot must be valid. */
    PresetEntry& getSlot (int slot) { return bank[(size_t) slot]; }
    const PresetEntry& getSlot (int slot) const { return bank[(size_t) slot]; }
    const PresetEntry& getStoredSlot (int slot) const { return storedBank[(size_t) slot]; }

    //==============================================================================
    /** 0 for A, 1 for B. */
    PresetEntry& getSnapshot (int which) noexcept { return which == 0 ? snapshotA : snapshotB; }
    const PresetEntry& getSnapshot (int which) const noexcept { return which == 0 ? snapshotA : snapshotB; }
    PresetEntry& getActiveSnapshot() noexcept { return activeB ? snapshotB : snapshotA; }
    PresetEntry& getInactiveSnapshot() noexcept { return activeB ? snapshotA : snapshotB; }

    bool isBActive() const noexcept { return activeB; }
    void setBActive (bool isB) noexcept { activeB = isB; }
    bool isLinked() const noexcept { return linked; }
    void setLinked (bool isLinked) noexcept { linked = isLinked; }

    /** Captures the live values, then applies snapshot 0 (A) or 1 (B) and makes it active.
        No history and no flags: undo and redo of switch steps use it.
    */
    void selectSnapshot (int slot);

    /** The target becomes a copy of the source and is applied when it is the active one; the
        snapshots are unlinked. No history and no flags.
    */
    void copyAToB();
    void copyBToA();

    //==============================================================================
    /** An entry as a preset element: parameter id = value text for every saved parameter, then the
        entry's properties, and with withLogical a "logical" child holding the plain numbers.
    */
    void writePresetElement (const PresetEntry& entry, juce::XmlElement& element, bool withLogical) const;

    /** The present values and properties as a preset element, without "logical". */
    void writeStateElement (juce::XmlElement& element) const;

    //==============================================================================
    // The stored presets of the product settings file, by its name inside the maker's folder.
    // No history and no locks: callers hold the controller lock and the settings file lock.

    /** The first user slot that the file does not hold, -1 when all are taken. */
    int findFreeUserSlotInFile (const juce::String& fileName) const;

    /** Stores the current slot; false, changing nothing, when the file could not be written. */
    bool saveCurrentPresetToFile (const juce::String& fileName);

    /** Marks the slot's stored preset deleted; false when the file was not written. */
    bool deleteUserPresetInFile (const juce::String& fileName, int slot) const;

    /** The current slot back to its built-in content, then to the file's preset when it has one. */
    void reloadCurrentPresetFromFile (const juce::String& fileName);

    /** A user slot or slot 0 holding a stored default: its stored state lives in the file. */
    bool isStoredInFile (int slot) const noexcept;

    /** The current slot back to what is stored for it: the file's preset, else its built-in content. */
    void returnToStoredState (const juce::String& fileName);

    /** "Save As New Global User Preset...": the live state into the user slot under the name,
        the slot left goes back to its stored state and the new one is selected. False, changing
        nothing, when the file could not be written.
    */
    bool storeUserPreset (const juce::String& fileName, int slot, const juce::String& name);

    /** "Save As Default State": slot 0 takes the live state, is selected and stored. False,
        changing nothing, when the file could not be written.
    */
    bool saveAsDefaultState (const juce::String& fileName);

    /** "Revert Default State To Factory Setting": a stored default marked deleted in the file,
        then slot 0 selected and its factory content applied. False, changing nothing, when the
        stored default could not be marked; otherwise revertCurrentPreset's result.
    */
    bool revertDefaultState (const juce::String& fileName);

private:
    bool valuesAndPropertiesMatch (const PresetEntry& entry) const;
    void copySnapshot (int fromSlot);
    bool setSlotName (int slot, const juce::String& newName);
    bool loadFoundSlot (int slot);

    std::set<juce::String> propertyKeys;
    PropertyMap properties;
    PropertyMap defaultProperties;
    std::vector<PresetEntry> bank;
    std::vector<PresetEntry> storedBank;
    int factoryCount;
    int userCount;
    std::atomic<int> currentPreset { 0 }; // JUCE's VST3 program parameter reads it on the audio thread
    bool presetLoaded = false;
    PresetEntry snapshotA, snapshotB;
    bool activeB = false;
    bool linked = true;
    bool presetNamesChanged = false;
    bool presetChanged = true;

    JUCE_DECLARE_NON_COPYABLE (ParamManager)
};
