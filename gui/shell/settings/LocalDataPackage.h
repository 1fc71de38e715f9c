#pragma once

#include <juce_core/juce_core.h>

/**
    The maker's folder as one zip file (the local data package): export, import and delete.

    Export stores every regular file below the maker folder, uncompressed, named by its path
    relative to the folder with "/" between parts. Import unpacks into a scratch sibling
    (".temp") entry by entry with checks of its own: regular files only, relative names
    without "..", drive or empty parts, a bounded count and size. A valid package then
    replaces the live folder: the live content is first copied into the ".old" sibling and
    verified, then, under the settings file lock, the live folder is renamed aside and the
    unpacked one renamed in. Any failure leaves the live folder as it was. Nothing here
    follows a symbolic link.

    Message thread; takes the settings file lock only around the swap, which the audio
    thread never takes.
*/
class LocalDataPackage
{
public:
    static constexpr int maxEntries = 10000;
    static constexpr juce::int64 maxUnpackedBytes = juce::int64 (1) << 30;
    static constexpr const char* requiredFileName = "global.conf";

    enum class Outcome
    {
        done,
        noLocalData, // export: the maker folder holds no "global.conf"
        tooLarge, // export: more files or bytes than a package may hold
        unzipFailed, // import: an entry was refused or could not be unpacked
        invalidPackage, // import: no zip, or no top-level "global.conf"
        failed // a step could not be done; the detail says which
    };

    struct Result
    {
        Outcome outcome = Outcome::done;
        juce::String detail; // why a failed step failed

        bool succeeded() const noexcept { return outcome == Outcome::done; }
    };

    /** The maker folder and its ".temp" and ".old" siblings. */
    explicit LocalDataPackage (const juce::File& makerFolder);
    virtual ~LocalDataPackage() = default;

    /** The maker folder of the user's application-data folder. */
    static juce::File getMakerFolder();

    const juce::File& getLiveFolder() const noexcept { return live; }
    const juce::File& getTemporaryFolder() const noexcept { return temporary; }
    const juce::File& getPreviousFolder() const noexcept { return previous; }

    /** Writes the package to a temporary sibling of the target, then replaces the target;
        on failure the target keeps its old content.
    */
    Result exportTo (const juce::File& target);

    /** Replaces the live folder with the package's content, keeping the old one in ".old". */
    Result importFrom (const juce::File& package);

    /** True only when the live folder is gone afterwards. */
    bool deleteLiveFolder();

protected:
    /** Renames a folder; the swap's steps go through here. */
    virtual bool moveFolder (const juce::File& from, const juce::File& to);

private:
    Result unpack (const juce::File& package);
    Result copyIntoPrevious();
    Result swapInUnpacked();

    const juce::File live, temporary, previous, aside;

    JUCE_DECLARE_NON_COPYABLE (LocalDataPackage)
};
