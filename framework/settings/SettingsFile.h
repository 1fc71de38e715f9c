#pragma once

#include <juce_core/juce_core.h>

/**
    One settings file of the maker's folder (the one the product names for itself),
    read and written by section and key through the process-wide SettingsStore.

    Reads answer from the store's copy; every changed value is written to the file at
    once; the copy is reloaded when the file's stamp (FileStamp) differs from the last
    load, so values another process wrote are kept. A file that does not parse leaves the
    store without a root: reads answer false and writes are skipped, so it is never
    overwritten (a copy of it is kept aside). A write that is skipped or fails is told to
    SettingsSaveStatus. Takes the store lock, then the file lock; a caller may hold its own lock
    around any call but must not hold either of those two.
*/
class SettingsFile
{
public:
    explicit SettingsFile (const juce::String& name);

    const juce::String& getFileName() const noexcept { return fileName; }

    /** Empty until the first load has found the maker's folder. */
    juce::String getFullPath() const;

    /** Loads the file again when there is no store yet or its stamp differs from the last load. */
    void reloadIfChanged();

    /** True and the value when the section (case ignored) holds the key (exact). */
    bool getSetting (const juce::String& section, const juce::String& key, juce::String& value);

    /** Stores the value and writes the file; nothing happens when it is already stored. */
    void setSetting (const juce::String& section, const juce::String& key, const juce::String& value);

private:
    void reloadIfChangedLocked();

    const juce::String fileName;
    juce::String fullPath; // guarded by the store lock

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
