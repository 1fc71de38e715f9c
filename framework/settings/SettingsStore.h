#pragma once

#include "framework/settings/FileStamp.h"
#include "framework/settings/Maker.h"

#include <juce_core/juce_core.h>

/** The full path of a file in the maker's folder (Maker::folderName) in the user's
    application-data folder; an empty name gives the folder itself. Creates nothing.
*/
juce::String settingsFilePath (const juce::String& name);

/** Writes an element in the one text format of every settings file: XML header with
    encoding "UTF-8", lines wrapped at 255 characters, "\r\n" line ends. The file is
    replaced through a new sibling, so a failed write leaves the old file whole. A link
    stays a link: the file it names is replaced, and keeps its permissions as any replaced
    file does. A file nobody may write is left alone. Returns false when nothing could be
    written (also for a folder at the path); SettingsSaveStatus learns either outcome.
*/
bool writeSettingsElement (const juce::File& file, const juce::XmlElement& element);

/** The file's last-write time in milliseconds since 1970-01-01 UTC, 0 when it cannot be
    read. JUCE reports whole seconds on Linux, which would hide a second write within the
    same second as a load; this keeps the milliseconds.
*/
juce::int64 getLastWriteTimeMs (const juce::File& file);

/** True when the store's generation differs from the remembered one, which then takes it.
    Observers use it to notice that some instance of the process wrote or reloaded settings.
*/
bool settingsGenerationChanged (int& rememberedGeneration);

//==============================================================================
/**
    Whether the settings files of the process can be saved, so that a user whose changes
    would be gone after a restart hears of it. Every write of a settings file, and every
    write skipped because its file was refused, notes its outcome here per file; the
    editor takes the news. Any thread; its own lock is taken last and held briefly.
*/
class SettingsSaveStatus
{
public:
    /** The file could not be saved; why reads as the end of "Settings cannot be saved: ". */
    static void noteFailed (const juce::File& file, const juce::String& why);

    /** The file was saved: a later failure of it is news again. */
    static void noteSaved (const juce::File& file);

    /** True, with the text to show, for a failure nobody has taken yet; each failing file is
        told once until it is saved again.
    */
    static bool takeUntoldFailure (juce::String& text);

    /** Whether some file could not be saved at its last write. */
    static bool isFailing();

    /** Forgets every outcome; for tests. */
    static void reset();

    SettingsSaveStatus() = delete;
};

//==============================================================================
/**
    The process-wide in-memory copy of the product settings file: sections are child
    elements of the root, settings are their attributes, values are always text.

    Every plug-in instance of the process shares it; SettingsFile reads and writes it.
    Locks, always taken in this order: a caller's own lock (the parameter controller's),
    then the store lock, then the file lock. The store lock guards the root and its
    content; the file lock serialises reading and writing the file on disk, and is also
    the lock of the preset operations that edit the same file directly.
*/
class SettingsStore
{
public:
    static constexpr const char* makerFolderName = Maker::folderName;
    static constexpr const char* rootTag = Maker::settingsRootTag;

    /** A larger settings file is damaged: it is read no further, and never overwritten. */
    static constexpr size_t maxFileBytes = 1 << 20;

    /** The sibling a damaged settings file is copied to, so that nothing of it is lost. */
    static juce::File getDamagedCopyFile (const juce::File& file);

    /** Copies a regular file to getDamagedCopyFile; the copy, or none when no whole copy
        could be made (a copy that is not whole is removed).
    */
    static juce::File copyAside (const juce::File& file);

    static juce::CriticalSection& getStoreLock() noexcept;
    static juce::CriticalSection& getFileLock() noexcept;

    /** Creates the maker's folder when missing (false, and nothing changes, when that
        fails), puts the file's full path into fullPath and replaces the root with the
        parsed file, or with a new empty root when there is no file. True only for a
        parsed root whose tag is the maker's root tag. A file that does not parse leaves
        the store without a root and is copied aside once, before anything could replace
        it. The caller holds the store lock and the file lock.
    */
    static bool loadOrCreate (const juce::String& name, juce::String& fullPath);

    /** The first child element whose tag equals the name, ignoring case; null when none does. */
    static juce::XmlElement* findSection (const juce::XmlElement& root, const juce::String& name);

    /** Looks up section (case ignored) and key (exact), else the alternative key; value
        is written only when the result is true.
    */
    static bool getValue (const juce::XmlElement* root,
                          const juce::String& section,
                          const juce::String& key,
                          const juce::String& alternativeKey,
                          juce::String& value);

    /** Sets section/key = value, appending the section or the key at the end when missing.
        Names that are not valid XML names are refused, since they would make the written
        file unreadable. Returns whether the root was changed.
    */
    static bool setValue (juce::XmlElement& root,
                          const juce::String& section,
                          const juce::String& key,
                          const juce::String& value);

    /** Copies a settings file that was refused aside, once for each version of it, so that
        its content outlives whatever replaces it later. The caller holds the file lock.
    */
    static void keepRefusedFile (const juce::File& file);

    static int getGeneration() noexcept;

    /** Frees the root and forgets the refused file it saw; the last processor of the process
        calls it. The next access loads the file again.
    */
    static void release();

private:
    friend class SettingsFile;

    // All of these belong to the caller that holds the store lock.
    static juce::XmlElement* getRoot() noexcept;
    static const FileStamp& getLoadedStamp() noexcept;

    /** Why the store has no root, as the end of "Settings cannot be saved: "; the caller
        also holds the file lock. */
    static juce::String describeMissingRoot (const juce::String& name);
    static void setLoadedStamp (const FileStamp& stamp) noexcept;
    static void advanceGeneration() noexcept;

    SettingsStore() = delete;
};
