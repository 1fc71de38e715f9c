#include "framework/settings/SettingsStore.h"

#include "framework/state/StrictXmlReader.h"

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
};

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
} // namespace

juce::String settingsFilePath (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile (SettingsStore::makerFolderName);

    return (name.isEmpty() ? folder : folder.getChildFile (name)).getFullPathName();
}

bool writeSettingsElement (const juce::File& file, const juce::XmlElement& element)
{
    // Replacing the target would remove an empty folder that stands at the path.
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 255;
    format.newLineChars = "\r\n";

    // JUCE writes what XML cannot carry as references that no reader takes back, which would
    // leave the whole file unreadable: such characters are left out.
    if (visitTexts (element, carriesAll))
        return element.writeTo (file, format);

    juce::XmlElement copy (element);
    visitTexts (copy, keepWhatXmlCarries);
    return copy.writeTo (file, format);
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
    return store.root != nullptr && store.root->getTagName().equalsIgnoreCase (rootTag);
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
    shared().root.reset();
}

juce::XmlElement* SettingsStore::getRoot() noexcept { return shared().root.get(); }
const FileStamp& SettingsStore::getLoadedStamp() noexcept { return shared().loadedStamp; }
void SettingsStore::setLoadedStamp (const FileStamp& stamp) noexcept { shared().loadedStamp = stamp; }
void SettingsStore::advanceGeneration() noexcept { ++shared().generation; }
