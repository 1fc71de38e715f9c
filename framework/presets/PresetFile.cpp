/*
 * Stores user presets in the settings file by parsing it whole, editing the tree in memory and
 * writing the whole tree back. The manager translates slots to the numbers kept in "_No_", and
 * elements are found by that number. Deleting only sets a flag: lookups for reading skip a flagged
 * element, while lookups for writing still find it, so a later save into the slot revives it. What
 * is read goes through the manager into preset entries, and for the current slot also on to the
 * parameters.
 */
#include "framework/presets/PresetFile.h"

#include "framework/parameters/ParamManager.h"
#include "framework/presets/PresetElement.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
constexpr const char* presetsTag = "presets";
constexpr const char* presetTag = "preset";

juce::XmlElement makePresetElement (const ParamManager& manager,
                                    const PresetEntry& entry,
                                    int number,
                                    const juce::String& name)
{
    juce::XmlElement preset (presetTag);
    preset.setAttribute ("_No_", number);
    preset.setAttribute ("_Name_", name);
    PresetElement::write (manager, entry, preset, true);
    return preset;
}
} // namespace

PresetFile::PresetFile (const juce::String& settingsFileName)
    : fileName (settingsFileName)
{
}

juce::File PresetFile::getFile() const
{
    return juce::File (settingsFilePath (fileName));
}

// Null stands for both a missing file and a refused one, so writePreset tests for existence before
// it calls this.
std::unique_ptr<juce::XmlElement> PresetFile::parse() const
{
    const auto file = getFile();

    if (! file.existsAsFile())
        return {};

    auto root = StrictXmlReader::read (file, SettingsStore::maxFileBytes).element;

    // The user presets of a refused file are hidden, never lost.
    if (root == nullptr)
        SettingsStore::keepRefusedFile (file);

    return root;
}

// Gives the first match in file order. With skipDeleted false a deleted element matches too, which
// lets the caller change it instead of adding a second one with the same number.
juce::XmlElement* PresetFile::findPreset (const juce::XmlElement& presets, int number, bool skipDeleted)
{
    for (auto* preset : presets.getChildIterator())
    {
        if (! preset->getTagName().equalsIgnoreCase (presetTag) || preset->getIntAttribute ("_No_") != number)
            continue;

        if (skipDeleted && PresetElement::readsAsTrue (preset->getStringAttribute ("_Deleted_")))
            continue;

        return preset;
    }

    return nullptr;
}

int PresetFile::findFreeUserSlot (const ParamManager& manager) const
{
    const int firstUser = manager.getFactoryPresetCount();
    // Nothing gets marked when the file is missing or refused, so the search at the end then
    // starts and stops at the first user slot.
    std::vector<bool> taken ((size_t) manager.getNumPresets(), false);

    if (auto root = parse())
    {
        if (auto* presets = PresetElement::findChild (*root, presetsTag))
        {
            for (auto* preset : presets->getChildIterator())
            {
                // A missing "_No_" would read as 0 and could mark a slot that no stored preset
                // holds.
                if (! preset->getTagName().equalsIgnoreCase (presetTag)
                    || PresetElement::readsAsTrue (preset->getStringAttribute ("_Deleted_"))
                    || ! preset->hasAttribute ("_No_"))
                    continue;

                const int slot = manager.slotForPresetNumber (preset->getIntAttribute ("_No_"));

                // The number in the file can be anything, so the slot is checked before it indexes
                // the vector.
                if (manager.isValidSlot (slot))
                    taken[(size_t) slot] = true;
            }
        }
    }

    for (int slot = firstUser; slot < manager.getNumPresets(); ++slot)
        if (! taken[(size_t) slot])
            return slot;

    return -1;
}

bool PresetFile::writePreset (const ParamManager& manager, int slot, const juce::String& name) const
{
    if (! manager.isValidSlot (slot))
        return false;

    const juce::File folder (settingsFilePath ({}));
    folder.createDirectory();

    // Testing the folder itself, not the result of creating it, covers both a folder that was
    // there before and one just made.
    if (! folder.isDirectory())
        return false;

    PresetEntry entry (manager.getNumParameters());
    manager.captureValuesInto (entry);
    const int number = manager.presetNumberForSlot (slot);
    const auto file = getFile();

    if (! file.exists())
    {
        // The parent takes ownership of the child added to it, hence the heap copy of the element.
        juce::XmlElement root (SettingsStore::rootTag);
        root.createNewChildElement (presetsTag)
            ->addChildElement (new juce::XmlElement (makePresetElement (manager, entry, number, name)));
        return writeSettingsElement (file, root);
    }

    // A file that does not parse may still hold the user's settings: never overwrite it.
    auto root = parse();

    if (root == nullptr)
        return false;

    auto* presets = PresetElement::findChild (*root, presetsTag);

    if (presets == nullptr)
        presets = root->createNewChildElement (presetsTag);

    // Deleted elements are searched too: saving into a deleted slot clears the flag and reuses the
    // element. Attributes that the write does not name stay as they were.
    if (auto* preset = findPreset (*presets, number, false))
    {
        if (PresetElement::readsAsTrue (preset->getStringAttribute ("_Deleted_")))
            preset->setAttribute ("_Deleted_", 0);

        preset->setAttribute ("_Name_", name);
        PresetElement::write (manager, entry, *preset, true);
    }
    else
    {
        presets->addChildElement (new juce::XmlElement (makePresetElement (manager, entry, number, name)));
    }

    return writeSettingsElement (file, *root);
}

bool PresetFile::deletePreset (const ParamManager& manager, int slot) const
{
    auto root = parse();

    if (root == nullptr)
        return false;

    auto* presets = PresetElement::findChild (*root, presetsTag);

    if (presets == nullptr)
        return false;

    // The preset's values stay in the file. When the slot has no element the tree is unchanged but
    // still written, and the result is that of the write.
    if (auto* preset = findPreset (*presets, manager.presetNumberForSlot (slot), false))
        preset->setAttribute ("_Deleted_", 1);

    return writeSettingsElement (getFile(), *root);
}

bool PresetFile::readPreset (const ParamManager& manager, int slot, PresetEntry& entry) const
{
    auto root = parse();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (SettingsStore::rootTag))
        return false;

    auto* presets = PresetElement::findChild (*root, presetsTag);

    if (presets == nullptr)
        return false;

    auto* preset = findPreset (*presets, manager.presetNumberForSlot (slot), true);

    if (preset == nullptr)
        return false;

    entry.setName (preset->getStringAttribute ("_Name_"));
    manager.readPresetElement (entry, *preset);
    return true;
}

void PresetFile::reloadCurrentPreset (ParamManager& manager) const
{
    // The revert comes first, so the stored preset is laid over the slot's built-in content and
    // not over the user's edits. Without a stored preset the revert is all that happens.
    manager.revertCurrentPreset();

    const int slot = manager.getCurrentPreset();
    auto& entry = manager.getSlot (slot);
    PresetEntry stored (manager.getNumParameters());
    // Reading into a copy leaves the slot untouched when the lookup fails, and keeps the old name
    // for the comparison below.
    stored.assign (entry);

    if (! readPreset (manager, slot, stored))
        return;

    if (stored.name != entry.name)
        manager.markPresetNamesChanged();

    // Since assign leaves the partial flag alone, it is carried over separately. The modified flag
    // is cleared last because assign brings along the copy's flag, which a changed name sets.
    entry.assign (stored);
    entry.partial = stored.partial;
    entry.modified = false;
    manager.applyPreset (entry, false, true);
}

void PresetFile::readStoredUserPresets (ParamManager& manager) const
{
    auto root = parse();

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (SettingsStore::rootTag))
        return;

    auto* presets = PresetElement::findChild (*root, presetsTag);

    if (presets == nullptr)
        return;

    // The wanted elements are copied under a parent of their own, so deleted presets and those of
    // other slots never reach readPresetsElement.
    juce::XmlElement userPresets (presetsTag);
    std::vector<int> slots;

    for (auto* preset : presets->getChildIterator())
    {
        const int slot = manager.slotForPresetNumber (preset->getIntAttribute ("_No_"));

        if (preset->getTagName().equalsIgnoreCase (presetTag) && preset->hasAttribute ("_No_")
            && manager.isUserSlot (slot) && ! PresetElement::readsAsTrue (preset->getStringAttribute ("_Deleted_")))
        {
            userPresets.addChildElement (new juce::XmlElement (*preset));
            slots.push_back (slot);
        }
    }

    manager.readPresetsElement (userPresets);

    // This must follow the read, which fills the slots; earlier it would store the old values as
    // defaults. A number that occurs twice lists its slot twice, and the repeated call changes
    // nothing.
    for (int slot : slots)
        manager.getSlot (slot).takeValuesAsDefaults();
}
