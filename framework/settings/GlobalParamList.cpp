/*
 * Keeps a list of settings in step with an XML file that others may write too. setFile loads the
 * file and remembers its path and stamp; poll compares the file's present stamp with that one and
 * loads again when they differ. Saving parses the file first and replaces only the text of the
 * settings' own elements, so the rest of its content survives. createSettings has to run before
 * setFile, since loading fills only parameters that are already in the list.
 */
#include "framework/settings/GlobalParamList.h"

#include "framework/parameters/DiscreteParameter.h"
#include "framework/settings/SettingsStore.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
constexpr juce::int64 pollIntervalMs = 1000;

std::unique_ptr<juce::XmlElement> parseSettingsRoot (const juce::File& file)
{
    auto root = StrictXmlReader::read (file, GlobalParamList::maxFileBytes).element;

    // A well-formed file with a foreign root counts as unreadable, just like one that does not
    // parse.
    if (root != nullptr && ! root->getTagName().equalsIgnoreCase (SettingsStore::rootTag))
        return nullptr;

    return root;
}

juce::String getOwnText (const juce::XmlElement& element)
{
    juce::String text;

    for (auto* child : element.getChildIterator())
        if (child->isTextElement())
            text += child->getText();

    return text;
}

void replaceOwnText (juce::XmlElement& element, const juce::String& text)
{
    // Runs backwards because a removal shifts the later children down by one. Children that are
    // not text stay.
    for (int i = element.getNumChildElements(); --i >= 0;)
        if (auto* child = element.getChildElement (i); child->isTextElement())
            element.removeChildElement (child, true);

    element.addTextElement (text);
}

bool isSaved (const Parameter& parameter)
{
    return (parameter.getKindFlags() & Parameter::kindNotSaved) == 0;
}
} // namespace

GlobalParamList::GlobalParamList (int count)
    : ParamList (count)
{
}

GlobalParamList::~GlobalParamList() = default;

void GlobalParamList::createSettings()
{
    const juce::String noYes ("no|yes");

    setParameter (sliderMode, std::make_unique<DiscreteParameter> ("sliderMode", "", "", 0, 1, 0, "velocity|linear"));
    setParameter (mouseSensitivity, std::make_unique<DiscreteParameter> ("mouseSensitivity", "", "", 1, 200, 100));
    setParameter (useOpenGL, std::make_unique<DiscreteParameter> ("useOpenGL", "", "", 0, 1, 0, noYes));
    setParameter (checkForUpdate, std::make_unique<DiscreteParameter> ("checkForUpdate", "", "", 0, 1, 0, noYes));
    setParameter (showUpdateNotifications,
                  std::make_unique<DiscreteParameter> ("showUpdateNotifications", "", "", 0, 1, 0, noYes));
    setParameter (cacheAnalyzedAudioFiles,
                  std::make_unique<DiscreteParameter> ("cacheAnalyzedAudioFiles", "", "", 0, 1, 0, noYes));
    // nextInt leaves out its bound, so the default lies between 0 and 99999999.
    setParameter (installationId,
                  std::make_unique<DiscreteParameter> ("id", "", "", 0, 100000000, juce::Random().nextInt (100000000)));
}

void GlobalParamList::setFile (const juce::String& name)
{
    fileName = name;
    load (name);
    fullPath = settingsFilePath (name);
    // Taken after the load, which may itself write the file; an earlier stamp would make the first
    // poll load it again.
    stamp = getFileStamp (juce::File (fullPath));
}

void GlobalParamList::load (const juce::String& name)
{
    const juce::File file (settingsFilePath (name));

    if (! file.exists())
    {
        save (name);
        return;
    }

    const auto root = parseSettingsRoot (file);

    if (root == nullptr)
        return;

    bool missingSetting = false;

    for (int i = 0; i < getNumParameters(); ++i)
    {
        auto& parameter = getParameter (i);

        if (&parameter == &Parameter::invalid)
            continue;

        const auto* element = SettingsStore::findSection (*root, parameter.getID());

        if (element == nullptr)
        {
            // Settings that are not saved must not count: save would never add them, so every load
            // would write the file again.
            missingSetting = missingSetting || isSaved (parameter);
            continue;
        }

        // Set as a value, not through the float normalised form, which would move a large
        // number such as the installation id (87654321 would come back as 87654322).
        double value = 0.0;

        // Text that does not convert leaves the setting as it is. A value outside the range is
        // clamped, so 500 for mouseSensitivity becomes 200.
        if (parameter.getValueForText (getOwnText (*element), value))
            parameter.setValue (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), value), true);
    }

    if (missingSetting)
        save (name);
}

bool GlobalParamList::save (const juce::String& name)
{
    const juce::File folder (settingsFilePath ({}));

    if (! folder.isDirectory())
        folder.createDirectory();

    const juce::File file (settingsFilePath (name));

    if (! folder.isDirectory())
    {
        SettingsSaveStatus::noteFailed (file, "the folder \"" + folder.getFullPathName() + "\" cannot be made");
        return false;
    }

    // Parsed afresh for each save, so what others have added to the file since the last load is
    // kept.
    auto root = parseSettingsRoot (file);

    if (root == nullptr)
    {
        // A missing file goes straight to a new root. An unreadable one is replaced only when
        // copyAside returns the copy's file; an empty result ends the save.
        if (file.existsAsFile() && SettingsStore::copyAside (file) == juce::File())
        {
            SettingsSaveStatus::noteFailed (file, "\"" + file.getFileName() + "\" cannot be read and is left as it is");
            return false;
        }

        root = std::make_unique<juce::XmlElement> (SettingsStore::rootTag);
    }

    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto& parameter = getParameter (i);

        if (&parameter == &Parameter::invalid || ! isSaved (parameter))
            continue;

        auto* element = SettingsStore::findSection (*root, parameter.getID());

        if (element == nullptr)
            element = root->createNewChildElement (parameter.getID());

        replaceOwnText (*element, parameter.getCurrentValueText());
    }

    return writeSettingsElement (file, *root);
}

bool GlobalParamList::saveAndRemember()
{
    if (! save (fileName))
        return false;

    // Reached only after a successful write; a failed save keeps the old stamp, so poll goes on
    // comparing with that.
    stamp = getFileStamp (juce::File (fullPath));
    return true;
}

void GlobalParamList::poll()
{
    poll (juce::Time::currentTimeMillis());
}

void GlobalParamList::poll (juce::int64 nowMs)
{
    // A clock set back must not stop the polling until it catches up again.
    if (nowMs >= lastPollTimeMs && nowMs - lastPollTimeMs < pollIntervalMs)
        return;

    lastPollTimeMs = nowMs;
    // Before setFile there is no path, and the default stamp equals the initial one, so nothing is
    // loaded.
    const auto current = fullPath.isEmpty() ? FileStamp() : getFileStamp (juce::File (fullPath));

    if (current != stamp)
    {
        load (fileName);
        // The stamp from before the load is the one to keep. A write that lands during the load
        // then still differs at the next poll and is picked up, where a stamp taken now would hide
        // it.
        stamp = current;
    }
}

juce::File GlobalParamList::getDamagedCopyFile (const juce::File& file)
{
    return SettingsStore::getDamagedCopyFile (file);
}
