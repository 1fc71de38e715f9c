/*
 * Moves values and properties between the live parameters, a bank of preset slots, a stored copy
 * of that bank and two snapshots, A and B. Loading, switching and copying first capture the live
 * state into the current slot and the snapshots, then apply the wanted entry, so edits stay in the
 * bank until a revert fetches the stored copy. Saving writes the file first and changes the bank
 * only on success. initPresetSlots must run once parameters and properties are set and before
 * presets are read, since it fixes the known property keys. Changes of slot or names raise flags
 * that the take methods clear.
 */
#include "framework/parameters/ParamManager.h"

#include "framework/presets/PresetElement.h"
#include "framework/presets/PresetFile.h"
#include "framework/settings/Maker.h"

#include <cmath>

// Factory slots come first and user slots follow: with 128 presets of which 32 are user presets,
// factoryCount is 96 and slot 96 is the first user slot.
ParamManager::ParamManager (int numParameters, int numPresets, int numUserPresets)
    : ParamList (numParameters)
    , bank ((size_t) juce::jmax (0, numPresets), PresetEntry (numParameters))
    , storedBank ((size_t) juce::jmax (0, numPresets), PresetEntry (numParameters))
    , factoryCount (juce::jmax (0, numPresets - numUserPresets))
    , userCount (numUserPresets)
    , snapshotA (numParameters)
    , snapshotB (numParameters)
{
}

//==============================================================================
const juce::String& ParamManager::getProperty (const juce::String& key) const
{
    // Static, because the result is a reference and must outlive the call when the key is missing.
    static const juce::String empty;
    const auto found = properties.find (key);
    return found != properties.end() ? found->second : empty;
}

void ParamManager::setProperty (const juce::String& key, const juce::String& value)
{
    properties[key] = value;
}

void ParamManager::mergeProperties (const PropertyMap& changes)
{
    for (const auto& [key, value] : changes)
        properties[key] = value;
}

// Needs at least one preset, as the snapshots are taken from the front of the bank. Every slot
// starts out with the live values and properties.
void ParamManager::initPresetSlots()
{
    buildDefaultSnapPoints();

    // Only the keys present now are read from preset elements later; an attribute with another
    // name is not taken as a property.
    for (const auto& property : properties)
        propertyKeys.insert (property.first);

    // A full preset starts from these when it is read, so a key it leaves out gets its default and
    // not a leftover value.
    defaultProperties = properties;

    for (int slot = 0; slot < getNumPresets(); ++slot)
    {
        auto& entry = bank[(size_t) slot];

        if (slot == 0)
            entry.name = "Default";
        else if (slot < factoryCount)
            entry.name = juce::String::formatted ("PRST%03d", slot);
        else
            entry.name = juce::String::formatted ("USER%03d", slot - factoryCount + 1);

        captureValuesInto (entry);
        entry.takeValuesAsDefaults();
    }

    storedBank = bank;
    snapshotA = bank.front();
    snapshotB = bank.front();
}

void ParamManager::setSampleRateDependentChanged()
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto& parameter = getParameter (i);

        // Only the value bit is raised; the value itself stays, but what is derived from it
        // depends on the rate.
        if ((parameter.getKindFlags() & Parameter::kindSampleRateDependent) != 0)
            parameter.setChangeFlags (Parameter::changeValue);
    }
}

//==============================================================================
void ParamManager::captureValuesInto (PresetEntry& entry) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        entry.setValue (i, getParameter (i).getValue(), true);

    entry.properties = properties;
}

void ParamManager::captureDefaultsInto (PresetEntry& entry) const
{
    for (int i = 0; i < getNumParameters() && i < (int) entry.defaults.size(); ++i)
        entry.defaults[(size_t) i] = getParameter (i).getDefaultValue();
}

// Runs before the live values are replaced, since edits reach the bank and the snapshots only
// here. Between captures those entries may lag behind the parameters.
void ParamManager::captureCurrentValues()
{
    captureValuesInto (bank[(size_t) currentPreset]);

    // While linked, A and B both follow the live state, so they stay equal until a copy unlinks
    // them.
    if (linked)
    {
        captureValuesInto (snapshotA);
        captureValuesInto (snapshotB);
    }
    else
    {
        captureValuesInto (getActiveSnapshot());
    }
}

// With partialAware, parameters flagged to be kept on load are skipped, and a partial entry
// touches only the parameters in its mask. Without it, the whole entry is applied, as reverts and
// snapshots need.
void ParamManager::applyPreset (const PresetEntry& entry, bool partialAware, bool force)
{
    const auto onlyMasked = partialAware && entry.partial;

    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto& parameter = getParameter (i);

        if (partialAware && (parameter.getKindFlags() & Parameter::kindKeepOnPresetLoad) != 0)
            continue;

        if (onlyMasked && ! entry.isInMask (i))
            continue;

        parameter.setValue (entry.getValue (i), force);
        parameter.setDefaultValue (entry.getDefault (i));
    }

    // A partial entry holds only the properties it names, so replacing the whole map would drop
    // the others.
    if (onlyMasked)
        mergeProperties (entry.properties);
    else
        properties = entry.properties;
}

void ParamManager::loadPreset (int slot, bool partialAware)
{
    if (! isValidSlot (slot))
        return;

    // The capture comes first so that edits to the preset being left stay in its slot. If slot is
    // already the current one, it overwrites that slot and the load brings the live values back;
    // getting the stored content takes revertCurrentPreset.
    captureCurrentValues();
    applyPreset (bank[(size_t) slot], partialAware, true);

    if (slot != currentPreset)
    {
        currentPreset = slot;
        presetChanged = true;
    }

    presetLoaded = true;
}

// Makes the slot current without capturing or applying anything, for a caller whose live values
// already belong to it.
void ParamManager::adoptCurrentPreset (int slot)
{
    if (! isValidSlot (slot))
        return;

    if (slot != currentPreset)
    {
        currentPreset = slot;
        presetChanged = true;
    }

    presetLoaded = true;
}

// Replaces the current slot and the live values by the stored copy. The result is true for slot 0
// and user slots, and otherwise tells whether the name changed.
bool ParamManager::revertCurrentPreset()
{
    auto& entry = bank[(size_t) currentPreset];
    const auto oldName = entry.name;

    entry.assign (storedBank[(size_t) currentPreset]);
    const auto nameChanged = entry.name != oldName;

    if (nameChanged)
        presetNamesChanged = true;

    applyPreset (entry, false, true);

    // Clearing used makes a user slot free and no longer selectable, and makes slot 0 count as not
    // stored in the file.
    if (currentPreset == 0 || isUserSlot (currentPreset))
    {
        entry.modified = false;
        entry.used = false;
        return true;
    }

    return nameChanged;
}

void ParamManager::resetToStoredPresets()
{
    // Whoever shows the current slot and the names hears of both: a restore starts here.
    presetChanged = presetChanged || currentPreset != 0;
    presetNamesChanged = true;
    bank = storedBank;
    // Slot and snapshot side are set directly, with no capture: the live values are being
    // discarded and must not leak into the restored bank.
    currentPreset = 0;
    activeB = false;
    applyPreset (bank.front(), false, true);
    snapshotA = bank.front();
    snapshotB = bank.front();
    linked = true;
}

// Compares exactly, with no tolerance and no parameter left out, unlike differsFromStored.
bool ParamManager::valuesAndPropertiesMatch (const PresetEntry& entry) const
{
    for (int i = 0; i < getNumParameters(); ++i)
        if (getParameter (i).getValue() != entry.getValue (i))
            return false;

    return properties == entry.properties;
}

bool ParamManager::isCurrentPresetModified() const
{
    return differsFromStored (storedBank[(size_t) currentPreset], false);
}

// The name is taken from the bank, the values and properties from the live state. With byText, two
// values count as equal when they display the same text, so differences too small to show are
// ignored.
bool ParamManager::differsFromStored (const PresetEntry& stored, bool byText) const
{
    if (bank[(size_t) currentPreset].name != stored.name)
        return true;

    // Presets do not carry these: the quality keeps its value on loads and the unsaved ones
    // follow the host, so neither makes a preset differ.
    constexpr auto keptOnLoad = Parameter::kindKeepOnPresetLoad | Parameter::kindNotSaved;

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& p = getParameter (i);

        if ((p.getKindFlags() & keptOnLoad) != 0 || (stored.partial && ! stored.isInMask (i)))
            continue;

        if (byText ? p.getTextForValue (p.getValue()) != p.getTextForValue (stored.getValue (i))
                   : p.getValue() != stored.getValue (i))
            return true;
    }

    if (! stored.partial)
        return properties != stored.properties;

    // Only the properties a partial preset names are compared, as loading it leaves the others
    // alone.
    for (const auto& [key, value] : stored.properties)
        if (getProperty (key) != value)
            return true;

    return false;
}

bool ParamManager::matchesInactiveSnapshot() const
{
    return valuesAndPropertiesMatch (activeB ? snapshotA : snapshotB);
}

//==============================================================================
void ParamManager::loadFactoryPresets (const juce::XmlElement& presets)
{
    readPresetsElement (presets);

    // Defaults are taken before the bank is copied, so the stored copy carries them too.
    for (auto& entry : bank)
        entry.takeValuesAsDefaults();

    storedBank = bank;

    const auto& current = bank[(size_t) currentPreset];
    applyPreset (current, false, true);
    snapshotA = current;
    snapshotB = current;

    // applyPreset has just set the defaults of the current preset; this replaces them with the
    // values of slot 0, whichever slot is current.
    for (int i = 0; i < getNumParameters(); ++i)
        getParameter (i).setDefaultValue (bank.front().getValue (i));
}

void ParamManager::readPresetsElement (const juce::XmlElement& presets)
{
    // Stands in for a missing number and advances only for presets that were read: deleted ones
    // and those without a valid slot use up no number. Three unnumbered presets, the second
    // deleted, land in slots 0 and 1.
    int runningNumber = 1;

    for (auto* preset : presets.getChildIterator())
    {
        if (! preset->getTagName().equalsIgnoreCase ("preset") || PresetElement::readsAsTrue (preset->getStringAttribute ("_Deleted_")))
            continue;

        const auto slot = slotForPresetNumber (preset->getIntAttribute ("_No_", runningNumber));

        if (! isValidSlot (slot))
            continue;

        if (preset->hasAttribute ("_Name_"))
            setSlotName (slot, preset->getStringAttribute ("_Name_"));

        // The values may sit in a child element or directly on the preset element; both forms are
        // read.
        const auto* values = PresetElement::findChild (*preset, Maker::settingsRootTag);
        readPresetElement (bank[(size_t) slot], values != nullptr ? *values : *preset);
        ++runningNumber;
    }
}

// Fills the entry from text attributes first and the plain numbers of the "logical" child second,
// trying the parameter's id before its legacy id.
void ParamManager::readPresetElement (PresetEntry& entry, const juce::XmlElement& element) const
{
    const auto* logical = PresetElement::findChild (element, "logical");
    entry.partial = PresetElement::readsAsTrue (element.getStringAttribute ("_Partial_"));

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& parameter = getParameter (i);
        // The entry's own value is the starting point, so a parameter missing from the element
        // keeps what the slot had.
        auto value = entry.getValue (i);

        const auto readName = [&] (const juce::String& name)
        {
            if (element.hasAttribute (name))
            {
                // An unreadable text still leaves the parameter's present value as its result.
                if (parameter.getValueForText (element.getStringAttribute (name), value))
                    return true;
            }

            if (logical != nullptr && logical->hasAttribute (name))
            {
                // JUCE reads "nan" and "inf" too; such a number is no value.
                const auto number = logical->getStringAttribute (name).getDoubleValue();

                if (std::isfinite (number))
                {
                    value = number;
                    return true;
                }
            }

            return false;
        };

        const auto found = readName (parameter.getID())
                           || (parameter.hasLegacyID() && readName (parameter.getLegacyID()));

        // In a partial preset only the parameters found are marked as carried; in a full one all
        // are.
        entry.setValue (i, value, found || ! entry.partial);
    }

    if (entry.partial)
        entry.properties.clear();
    else
        entry.properties = defaultProperties;

    for (const auto& key : propertyKeys)
        if (element.hasAttribute (key))
            entry.properties[key] = element.getStringAttribute (key);

    // Having been read is what makes a user slot selectable.
    entry.used = true;
}

//==============================================================================
bool ParamManager::isSelectable (int slot) const noexcept
{
    return isValidSlot (slot) && (slot < factoryCount || bank[(size_t) slot].used);
}

bool ParamManager::isFreeUserSlot (int slot) const noexcept
{
    return isUserSlot (slot) && ! bank[(size_t) slot].used;
}

// Numbers from 1000 up address user slots and smaller ones count from 1: with factoryCount 96,
// 1002 gives slot 98 and 5 gives slot 4. Zero and negative numbers give -1. The result can lie
// past the bank, so callers check it with isValidSlot.
int ParamManager::slotForPresetNumber (int number) const noexcept
{
    // Numbers come from hand-editable files: nothing here may overflow.
    if (number >= 1000)
        return factoryCount + (number - 1000);

    return number > 0 ? number - 1 : -1;
}

// The inverse of slotForPresetNumber: with factoryCount 96, slot 98 gives 1002 and slot 4 gives 5.
int ParamManager::presetNumberForSlot (int slot) const noexcept
{
    return slot < factoryCount ? slot + 1 : 1000 + slot - factoryCount;
}

// Skips unused user slots and does not wrap around: -1 means there is nothing before the current
// preset.
int ParamManager::previousSelectablePreset() const noexcept
{
    for (int slot = currentPreset - 1; slot >= 0; --slot)
        if (isSelectable (slot))
            return slot;

    return -1;
}

int ParamManager::nextSelectablePreset() const noexcept
{
    for (int slot = currentPreset + 1; slot < getNumPresets(); ++slot)
        if (isSelectable (slot))
            return slot;

    return -1;
}

bool ParamManager::loadFoundSlot (int slot)
{
    if (slot < 0)
        return false;

    loadPreset (slot, true);
    return true;
}

bool ParamManager::selectPreviousPreset()
{
    return loadFoundSlot (previousSelectablePreset());
}

bool ParamManager::selectNextPreset()
{
    return loadFoundSlot (nextSelectablePreset());
}

juce::String ParamManager::getPresetName (int slot) const
{
    return isValidSlot (slot) ? bank[(size_t) slot].name : juce::String();
}

// Does not check the slot; callers do that first. The names flag is raised only when the entry
// accepts the name.
bool ParamManager::setSlotName (int slot, const juce::String& newName)
{
    if (! bank[(size_t) slot].setName (newName))
        return false;

    presetNamesChanged = true;
    return true;
}

bool ParamManager::renamePreset (int slot, const juce::String& newName)
{
    // Slot 0 cannot be renamed until some preset has been loaded or adopted.
    if (! isValidSlot (slot) || (slot == 0 && ! presetLoaded))
        return false;

    return setSlotName (slot, newName);
}

// Reading clears the flag, so one change is reported to one caller only.
bool ParamManager::takePresetChanged() noexcept
{
    return std::exchange (presetChanged, false);
}

bool ParamManager::takePresetNamesChanged() noexcept
{
    return std::exchange (presetNamesChanged, false);
}

//==============================================================================
void ParamManager::selectSnapshot (int slot)
{
    // Must precede the change of activeB, because the capture goes to the side still active.
    captureCurrentValues();
    // Not forced, unlike a preset load, so the parameters can tell values that stay equal on both
    // sides.
    applyPreset (getSnapshot (slot), false, false);
    activeB = slot == 1;
}

void ParamManager::copyAToB()
{
    copySnapshot (0);
}

void ParamManager::copyBToA()
{
    copySnapshot (1);
}

void ParamManager::copySnapshot (int fromSlot)
{
    const int toSlot = 1 - fromSlot;

    // Brings the source up to date when it is the active side; otherwise its latest edits would be
    // missing from the copy.
    captureCurrentValues();
    getSnapshot (toSlot).assign (getSnapshot (fromSlot));

    // The live values follow only when the target is the active side: copying A to B while B is
    // active changes what is heard, while A is active it does not.
    if (activeB == (toSlot == 1))
        applyPreset (getSnapshot (toSlot), false, true);

    // From here on captures reach the active side only, so A and B can drift apart.
    linked = false;
}

//==============================================================================
void ParamManager::writePresetElement (const PresetEntry& entry, juce::XmlElement& element, bool withLogical) const
{
    PresetElement::write (*this, entry, element, withLogical);
}

void ParamManager::writeStateElement (juce::XmlElement& element) const
{
    PresetElement::writeState (*this, element);
}

//==============================================================================
int ParamManager::findFreeUserSlotInFile (const juce::String& fileName) const
{
    return PresetFile (fileName).findFreeUserSlot (*this);
}

bool ParamManager::saveCurrentPresetToFile (const juce::String& fileName)
{
    // Written first, so that a failed write leaves the slot as it was.
    if (! PresetFile (fileName).writePreset (*this, currentPreset, getPresetName (currentPreset)))
        return false;

    auto& entry = bank[(size_t) currentPreset];

    if (! entry.used)
    {
        entry.used = true;
        presetNamesChanged = true;
    }

    captureCurrentValues();
    return true;
}

bool ParamManager::deleteUserPresetInFile (const juce::String& fileName, int slot) const
{
    return PresetFile (fileName).deletePreset (*this, slot);
}

void ParamManager::reloadCurrentPresetFromFile (const juce::String& fileName)
{
    PresetFile (fileName).reloadCurrentPreset (*this);
}

// Slot 0 counts only once a default has been saved or read, which its used flag records.
bool ParamManager::isStoredInFile (int slot) const noexcept
{
    return isUserSlot (slot) || (slot == 0 && isValidSlot (0) && bank.front().used);
}

// A slot that can live in the file is reloaded from there; a factory slot goes back to the stored
// bank.
void ParamManager::returnToStoredState (const juce::String& fileName)
{
    if (isStoredInFile (currentPreset))
        reloadCurrentPresetFromFile (fileName);
    else
        revertCurrentPreset();
}

bool ParamManager::storeUserPreset (const juce::String& fileName, int slot, const juce::String& name)
{
    if (! isUserSlot (slot))
        return false;

    // Written first, so that a failed write leaves the bank as it was.
    if (! PresetFile (fileName).writePreset (*this, slot, name))
        return false;

    auto& entry = bank[(size_t) slot];
    // The values must be in the target slot before returnToStoredState, which overwrites the live
    // ones.
    captureValuesInto (entry);
    entry.setName (name);

    // The preset being left goes back to its stored state; a stored default stays stored.
    if (currentPreset != slot)
        returnToStoredState (fileName);

    // Its capture stores the restored values in the preset being left, then the new slot becomes
    // current with the values saved above. Not partial-aware, so every parameter is applied.
    loadPreset (slot, false);
    bank[(size_t) slot].used = true;
    presetNamesChanged = true;
    return true;
}

bool ParamManager::saveAsDefaultState (const juce::String& fileName)
{
    if (! isValidSlot (0) || ! PresetFile (fileName).writePreset (*this, 0, getPresetName (0)))
        return false;

    // Slot 0 gets the live values before the load, which then finds them there; the preset being
    // left keeps its edits in the bank.
    captureValuesInto (bank.front());
    loadPreset (0, false);

    if (! bank.front().used)
    {
        bank.front().used = true;
        presetNamesChanged = true;
    }

    return true;
}

bool ParamManager::revertDefaultState (const juce::String& fileName)
{
    // Removed from the file first: a stored default that stays there would come back with the
    // next instance, so a failed removal leaves everything as it was.
    if (! isValidSlot (0))
        return false;

    // Scratch entry: the read only tells whether the file holds a default, so that a missing one
    // does not count as a failed removal.
    PresetEntry stored (getNumParameters());

    if (PresetFile (fileName).readPreset (*this, 0, stored) && ! deleteUserPresetInFile (fileName, 0))
        return false;

    // Makes slot 0 current first, because revertCurrentPreset works on the current slot; for slot
    // 0 it returns true.
    loadPreset (0, false);
    return revertCurrentPreset();
}
