#pragma once

#include <juce_core/juce_core.h>

class ParamManager;
class PresetEntry;

/** The stored presets inside the product settings file: a "presets" child of the root with one
    "preset" element per saved slot ("_No_", "_Name_", an optional "_Deleted_", the preset
    element attributes and a "logical" child).

    Each operation reads the file afresh, since other instances may have written it. Callers hold
    SettingsStore's file lock around every call.
*/
class PresetFile
{
public:
    /** The name of the settings file inside the maker's folder. */
    explicit PresetFile (const juce::String& settingsFileName);

    juce::File getFile() const;

    /** The first user slot that no stored preset takes, -1 when all are taken; 8 when the file is
        missing or unreadable.
    */
    int findFreeUserSlot (const ParamManager& manager) const;

    /** Writes the present values and properties as the stored preset of the given slot under the
        given name. False when nothing could be written: the folder cannot be made, the file
        exists but does not parse, or the write failed.
    */
    bool writePreset (const ParamManager& manager, int slot, const juce::String& name) const;

    /** Marks the slot's element deleted. False when the file was not written. */
    bool deletePreset (const ParamManager& manager, int slot) const;

    /** Reads the slot's stored preset into entry, which should hold the slot's built-in content
        first (parameters the element does not name keep it). False when none is stored.
    */
    bool readPreset (const ParamManager& manager, int slot, PresetEntry& entry) const;

    /** The current slot back to its stored state: its built-in content, then the stored preset
        from the file when there is one, applied to the parameters.
    */
    void reloadCurrentPreset (ParamManager& manager) const;

    /** Fills the user slots from the stored presets, so that they are selectable and show their
        names; slot 0 and the factory slots keep their built-in content.
    */
    void readStoredUserPresets (ParamManager& manager) const;

private:
    std::unique_ptr<juce::XmlElement> parse() const;
    static juce::XmlElement* findPreset (const juce::XmlElement& presets, int number, bool skipDeleted);

    juce::String fileName;
};
