/*
 * Loads the help texts into two XML trees and three JSON values and finds the title and
 * description of a key in them. Embedded resources go through setText and the user's file through
 * loadUserFile; both empty the source first and fill it only after a successful parse. The enum's
 * order is also the order of the arrays, and lookUp walks them to the end, so changing it changes
 * which source wins.
 */
#include "gui/shell/help/HelpSources.h"

#include "framework/state/StrictXmlReader.h"
#include "gui/shell/help/BoundedJson.h"

const char* HelpSources::getResourceName (Source source) noexcept
{
    switch (source)
    {
        case productXml:
            return "help_xml";
        case frameworkXml:
            return "defaultHelp_xml";
        case productJson:
            return "help_json";
        case frameworkJson:
            return "defaultHelp_json";
        case userJson:
        case numSources:
            break;
    }

    return nullptr;
}

void HelpSources::loadResources (ResourceLookup lookup)
{
    for (auto source : { productXml, frameworkXml, productJson, frameworkJson })
    {
        int size = 0;
        const auto* data = lookup (getResourceName (source), size);

        // A size of 0 or less is caught here because the cast to size_t would turn a negative one
        // into a huge length.
        if (data == nullptr || size <= 0)
            setText (source, "", 0);
        else
            setText (source, data, (size_t) size);
    }
}

juce::Result HelpSources::loadUserFile (const juce::File& file)
{
    // Cleared before the file is looked for, so a file deleted since the last load takes its texts
    // with it. The index is 4 - 2 = 2, the last JSON slot.
    json[userJson - productJson] = juce::var();

    if (! file.existsAsFile())
        return juce::Result::ok();

    juce::var parsed;
    const auto result = BoundedJson::parse (file, parsed);

    if (result.wasOk())
        json[userJson - productJson] = parsed;

    return result;
}

juce::Result HelpSources::setText (Source source, const char* utf8, size_t numBytes)
{
    if (isXml (source))
    {
        auto& root = xml[(size_t) source];
        root.reset();

        if (numBytes == 0)
            return juce::Result::ok();

        auto read = StrictXmlReader::read (utf8, numBytes, BoundedJson::maxBytes);
        root = std::move (read.element);
        return root != nullptr ? juce::Result::ok() : juce::Result::fail (read.error);
    }

    auto& value = json[(size_t) (source - productJson)];
    value = juce::var();

    if (numBytes == 0)
        return juce::Result::ok();

    juce::var parsed;
    const auto result = BoundedJson::parse (utf8, numBytes, parsed);

    // The source takes the value only on success, so nothing a failed parse left in parsed can
    // reach lookUp.
    if (result.wasOk())
        value = parsed;

    return result;
}

bool HelpSources::isEmpty (Source source) const noexcept
{
    if (isXml (source))
        return xml[(size_t) source] == nullptr;

    return json[(size_t) (source - productJson)].isVoid();
}

HelpSources::Entry HelpSources::lookUp (const juce::String& key) const
{
    Entry entry;

    if (key.isEmpty())
        return entry;

    for (const auto& root : xml)
    {
        if (root == nullptr)
            continue;

        // The search goes on after a hit: with two children of the same name, the later one wins.
        for (const auto* element : root->getChildIterator())
        {
            // Tag names compare exactly: JUCE's own comparison asserts on a case difference.
            if (element->getTagName() == key)
            {
                entry.title = element->getStringAttribute ("title", missingXmlTitle);
                entry.description = element->getAllSubText();
            }
        }
    }

    // An Identifier may not be empty, which the early return for an empty key ensures.
    const juce::Identifier name (key);

    for (const auto& value : json)
    {
        // An unloaded source is a void value, for which getProperty gives the default; it is then
        // skipped as no object.
        const auto help = value.getProperty ("help", {});

        if (! help.isObject())
            continue;

        const auto item = help.getProperty (name, {});

        if (item.isObject())
        {
            // A hit replaces both fields together: a user item with only a description shows the
            // placeholder title, not the title of an earlier source.
            entry.title = item.getProperty ("title", missingJsonTitle).toString();
            entry.description = item.getProperty ("description", missingJsonDescription).toString();
        }
    }

    return entry;
}
