#include "gui/shell/settings/LocalDataPackage.h"

#include "framework/settings/SettingsStore.h"

namespace
{
constexpr int exportBufferBytes = 16384;
constexpr int copyBlockBytes = 65536;

/** Regular files below the folder, links neither listed nor entered. False when more
    than the package limits allow.
*/
bool collectFiles (const juce::File& folder, juce::Array<juce::File>& files, juce::int64& bytes)
{
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (child.isSymbolicLink())
            continue;

        if (child.isDirectory())
        {
            if (! collectFiles (child, files, bytes))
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

/** The parts of an entry name, either separator; false for a name that could leave the
    folder it is unpacked into or names no file: "..", ".", an empty part (an absolute
    name or a trailing separator) or a drive.
*/
bool splitEntryName (const juce::String& name, juce::StringArray& parts)
{
    parts.clear();
    parts.addTokens (name.replaceCharacter ('\\', '/'), "/", {});

    if (parts.isEmpty())
        return false;

    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return false;

    const auto& first = parts[0];
    return ! (first.length() >= 2 && first[1] == ':');
}

bool isRegularFileEntry (const juce::ZipFile::ZipEntry& entry)
{
    constexpr juce::uint32 unixRegularFile = 0x8;
    const auto fileType = (entry.externalFileAttributes >> 28) & 0xf;
    return ! entry.isSymbolicLink && (fileType == 0 || fileType == unixRegularFile);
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

/** Copies up to limit bytes; false when a read or a write failed or the limit was passed. */
bool copyStream (juce::InputStream& in, juce::FileOutputStream& out, juce::int64 limit, juce::int64& copied)
{
    juce::HeapBlock<char> block (copyBlockBytes);
    copied = 0;

    while (! in.isExhausted())
    {
        const auto read = in.read (block, copyBlockBytes);

        if (read < 0)
            return false;

        if (read == 0)
            break;

        copied += read;

        if (copied > limit || ! out.write (block, (size_t) read))
            return false;
    }

    out.flush();
    return out.getStatus().wasOk();
}

/** A fresh regular file at the target with the source's bytes, checked byte for byte. */
bool copyFileVerified (const juce::File& source, const juce::File& target)
{
    if (target.isDirectory() || (target.exists() && ! target.deleteFile()))
        return false;

    {
        juce::FileInputStream in (source);
        juce::FileOutputStream out (target);
        juce::int64 copied = 0;

        if (in.failedToOpen() || out.failedToOpen()
            || ! copyStream (in, out, std::numeric_limits<juce::int64>::max(), copied))
            return false;
    }

    return target.existsAsFile() && ! target.isSymbolicLink() && target.hasIdenticalContentTo (source);
}

/** Merges the source folder into the target: same names replaced, others kept. */
bool mergeFolderInto (const juce::File& source, const juce::File& target)
{
    if (! makeRealFolder (target))
        return false;

    for (const auto& child : source.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        if (child.isSymbolicLink())
            continue;

        const auto destination = target.getChildFile (child.getFileName());

        if (child.isDirectory() ? ! mergeFolderInto (child, destination)
                                : ! copyFileVerified (child, destination))
            return false;
    }

    return true;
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
            stream = std::make_unique<juce::FileInputStream> (file);

            if (stream->failedToOpen())
                return -1;
        }

        return stream->failedToOpen() ? -1 : stream->read (destination, maxBytes);
    }

    juce::int64 getPosition() override { return stream != nullptr ? stream->getPosition() : 0; }
    bool setPosition (juce::int64 position) override { return position == getPosition(); }

private:
    const juce::File file;
    std::unique_ptr<juce::FileInputStream> stream;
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
} // namespace

//==============================================================================
LocalDataPackage::LocalDataPackage (const juce::File& makerFolder)
    : live (makerFolder)
    , temporary (makerFolder.getSiblingFile (makerFolder.getFileName() + ".temp"))
    , previous (makerFolder.getSiblingFile (makerFolder.getFileName() + ".old"))
    , aside (makerFolder.getSiblingFile (makerFolder.getFileName() + ".replaced"))
{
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

    if (! collectFiles (live, files, bytes))
        return { Outcome::tooLarge, "The local data holds more than " + juce::String (maxEntries) + " files or " + juce::String (maxUnpackedBytes >> 20) + " MB." };

    juce::ZipFile::Builder builder;

    for (const auto& file : files)
        builder.addEntry (new DeferredFileStream (file), 0, file.getRelativePathFrom (live).replaceCharacter (juce::File::getSeparatorChar(), '/'), zipEntryTime (file));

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

    removeFolder (temporary);
    return {};
}

//==============================================================================
LocalDataPackage::Result LocalDataPackage::importFrom (const juce::File& package)
{
    if (! removeFolder (temporary))
        return { Outcome::failed, "The folder \"" + temporary.getFullPathName() + "\" of an earlier import could not be removed." };

    auto result = unpack (package);

    if (result.succeeded())
    {
        const auto required = temporary.getChildFile (requiredFileName);

        if (! required.existsAsFile() || required.isSymbolicLink())
            result = { Outcome::invalidPackage, {} };
        else if (result = copyIntoPrevious(); result.succeeded())
            result = swapInUnpacked();
    }

    removeFolder (temporary);
    return result;
}

LocalDataPackage::Result LocalDataPackage::unpack (const juce::File& package)
{
    if (! makeRealFolder (temporary))
        return { Outcome::failed, "The folder \"" + temporary.getFullPathName() + "\" could not be created." };

    juce::ZipFile zip (package);

    if (zip.getNumEntries() > maxEntries)
        return { Outcome::unzipFailed, {} };

    juce::int64 budget = maxUnpackedBytes;
    juce::StringArray parts;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr || ! isRegularFileEntry (*entry) || ! splitEntryName (entry->filename, parts)
            || entry->uncompressedSize > budget)
            return { Outcome::unzipFailed, {} };

        auto folder = temporary;

        for (int p = 0; p < parts.size() - 1; ++p)
        {
            folder = folder.getChildFile (parts[p]);

            if (! makeRealFolder (folder))
                return { Outcome::unzipFailed, {} };
        }

        const auto target = folder.getChildFile (parts[parts.size() - 1]);

        if (target.isSymbolicLink() || target.isDirectory() || (target.exists() && ! target.deleteFile()))
            return { Outcome::unzipFailed, {} };

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::FileOutputStream out (target);
        juce::int64 copied = 0;

        if (in == nullptr || out.failedToOpen() || ! copyStream (*in, out, budget, copied)
            || copied != entry->uncompressedSize)
            return { Outcome::unzipFailed, {} };

        budget -= copied;
    }

    return {};
}

LocalDataPackage::Result LocalDataPackage::copyIntoPrevious()
{
    if (live.isSymbolicLink())
        return { Outcome::failed, "The local data folder is a link; it is left as it is." };

    if (live.isDirectory() && ! mergeFolderInto (live, previous))
        return { Outcome::failed, "The previous local data could not be copied to \"" + previous.getFullPathName() + "\". Nothing was changed." };

    return {};
}

LocalDataPackage::Result LocalDataPackage::swapInUnpacked()
{
    const juce::ScopedLock fileLock (SettingsStore::getFileLock());

    if (! removeFolder (aside))
        return { Outcome::failed, "The folder \"" + aside.getFullPathName() + "\" could not be removed. Nothing was changed." };

    const bool hadLiveFolder = live.exists();

    if (hadLiveFolder && ! moveFolder (live, aside))
        return { Outcome::failed, "The local data folder could not be renamed. Nothing was changed." };

    if (! moveFolder (temporary, live))
    {
        if (hadLiveFolder)
            moveFolder (aside, live);

        return { Outcome::failed, "The imported data could not be moved into place. The local data was kept." };
    }

    // The old content is safe in ".old"; a copy left aside here is removed by the next import.
    removeFolder (aside);
    return {};
}

//==============================================================================
bool LocalDataPackage::deleteLiveFolder()
{
    return removeFolder (live);
}
