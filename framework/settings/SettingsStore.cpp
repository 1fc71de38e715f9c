#include "framework/settings/SettingsStore.h"

#include "framework/state/RegularFileStream.h"
#include "framework/state/StrictXmlReader.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct SharedSettings
{
    juce::CriticalSection storeLock;
    juce::CriticalSection fileLock;
    std::unique_ptr<juce::XmlElement> root;
    FileStamp loadedStamp;
    std::atomic<int> generation { 0 };

    // Guarded by the file lock: the refused version of the file that was last looked at,
    // and where it was copied.
    FileStamp refusedStamp;
    juce::File refusedCopy;
};

struct SaveOutcome
{
    juce::String why;
    bool failing = false, told = false;
};

struct SaveOutcomes
{
    juce::CriticalSection lock;
    std::map<juce::String, SaveOutcome> byPath;
};

SaveOutcomes& saveOutcomes()
{
    static SaveOutcomes outcomes;
    return outcomes;
}

// Lives until the library unloads, which also frees a root nobody released.
SharedSettings& shared() noexcept
{
    static SharedSettings settings;
    return settings;
}

// JUCE's own attribute lookup ignores case; settings keys are exact.
int findAttribute (const juce::XmlElement& element, const juce::String& key)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i) == key)
            return i;

    return -1;
}

juce::String textOf (const juce::XmlElement& element, int attribute)
{
    return attribute < 0 ? element.getText() : element.getAttributeValue (attribute);
}

bool carriesAll (const juce::XmlElement& element, int attribute)
{
    const auto text = textOf (element, attribute);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! StrictXmlReader::canCarry (p.getAndAdvance()))
            return false;

    return true;
}

bool keepWhatXmlCarries (juce::XmlElement& element, int attribute)
{
    const auto text = textOf (element, attribute);
    juce::String kept;
    kept.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); StrictXmlReader::canCarry (c))
            kept += juce::String::charToString (c);

    if (attribute < 0)
        element.setText (kept);
    else
        element.setAttribute (element.getAttributeName (attribute), kept);

    return true;
}

// Visits each text element and each attribute of the others (index -1 for a text), without
// recursion; stops when visit answers false.
template <typename Element, typename Visit>
bool visitTexts (Element& root, Visit visit)
{
    std::vector<Element*> pending { &root };

    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();

        if (element->isTextElement())
        {
            if (! visit (*element, -1))
                return false;

            continue;
        }

        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (! visit (*element, i))
                return false;

        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.push_back (child);
    }

    return true;
}

juce::String quoted (const juce::File& file) { return "\"" + file.getFileName() + "\""; }

juce::String describeError (int error) { return juce::String (std::strerror (error)); }

bool writeAll (int descriptor, const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto done = ::write (descriptor, bytes, numBytes);

        if (done < 0 && errno == EINTR)
            continue;

        if (done <= 0)
        {
            if (done == 0)
                errno = EIO;

            return false;
        }

        bytes += done;
        numBytes -= (size_t) done;
    }

    return true;
}

// Puts the bytes in place of the file through a new sibling of the file it names, as an editor
// saving would: a link is kept and its target replaced, the replaced file keeps its permissions,
// and a file without any write permission is one its owner wants left alone. Answers why the
// bytes are not in place, empty when they are.
juce::String replaceContent (const juce::File& file, const juce::MemoryBlock& bytes)
{
    auto target = file;
    struct stat info = {};
    bool replacing = false;

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) == 0)
    {
        if (S_ISLNK (info.st_mode))
        {
            char resolved[PATH_MAX];

            if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr || ::stat (resolved, &info) != 0)
                return "is a link to nothing";

            target = juce::File (juce::String::fromUTF8 (resolved));
        }

        if (S_ISDIR (info.st_mode))
            return "is a folder";

        if (! S_ISREG (info.st_mode))
            return "is not a regular file";

        // The mode bits alone miss a file of another owner, an immutable file and a read-only
        // mount: the folder may still let a rename replace it.
        if ((info.st_mode & 0222) == 0 || ::access (target.getFullPathName().toRawUTF8(), W_OK) != 0)
            return "is read-only";

        replacing = true;
    }

    const auto folder = target.getParentDirectory();
    const auto base = "." + target.getFileName() + ".";
    juce::File written;
    int descriptor = -1;

    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        // JUCE's shared Random is no thread's own: a count of the process's names is.
        static std::atomic<juce::uint32> count { 0 };
        written = folder.getChildFile (base + juce::String::toHexString ((int) ::getpid()) + "-" + juce::String::toHexString ((int) ++count));
        descriptor = ::open (written.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
        return "could not be written (" + describeError (errno) + ")";

    if (replacing)
        ::fchmod (descriptor, info.st_mode & 07777);

    // The bytes are on the disc before the name moves: a crash between the two would
    // otherwise leave an empty file where the old one was.
    int error = 0;

    if (! writeAll (descriptor, static_cast<const char*> (bytes.getData()), bytes.getSize()) || ::fsync (descriptor) != 0)
        error = errno;

    if (::close (descriptor) != 0 && error == 0)
        error = errno;

    if (error != 0)
    {
        ::unlink (written.getFullPathName().toRawUTF8());
        return "could not be written (" + describeError (error) + ")";
    }

    if (::rename (written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const auto renameError = errno;
        ::unlink (written.getFullPathName().toRawUTF8());
        return "could not be replaced (" + describeError (renameError) + ")";
    }

    return {};
}

bool writeAndNote (const juce::File& file, const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    juce::MemoryOutputStream text;
    element.writeTo (text, format);
    const auto why = replaceContent (file, text.getMemoryBlock());

    if (why.isNotEmpty())
    {
        SettingsSaveStatus::noteFailed (file, quoted (file) + " " + why);
        return false;
    }

    SettingsSaveStatus::noteSaved (file);
    return true;
}
} // namespace

juce::String settingsFilePath (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile (SettingsStore::makerFolderName);

    return (name.isEmpty() ? folder : folder.getChildFile (name)).getFullPathName();
}

bool writeSettingsElement (const juce::File& file, const juce::XmlElement& element)
{
    if (file == juce::File())
        return false;

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 255;
    format.newLineChars = "\r\n";

    // JUCE writes what XML cannot carry as references that no reader takes back, which would
    // leave the whole file unreadable: such characters are left out.
    if (visitTexts (element, carriesAll))
        return writeAndNote (file, element, format);

    juce::XmlElement copy (element);
    visitTexts (copy, keepWhatXmlCarries);
    return writeAndNote (file, copy, format);
}

juce::int64 getLastWriteTimeMs (const juce::File& file)
{
    return getFileStamp (file).lastWriteTimeMs;
}

bool settingsGenerationChanged (int& rememberedGeneration)
{
    const auto generation = SettingsStore::getGeneration();

    if (generation == rememberedGeneration)
        return false;

    rememberedGeneration = generation;
    return true;
}

//==============================================================================
void SettingsSaveStatus::noteFailed (const juce::File& file, const juce::String& why)
{
    auto& outcomes = saveOutcomes();
    const juce::ScopedLock sl (outcomes.lock);
    auto& outcome = outcomes.byPath[file.getFullPathName()];
    outcome.failing = true;
    outcome.why = why;
}

void SettingsSaveStatus::noteSaved (const juce::File& file)
{
    auto& outcomes = saveOutcomes();
    const juce::ScopedLock sl (outcomes.lock);
    outcomes.byPath.erase (file.getFullPathName());
}

bool SettingsSaveStatus::takeUntoldFailure (juce::String& text)
{
    auto& outcomes = saveOutcomes();
    const juce::ScopedLock sl (outcomes.lock);

    for (auto& [path, outcome] : outcomes.byPath)
    {
        if (outcome.failing && ! outcome.told)
        {
            outcome.told = true;
            text = "Settings cannot be saved: " + outcome.why + ".";
            return true;
        }
    }

    return false;
}

bool SettingsSaveStatus::isFailing()
{
    auto& outcomes = saveOutcomes();
    const juce::ScopedLock sl (outcomes.lock);

    for (const auto& entry : outcomes.byPath)
        if (entry.second.failing)
            return true;

    return false;
}

void SettingsSaveStatus::reset()
{
    auto& outcomes = saveOutcomes();
    const juce::ScopedLock sl (outcomes.lock);
    outcomes.byPath.clear();
}

//==============================================================================
juce::CriticalSection& SettingsStore::getStoreLock() noexcept { return shared().storeLock; }
juce::CriticalSection& SettingsStore::getFileLock() noexcept { return shared().fileLock; }

bool SettingsStore::loadOrCreate (const juce::String& name, juce::String& fullPath)
{
    const juce::File folder (settingsFilePath ({}));

    if (! folder.isDirectory())
        folder.createDirectory();

    if (! folder.isDirectory())
        return false;

    fullPath = settingsFilePath (name);
    const juce::File file (fullPath);
    auto& store = shared();

    if (! file.exists())
    {
        store.root = std::make_unique<juce::XmlElement> (rootTag);
        return true;
    }

    store.root = StrictXmlReader::read (file, maxFileBytes).element;

    if (store.root == nullptr)
    {
        keepRefusedFile (file);
        return false;
    }

    return store.root->getTagName().equalsIgnoreCase (rootTag);
}

void SettingsStore::keepRefusedFile (const juce::File& file)
{
    // The store is loaded again at every look while it has no root: each version is copied once.
    auto& store = shared();
    const auto stamp = getFileStamp (file);

    if (stamp == store.refusedStamp)
        return;

    store.refusedStamp = stamp;
    store.refusedCopy = juce::File();

    // An earlier run may have kept it already.
    if (const auto first = file.getSiblingFile (file.getFileName() + ".damaged");
        RegularFileStream::isRegularFile (first) && RegularFileStream::isRegularFile (file) && first.hasIdenticalContentTo (file))
    {
        store.refusedCopy = first;
        return;
    }

    store.refusedCopy = copyAside (file);
}

juce::String SettingsStore::describeMissingRoot (const juce::String& name)
{
    const juce::File folder (settingsFilePath ({}));

    if (! folder.isDirectory())
        return "the folder \"" + folder.getFullPathName() + "\" cannot be made";

    const juce::File file (settingsFilePath (name));
    const auto& copy = shared().refusedCopy;

    if (copy == juce::File())
        return quoted (file) + " cannot be read and is left as it is";

    return quoted (file) + " cannot be read; a copy is kept as " + quoted (copy);
}

juce::File SettingsStore::getDamagedCopyFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".damaged").getNonexistentSibling (false);
}

// JUCE reports a copy as made before its last bytes reach the disk: only a copy read back whole
// may stand in for the file it replaces.
juce::File SettingsStore::copyAside (const juce::File& file)
{
    // Copying a FIFO would wait for a writer, and a device never ends: neither is copied.
    if (! RegularFileStream::isRegularFile (file))
        return {};

    const auto copy = getDamagedCopyFile (file);

    if (file.copyFileTo (copy) && copy.hasIdenticalContentTo (file))
        return copy;

    copy.deleteFile();
    return {};
}

juce::XmlElement* SettingsStore::findSection (const juce::XmlElement& root, const juce::String& name)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}

bool SettingsStore::getValue (const juce::XmlElement* root,
                              const juce::String& section,
                              const juce::String& key,
                              const juce::String& alternativeKey,
                              juce::String& value)
{
    if (root == nullptr)
        return false;

    const auto* element = findSection (*root, section);

    if (element == nullptr)
        return false;

    auto index = findAttribute (*element, key);

    if (index < 0 && alternativeKey.isNotEmpty())
        index = findAttribute (*element, alternativeKey);

    if (index < 0)
        return false;

    value = element->getAttributeValue (index);
    return true;
}

bool SettingsStore::setValue (juce::XmlElement& root,
                              const juce::String& section,
                              const juce::String& key,
                              const juce::String& value)
{
    if (! juce::XmlElement::isValidXmlName (section) || ! juce::XmlElement::isValidXmlName (key))
        return false;

    auto* element = findSection (root, section);

    if (element == nullptr)
        element = root.createNewChildElement (section);

    element->setAttribute (juce::Identifier (key), value);
    return true;
}

int SettingsStore::getGeneration() noexcept { return shared().generation.load(); }

void SettingsStore::release()
{
    const juce::ScopedLock storeLock (getStoreLock());
    const juce::ScopedLock fileLock (getFileLock());
    auto& store = shared();
    store.root.reset();
    store.refusedStamp = {};
    store.refusedCopy = juce::File();
}

juce::XmlElement* SettingsStore::getRoot() noexcept { return shared().root.get(); }
const FileStamp& SettingsStore::getLoadedStamp() noexcept { return shared().loadedStamp; }
void SettingsStore::setLoadedStamp (const FileStamp& stamp) noexcept { shared().loadedStamp = stamp; }
void SettingsStore::advanceGeneration() noexcept { ++shared().generation; }
