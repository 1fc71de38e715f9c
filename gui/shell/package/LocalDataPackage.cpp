#include "gui/shell/package/LocalDataPackage.h"

#include "framework/settings/SettingsStore.h"
#include "framework/state/RegularFileStream.h"
#include "framework/state/StrictXmlReader.h"
#include "gui/shell/package/PackageArchive.h"

#include <atomic>
#include <cstring>
#include <set>

namespace
{
constexpr int exportBufferBytes = 16384;
constexpr int copyBlockBytes = 65536;

/** Regular files below the folder, links neither listed nor entered. False when more
    than the package limits allow.
*/
bool collectFiles (const juce::File& folder, juce::Array<juce::File>& files, juce::int64& bytes, int& folders, int depth = 0)
{
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (child.isSymbolicLink())
            continue;

        if (child.isDirectory())
        {
            if (++folders > LocalDataPackage::maxFolders || depth + 1 > LocalDataPackage::maxFolderDepth
                || ! collectFiles (child, files, bytes, folders, depth + 1))
                return false;
        }
        else if (child.existsAsFile())
        {
            files.add (child);
            bytes += child.getSize();

            if (files.size() > LocalDataPackage::maxEntries || bytes > LocalDataPackage::maxUnpackedBytes)
                return false;
        }
    }

    return true;
}

/** C0 and C1 control characters and DEL: no name of a file the product writes holds one. */
bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

bool isPrintableUtf8 (const juce::MemoryBlock& bytes)
{
    if (bytes.isEmpty())
        return true;

    const auto* text = static_cast<const char*> (bytes.getData());
    size_t badOffset = 0;

    if (std::memchr (text, 0, bytes.getSize()) != nullptr || ! StrictXmlReader::isValidUtf8 (text, bytes.getSize(), badOffset))
        return false;

    const auto decoded = juce::String::fromUTF8 (text, (int) bytes.getSize());

    for (auto p = decoded.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControlCharacter (*p))
            return false;

    return true;
}

/** The parts of an entry's name, "/" or "\" between them; none for a name with a part that is
    not the plain name of a file or folder inside the one it is unpacked into: "." or "..", an
    empty part (an absolute name, a doubled or trailing separator), a part that starts with "~"
    (JUCE reads it as a home folder) or names a drive ("C:"). A name that holds a NUL (JUCE
    would drop what follows) or another control character, bytes that are not UTF-8, or more
    than maxNameBytes has no parts either.
*/
juce::StringArray splitEntryName (const juce::MemoryBlock& name)
{
    if (name.isEmpty() || name.getSize() > (size_t) LocalDataPackage::maxNameBytes || ! isPrintableUtf8 (name))
        return {};

    juce::StringArray parts;
    parts.addTokens (juce::String::fromUTF8 (static_cast<const char*> (name.getData()), (int) name.getSize()).replaceCharacter ('\\', '/'), "/", {});

    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == ".." || part.startsWithChar ('~') || (part.length() >= 2 && part[1] == ':'))
            return {};

    return parts;
}

/** An entry's name as the user can read it: quoted, a name that is not printable UTF-8 with
    every byte beyond printable ASCII as \xNN, and cut short when long.
*/
juce::String describeName (const juce::MemoryBlock& name)
{
    constexpr int shownCharacters = 80;
    juce::String shown;

    if (isPrintableUtf8 (name))
    {
        shown = juce::String::fromUTF8 (static_cast<const char*> (name.getData()), (int) name.getSize());
    }
    else
    {
        for (size_t i = 0; i < name.getSize(); ++i)
        {
            const auto byte = (juce::uint8) name[i];
            shown << (byte >= 0x20 && byte < 0x7f ? juce::String::charToString ((juce::juce_wchar) byte)
                                                  : "\\x" + juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase());
        }
    }

    if (shown.length() > shownCharacters)
        shown = shown.substring (0, shownCharacters) + "...";

    return "\"" + shown + "\"";
}

enum class EntryKind
{
    file,
    folder,
    link, // or another special file
};

/** What an entry holds, by its attributes and name: zip tools store a folder as an empty entry
    whose name ends in "/", with a folder's attributes. */
EntryKind kindOf (const PackageArchive::Entry& entry)
{
    constexpr juce::uint32 unixRegularFile = 0x8, unixFolder = 0x4;
    constexpr juce::uint32 dosFolder = 0x10;
    const auto fileType = (entry.externalAttributes >> 28) & 0xf;
    const auto endsInSeparator = ! entry.name.isEmpty() && (entry.name[entry.name.getSize() - 1] == '/' || entry.name[entry.name.getSize() - 1] == '\\');

    if (fileType == unixFolder || (fileType == 0 && (entry.externalAttributes & dosFolder) != 0))
        return EntryKind::folder;

    if (fileType != 0 && fileType != unixRegularFile)
        return EntryKind::link;

    return endsInSeparator ? EntryKind::folder : EntryKind::file;
}

/** An entry's name without the one separator that ends a folder's name. */
juce::MemoryBlock withoutTrailingSeparator (const juce::MemoryBlock& name)
{
    const auto size = name.getSize();
    return size > 0 && (name[size - 1] == '/' || name[size - 1] == '\\') ? juce::MemoryBlock (name.getData(), size - 1) : name;
}

/** A real folder at the path, made when missing; false for a link or a file in the way. */
bool makeRealFolder (const juce::File& folder)
{
    if (folder.isSymbolicLink())
        return false;

    if (folder.isDirectory())
        return true;

    return ! folder.exists() && folder.createDirectory().wasOk() && folder.isDirectory();
}

enum class Copied
{
    whole,
    shorter,
    longer,
    badChecksum,
    unwritten,
    stopped
};

/** Copies an entry's data up to its declared size and no further, then checks that the data
    ends there and matches its CRC: more than the declared size is never written.
*/
Copied copyEntry (juce::InputStream& in, juce::FileOutputStream& out, const PackageArchive::Entry& entry, const std::function<bool (juce::int64)>& keepGoing)
{
    juce::HeapBlock<char> block (copyBlockBytes);
    juce::uint32 crc = 0;

    for (auto left = entry.size; left > 0;)
    {
        if (! keepGoing (entry.size - left))
            return Copied::stopped;

        const auto read = in.read (block, (int) juce::jmin ((juce::int64) copyBlockBytes, left));

        if (read <= 0)
            return Copied::shorter;

        if (! out.write (block, (size_t) read))
            return Copied::unwritten;

        crc = PackageArchive::updateCrc32 (crc, block, (size_t) read);
        left -= read;
    }

    char beyond = 0;

    if (in.read (&beyond, 1) > 0)
        return Copied::longer;

    out.flush();

    if (! out.getStatus().wasOk())
        return Copied::unwritten;

    return crc == entry.crc32 ? Copied::whole : Copied::badChecksum;
}

/** A file's content, opened on the first read and closed by its owner: the zip builder holds
    one per entry until it writes the archive, more than a process may keep open.
*/
class DeferredFileStream : public juce::InputStream
{
public:
    explicit DeferredFileStream (const juce::File& fileToRead)
        : file (fileToRead)
    {
    }

    juce::int64 getTotalLength() override { return file.getSize(); }

    // False until a read has failed, so that the builder reads and sees the failure.
    bool isExhausted() override { return stream != nullptr && stream->isExhausted(); }

    int read (void* destination, int maxBytes) override
    {
        if (stream == nullptr)
        {
            stream = std::make_unique<RegularFileStream> (file);

            if (! stream->openedOk())
                return -1;
        }

        return ! stream->openedOk() ? -1 : stream->read (destination, maxBytes);
    }

    juce::int64 getPosition() override { return stream != nullptr ? stream->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return position == getPosition(); }

private:
    const juce::File file;
    std::unique_ptr<RegularFileStream> stream;
};

/** The time to hand JUCE's zip builder for a file: it writes the seconds into the two-second
    field of the DOS time without halving them, so they are halved here.
*/
juce::Time zipEntryTime (const juce::File& file)
{
    const auto t = file.getLastModificationTime();
    return { t.getYear(), t.getMonth(), t.getDayOfMonth(), t.getHours(), t.getMinutes(), t.getSeconds() / 2, 0, true };
}

bool removeFolder (const juce::File& folder)
{
    if (folder.exists() || folder.isSymbolicLink())
        folder.deleteRecursively (false);

    return ! folder.exists() && ! folder.isSymbolicLink();
}

/** Removes a folder entry by entry (links as links), asking before each whether to go on:
    a folder that others filled may hold very many. True only when the folder is gone.
*/
bool removeFolder (const juce::File& folder, const std::function<bool()>& keepGoing)
{
    if (folder.isDirectory() && ! folder.isSymbolicLink())
    {
        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            if (! keepGoing())
                return false;

            if (child.isDirectory() && ! child.isSymbolicLink() ? ! removeFolder (child, keepGoing) : ! child.deleteFile())
                return false;
        }
    }

    return removeFolder (folder);
}

/** The folder that the first count parts of a path name, each folder made when missing; no
    folder when a part is a link or a file is in the way. Every folder on the way is a real one,
    so the path as built is the resolved path.
*/
juce::File createFolders (const juce::File& root, const juce::StringArray& parts, int count)
{
    auto folder = root;

    for (int i = 0; i < count; ++i)
    {
        folder = folder.getChildFile (parts[i]);

        if (! makeRealFolder (folder))
            return {};
    }

    return folder;
}

/** The file an entry unpacks to, its folders made on the way; no file when a part is a link
    or a file is in the way. It must lie inside the folder unpacked into.
*/
juce::File createTarget (const juce::File& root, const juce::StringArray& parts)
{
    const auto folder = createFolders (root, parts, parts.size() - 1);

    if (folder == juce::File())
        return {};

    const auto target = folder.getChildFile (parts[parts.size() - 1]);

    if (! target.isAChildOf (root) || target.exists() || target.isSymbolicLink())
        return {};

    return target;
}

/** Set while an import holds the scratch folder, from its unpack to its install or discard. */
std::atomic<bool>& importClaim()
{
    static std::atomic<bool> claimed { false };
    return claimed;
}
} // namespace

//==============================================================================
LocalDataPackage::LocalDataPackage (const juce::File& makerFolder)
    : live (makerFolder)
    , temporary (makerFolder.getSiblingFile (makerFolder.getFileName() + ".temp"))
    , previous (makerFolder.getSiblingFile (makerFolder.getFileName() + ".old"))
    , aside (makerFolder.getSiblingFile (makerFolder.getFileName() + ".replaced"))
    , discarded (makerFolder.getSiblingFile (makerFolder.getFileName() + ".discarded"))
{
}

LocalDataPackage::~LocalDataPackage()
{
    discardUnpacked();
}

juce::File LocalDataPackage::getMakerFolder()
{
    return juce::File (settingsFilePath ({}));
}

bool LocalDataPackage::moveFolder (const juce::File& from, const juce::File& to)
{
    return ! to.exists() && from.moveFileTo (to);
}

//==============================================================================
LocalDataPackage::Result LocalDataPackage::exportTo (const juce::File& target)
{
    if (! live.getChildFile (requiredFileName).existsAsFile())
        return { Outcome::noLocalData, {} };

    juce::Array<juce::File> files;
    juce::int64 bytes = 0;
    int folders = 0;

    if (! collectFiles (live, files, bytes, folders))
        return { Outcome::tooLarge, "The local data holds more than " + juce::String (maxEntries) + " files, " + juce::String (maxFolders) + " folders, folders " + juce::String (maxFolderDepth) + " deep or " + juce::String (maxUnpackedBytes >> 20) + " MB." };

    juce::ZipFile::Builder builder;

    for (const auto& file : files)
    {
        const auto name = file.getRelativePathFrom (live).replaceCharacter (juce::File::getSeparatorChar(), '/');

        // A package that its own import would refuse is no backup.
        if (splitEntryName (juce::MemoryBlock (name.toRawUTF8(), name.getNumBytesAsUTF8())).isEmpty())
            return { Outcome::failed, "The local data holds a file whose name a package cannot carry: \"" + name + "\". Rename or remove it, then export again." };

        builder.addEntry (new DeferredFileStream (file), 0, name, zipEntryTime (file));
    }

    juce::TemporaryFile written (target, juce::TemporaryFile::useHiddenFile);
    bool complete = false;

    {
        juce::FileOutputStream out (written.getFile(), exportBufferBytes);

        if (out.failedToOpen())
            return { Outcome::failed, "The file \"" + target.getFullPathName() + "\" could not be created: " + out.getStatus().getErrorMessage() };

        complete = builder.writeToStream (out, nullptr);
        out.flush();
        complete = complete && out.getStatus().wasOk();
    }

    if (! complete)
        return { Outcome::failed, "Writing the package failed; the disk may be full, or a local data file could not be read." };

    if (! written.overwriteTargetFileWithTemporary())
        return { Outcome::failed, "The file \"" + target.getFullPathName() + "\" could not be replaced." };

    // A scratch folder left by an import that ended early; not one that an import still uses.
    if (! importClaim().exchange (true))
    {
        removeFolder (temporary);
        importClaim() = false;
    }

    return {};
}

//==============================================================================
LocalDataPackage::Result LocalDataPackage::importFrom (const juce::File& package, const Progress& progress)
{
    auto result = unpack (package, progress);
    return result.succeeded() ? install (progress) : result;
}

LocalDataPackage::Result LocalDataPackage::unpack (const juce::File& package, const Progress& progress)
{
    discardUnpacked();

    if (importClaim().exchange (true))
        return { Outcome::failed, "Another import of local data is running. Try again once it has finished." };

    holdsTemporary = true;
    auto result = unpackEntries (package, progress);

    if (result.succeeded())
    {
        const auto required = temporary.getChildFile (requiredFileName);

        if (! required.existsAsFile() || required.isSymbolicLink())
            result = { Outcome::invalidPackage, {} };
    }

    if (! result.succeeded())
        discardUnpacked();

    return result;
}

LocalDataPackage::Result LocalDataPackage::unpackEntries (const juce::File& package, const Progress& progress)
{
    const auto refused = [] (const juce::String& why) -> Result
    { return { Outcome::unzipFailed, why }; };

    if (! removeFolder (temporary))
        return { Outcome::failed, "The folder \"" + temporary.getFullPathName() + "\" of an earlier import could not be removed." };

    if (package.getSize() > maxPackageBytes)
        return refused ("The package is larger than " + juce::String (maxPackageBytes >> 20) + " MB, more than local data ever takes.");

    PackageArchive archive (package);

    switch (archive.readDirectory (maxEntries))
    {
        case PackageArchive::Directory::read:
            break;
        case PackageArchive::Directory::notAZip:
            return { Outcome::invalidPackage, {} };
        case PackageArchive::Directory::tooManyEntries:
            return refused ("The package holds more than " + juce::String (maxEntries) + " files, more than local data ever holds.");
        case PackageArchive::Directory::damaged:
            return refused ("The package's list of contents is damaged.");
        case PackageArchive::Directory::zip64:
            return refused ("The package is a zip64 archive, which the import does not support. Pack it again without zip64: local data never needs it.");
    }

    // Every name and size is checked before the first byte is written.
    const auto& entries = archive.getEntries();
    std::vector<juce::StringArray> paths;
    std::set<juce::String> seen, folders;
    juce::int64 totalBytes = 0;

    std::vector<EntryKind> kinds;

    for (const auto& entry : entries)
    {
        const auto name = describeName (entry.name);
        const auto kind = kindOf (entry);
        auto parts = splitEntryName (kind == EntryKind::folder ? withoutTrailingSeparator (entry.name) : entry.name);

        if (kind == EntryKind::link)
            return refused ("The entry " + name + " is a link or another special file; a package holds files and folders only.");

        if (parts.isEmpty())
            return refused ("The entry " + name + " has a name that is not allowed: it could write outside the package's folder, or is no plain file name.");

        if (kind == EntryKind::folder && (entry.size != 0 || entry.compressedSize > 2))
            return refused ("The entry " + name + " is a folder that declares data; a folder entry holds none.");

        if (kind == EntryKind::file && (entry.isEncrypted() || (entry.method != PackageArchive::Entry::stored && entry.method != PackageArchive::Entry::deflated)))
            return refused ("The entry " + name + " is encrypted or compressed in a way the import does not read.");

        if (kind == EntryKind::file && entry.method == PackageArchive::Entry::stored && entry.compressedSize != entry.size)
            return refused ("The entry " + name + " declares a size that its data does not have.");

        totalBytes += entry.size;

        if (totalBytes > maxUnpackedBytes)
            return refused ("The package unpacks to more than " + juce::String (maxUnpackedBytes >> 20) + " MB, more than local data ever takes.");

        if (kind == EntryKind::file && ! seen.insert (parts.joinIntoString ("/")).second)
            return refused ("The package holds " + name + " twice.");

        // Folders are made as files are written: they are bounded as files are. A folder entry
        // names one of them itself.
        const auto folderDepth = kind == EntryKind::folder ? parts.size() : parts.size() - 1;

        if (folderDepth > maxFolderDepth)
            return refused ("The entry " + name + " lies " + juce::String (folderDepth) + " folders deep; local data never lies deeper than " + juce::String (maxFolderDepth) + ".");

        for (int depth = 1; depth <= folderDepth; ++depth)
            folders.insert (parts.joinIntoString ("/", 0, depth));

        if ((int) folders.size() > maxFolders)
            return refused ("The package makes more than " + juce::String (maxFolders) + " folders, more than local data ever holds.");

        paths.push_back (std::move (parts));
        kinds.push_back (kind);
    }

    if (! makeRealFolder (temporary))
        return { Outcome::failed, "The folder \"" + temporary.getFullPathName() + "\" could not be created." };

    // Entries count as one byte each, so that empty files move the progress too.
    const auto work = (double) (totalBytes + (juce::int64) entries.size());
    juce::int64 bytesDone = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto keepGoing = [&] (juce::int64 entryBytesDone)
        { return ! progress || progress ((double) (bytesDone + entryBytesDone + (juce::int64) i) / work); };

        if (! keepGoing (0))
            return { Outcome::cancelled, {} };

        const auto name = describeName (entry.name);

        if (kinds[i] == EntryKind::folder)
        {
            if (! createFolders (temporary, paths[i], paths[i].size()).isAChildOf (temporary))
                return refused ("The folder " + name + " could not be made: a file or link is in its way.");

            continue;
        }

        const auto target = createTarget (temporary, paths[i]);

        if (target == juce::File())
            return refused ("The entry " + name + " could not be written: a file or link is in its way.");

        std::unique_ptr<juce::InputStream> in (archive.createStream (entry));
        juce::FileOutputStream out (target);

        if (in == nullptr)
            return refused ("The entry " + name + " is damaged: its data cannot be found.");

        if (out.failedToOpen())
            return refused ("The entry " + name + " could not be written: " + out.getStatus().getErrorMessage());

        switch (copyEntry (*in, out, entry, keepGoing))
        {
            case Copied::whole:
                break;
            case Copied::shorter:
                return refused ("The entry " + name + " is damaged: it holds less data than it declares.");
            case Copied::longer:
                return refused ("The entry " + name + " holds more data than it declares.");
            case Copied::badChecksum:
                return refused ("The entry " + name + " is damaged: its checksum does not match its data.");
            case Copied::unwritten:
                return refused ("The entry " + name + " could not be written; the disk may be full.");
            case Copied::stopped:
                return { Outcome::cancelled, {} };
        }

        bytesDone += entry.size;
    }

    return {};
}

LocalDataPackage::Result LocalDataPackage::install (const Progress& progress)
{
    if (! holdsTemporary)
        return { Outcome::failed, "No package was unpacked." };

    auto result = swapInUnpacked (progress);
    discardUnpacked();
    return result;
}

void LocalDataPackage::discardUnpacked()
{
    if (! holdsTemporary)
        return;

    removeFolder (temporary);
    holdsTemporary = false;
    importClaim() = false;
}

LocalDataPackage::Result LocalDataPackage::swapInUnpacked (const Progress& progress)
{
    if (live.isSymbolicLink())
        return { Outcome::failed, "The local data folder is a link; it is left as it is." };

    const auto keepGoing = [&progress]
    { return ! progress || progress (1.0); };

    // What an earlier import had no time to remove.
    if (! removeFolder (discarded, keepGoing))
    {
        if (! keepGoing())
            return { Outcome::cancelled, {} };

        return { Outcome::failed, "The folder \"" + discarded.getFullPathName() + "\" could not be removed. Nothing was changed." };
    }

    // The content an earlier import replaced, left where it was when it could not become the
    // previous copy: it is newer than ".old", and takes its place now.
    const bool tookLeftover = aside.exists() || aside.isSymbolicLink();

    if (tookLeftover && ! keepAsPrevious())
        return { Outcome::failed, "The folder \"" + aside.getFullPathName() + "\" left by an earlier import could not be renamed. Nothing was changed." };

    const auto unchanged = tookLeftover ? "The local data was kept; \"" + previous.getFullPathName() + "\" now holds the copy an earlier import had left in \""
                                              + aside.getFileName() + "\", in place of the older one."
                                        : juce::String ("Nothing was changed.");

    if (tookLeftover && ! removeFolder (discarded, keepGoing))
    {
        if (! keepGoing())
            return { Outcome::cancelled, {} };

        return { Outcome::failed, "The folder \"" + discarded.getFullPathName() + "\" could not be removed. " + unchanged };
    }

    if (! keepGoing())
        return { Outcome::cancelled, {} };

    {
        const juce::ScopedLock fileLock (SettingsStore::getFileLock());
        const bool hadLiveFolder = live.exists();

        if (hadLiveFolder && ! moveFolder (live, aside))
            return { Outcome::failed, "The local data folder could not be renamed. " + unchanged };

        if (! moveFolder (temporary, live))
        {
            if (hadLiveFolder && ! moveFolder (aside, live))
                return { Outcome::failed, "The imported data could not be moved into place, and the local data could not be renamed back: it is in the folder \"" + aside.getFullPathName() + "\"." };

            return { Outcome::failed, "The imported data could not be moved into place. " + unchanged };
        }
    }

    // Only now that the new data is in place does the previous copy give way, renamed whole:
    // a copy would take as long as the folder is large.
    if (aside.exists() && ! keepAsPrevious())
        return { Outcome::done, "The previous local data is kept in the folder \"" + aside.getFullPathName() + "\"." };

    // Stopped, the rest goes at the next import.
    removeFolder (discarded, keepGoing);
    return {};
}

bool LocalDataPackage::keepAsPrevious()
{
    const bool hadPrevious = previous.exists() || previous.isSymbolicLink();

    if (hadPrevious && ! moveFolder (previous, discarded))
        return false;

    if (moveFolder (aside, previous))
        return true;

    if (hadPrevious)
        moveFolder (discarded, previous);

    return false;
}

//==============================================================================
bool LocalDataPackage::deleteLiveFolder()
{
    return removeFolder (live);
}
