#pragma once

#include "framework/parameters/ParamList.h"
#include "framework/settings/FileStamp.h"

/**
    The framework's global settings, shared by every plug-in of the maker through
    "global.conf" in the maker's folder: one child element of the root per setting, its
    tag the parameter's id and its text the value text.

    Each processor has its own list; instances meet only through the file, whose changes
    are seen by its FileStamp. Message thread and processor construction only; takes no lock.
*/
class GlobalParamList : public ParamList
{
public:
    /** The settings the processor base creates, by index. */
    enum Index
    {
        sliderMode,
        mouseSensitivity,
        useOpenGL,
        checkForUpdate,
        showUpdateNotifications,
        cacheAnalyzedAudioFiles,
        installationId,
        numSettings
    };

    static constexpr const char* defaultFileName = "global.conf";

    /** A larger file is damaged; it holds a handful of settings. */
    static constexpr size_t maxFileBytes = 256 * 1024;

    explicit GlobalParamList (int count = numSettings);
    ~GlobalParamList() override;

    /** Fills the slots with the framework's settings; the installation id defaults to a new
        random number, which a value in the file replaces.
    */
    void createSettings();

    /** Remembers the name, loads the file and remembers its path and stamp. */
    void setFile (const juce::String& name);

    /** Applies the values of the named file. A missing file, or a readable one that lacks a
        saved setting, is written back with the current values; a damaged file is left alone.
    */
    void load (const juce::String& name);

    /** Writes every setting not marked "not saved" into the named file, keeping its other
        content. A file that exists but cannot be read is first copied aside, so nothing of it
        is lost. Returns whether the file was written; SettingsSaveStatus learns why it was not.
    */
    bool save (const juce::String& name);

    /** save() of the list's own file; on success remembers the file's new stamp, so the own
        write does not cause a reload.
    */
    bool saveAndRemember();

    /** At most once a second: reloads the file when its stamp differs from the remembered one. */
    void poll();
    void poll (juce::int64 nowMs);

    const juce::String& getFileName() const noexcept { return fileName; }
    const juce::String& getFullPath() const noexcept { return fullPath; }
    /** The remembered stamp's last-write time, as getLastWriteTimeMs. */
    juce::int64 getModificationTimeMs() const noexcept { return stamp.lastWriteTimeMs; }
    juce::int64 getLastPollTimeMs() const noexcept { return lastPollTimeMs; }

    /** The sibling a damaged file is copied to before it is replaced. */
    static juce::File getDamagedCopyFile (const juce::File& file);

private:
    juce::String fileName;
    juce::String fullPath;
    FileStamp stamp;
    juce::int64 lastPollTimeMs = 0;
};
