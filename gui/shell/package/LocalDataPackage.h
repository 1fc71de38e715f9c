#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The maker's folder as one zip file (the local data package): export, import and delete.

    Export stores every regular file below the maker folder, uncompressed, named by its path
    relative to the folder with "/" between parts.

    Import comes in two steps. Unpack reads the package into a scratch sibling (".temp"),
    trusting nothing it declares: the whole directory is checked before a byte is written
    (plain relative names, files and folders only, no file twice, counts and sizes within the limits
    below), and each entry is copied up to its declared size and no further, then checked
    against its CRC. Install then replaces the live folder: under the settings file lock the
    live folder is renamed aside (".replaced") and the unpacked one renamed in; only then
    does the old content become ".old", the copy before it renamed to ".discarded" and
    removed. One previous copy is kept, never a heap of them, and a failed swap leaves both
    the live folder and ".old" as they were. Nothing here follows a symbolic link.

    Unpack and install may run on any thread (install takes the settings file lock only for
    its two renames); export runs on the message thread. One import at a time in the process:
    from unpack to install or discard, the object that unpacked holds the scratch folder, and
    another import is refused.
*/
class LocalDataPackage
{
public:
    /** What a package may hold. The product keeps a handful of files in the maker folder,
        none larger than the 1 MB its settings reader takes (the settings file, "global.conf",
        copies of damaged ones, the help override, the disc report), and other plug-ins of the
        maker each add as much. 2,048 files and 64 MB hold that many times over, and bound
        what a hostile package can make the import write.
    */
    static constexpr int maxEntries = 2048;
    static constexpr juce::int64 maxUnpackedBytes = juce::int64 (64) << 20;

    /** An entry's name in bytes: room for any folder depth the maker's plug-ins use. */
    static constexpr int maxNameBytes = 1024;

    /** Folders are made as files are written, and bounded as files are: the maker's
        plug-ins keep a few, two or three deep. */
    static constexpr int maxFolders = 256;
    static constexpr int maxFolderDepth = 16;

    /** The package file: its data, and 4 kB per entry for the zip's own records (two headers,
        two copies of the name, the extra fields that zip tools add).
    */
    static constexpr juce::int64 maxPackageBytes = maxUnpackedBytes + maxEntries * juce::int64 (4096);

    static constexpr const char* requiredFileName = "global.conf";

    enum class Outcome
    {
        done,
        noLocalData, // export: the maker folder holds no "global.conf"
        tooLarge, // export: more files or bytes than a package may hold
        unzipFailed, // import: the package was refused; the detail says why
        invalidPackage, // import: no zip, or no top-level "global.conf"
        cancelled, // import: the unpack was asked to stop
        failed // a step could not be done; the detail says which
    };

    struct Result
    {
        Outcome outcome = Outcome::done;
        juce::String detail; // why a step failed or a package was refused, in the user's words

        bool succeeded() const noexcept { return outcome == Outcome::done; }
    };

    /** Called by unpack, on its thread, between entries and blocks with the share done so far
        (0 to 1); answering false stops the unpack.
    */
    using Progress = std::function<bool (double fraction)>;

    /** The maker folder and its ".temp" and ".old" siblings. */
    explicit LocalDataPackage (const juce::File& makerFolder);

    /** Removes what this object unpacked and did not install. */
    virtual ~LocalDataPackage();

    /** The maker folder of the user's application-data folder. */
    static juce::File getMakerFolder();

    const juce::File& getLiveFolder() const noexcept { return live; }
    const juce::File& getTemporaryFolder() const noexcept { return temporary; }
    const juce::File& getPreviousFolder() const noexcept { return previous; }

    /** Writes the package to a temporary sibling of the target, then replaces the target;
        on failure the target keeps its old content.
    */
    Result exportTo (const juce::File& target);

    /** Unpacks, then installs: the live folder gets the package's content, the old one goes
        to ".old".
    */
    Result importFrom (const juce::File& package, const Progress& = {});

    /** Unpacks the package into ".temp" and checks that it holds a top-level "global.conf".
        On success the unpacked folder waits there for install; otherwise it is removed.
        Virtual so that a test can hold an import at this step.
    */
    virtual Result unpack (const juce::File& package, const Progress& = {});

    /** Puts what unpack left in place of the live folder, the old content becoming ".old" in
        place of the one before. The progress is asked (with 1) between the removals, which may
        be long; answering false before the swap stops it with nothing changed, after it leaves
        the rest of ".discarded" to the next import.
    */
    Result install (const Progress& = {});

    /** Removes what unpack left; nothing when this object holds no unpacked package. */
    void discardUnpacked();

    /** True only when the live folder is gone afterwards. */
    bool deleteLiveFolder();

protected:
    /** Renames a folder; the swap's steps go through here. */
    virtual bool moveFolder (const juce::File& from, const juce::File& to);

private:
    Result unpackEntries (const juce::File& package, const Progress&);
    Result swapInUnpacked (const Progress&);

    /** The replaced content (aside) becomes ".old", the one before going to ".discarded".
        False, with both where they were, when a rename fails.
    */
    bool keepAsPrevious();

    const juce::File live, temporary, previous, aside, discarded;
    bool holdsTemporary = false;

    JUCE_DECLARE_NON_COPYABLE (LocalDataPackage)
};
