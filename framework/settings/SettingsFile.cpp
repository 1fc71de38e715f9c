#include "framework/settings/SettingsFile.h"

#include "framework/settings/SettingsStore.h"

namespace
{
juce::File fileAt (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

SettingsFile::SettingsFile (const juce::String& name)
    : fileName (name)
{
}

juce::String SettingsFile::getFullPath() const
{
    const juce::ScopedLock storeLock (SettingsStore::getStoreLock());
    return fullPath;
}

void SettingsFile::reloadIfChanged()
{
    const juce::ScopedLock storeLock (SettingsStore::getStoreLock());
    reloadIfChangedLocked();
}

void SettingsFile::reloadIfChangedLocked()
{
    const auto file = fileAt (fullPath);

    if (SettingsStore::getRoot() != nullptr && file.existsAsFile()
        && getFileStamp (file) == SettingsStore::getLoadedStamp())
        return;

    const juce::ScopedLock fileLock (SettingsStore::getFileLock());

    if (SettingsStore::loadOrCreate (fileName, fullPath))
    {
        SettingsStore::setLoadedStamp (getFileStamp (fileAt (fullPath)));
        SettingsStore::advanceGeneration();
    }
}

bool SettingsFile::getSetting (const juce::String& section, const juce::String& key, juce::String& value)
{
    const juce::ScopedLock storeLock (SettingsStore::getStoreLock());

    if (SettingsStore::getRoot() == nullptr)
        reloadIfChangedLocked();

    return SettingsStore::getValue (SettingsStore::getRoot(), section, key, {}, value);
}

void SettingsFile::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    const juce::ScopedLock storeLock (SettingsStore::getStoreLock());

    juce::String stored;

    if (SettingsStore::getValue (SettingsStore::getRoot(), section, key, {}, stored) && stored == value)
        return;

    // Held from the reload to the write, so that a preset written to the same file by
    // another thread in between is not overwritten with the copy read before it.
    const juce::ScopedLock fileLock (SettingsStore::getFileLock());

    reloadIfChangedLocked();

    auto* root = SettingsStore::getRoot();

    if (root == nullptr)
    {
        // The value lives in memory only: the user must hear that it is gone after a restart.
        SettingsSaveStatus::noteFailed (juce::File (settingsFilePath (fileName)), SettingsStore::describeMissingRoot (fileName));
        return;
    }

    if (! SettingsStore::setValue (*root, section, key, value))
        return;

    writeSettingsElement (fileAt (fullPath), *root);
    SettingsStore::advanceGeneration();
}
