#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/** The texts of the hover help, from five sources looked up in order, a later hit replacing
    an earlier one: the product's and the framework's help as XML, then the product's and the
    framework's help as JSON, then the user's own JSON file, which can so override any text.

    XML: a root element holding one child per key, named after the key; its "title"
    attribute is the title and its text (usually a CDATA section) the description.
    JSON: an object whose property "help" maps each key to an object with "title" and
    "description" strings.
*/
class HelpSources
{
public:
    enum Source
    {
        productXml,
        frameworkXml,
        productJson,
        frameworkJson,
        userJson,
        numSources
    };

    struct Entry
    {
        juce::String title, description; // an empty title shows no tip
    };

    static constexpr const char* missingXmlTitle = "Warning: Missing headline";
    static constexpr const char* missingJsonTitle = "Error: title";
    static constexpr const char* missingJsonDescription = "Error: description";

    /** Finds an embedded resource by name, writing its size; null when there is none. */
    using ResourceLookup = const char* (*) (const char* name, int& size);

    /** The resource names of the embedded sources; the user file has none. */
    static const char* getResourceName (Source) noexcept;

    /** The four embedded sources; a missing or empty resource leaves its source empty. */
    void loadResources (ResourceLookup lookup);

    /** The user's file when it exists and is no folder: fails with the reason when it is
        refused or does not parse, which leaves the user source empty.
    */
    juce::Result loadUserFile (const juce::File& file);

    /** Reads the text as the source's format, through the bounded readers of outside text
        (at most 1 MiB); on failure the source is left empty.
    */
    juce::Result setText (Source, const char* utf8, size_t numBytes);

    bool isEmpty (Source) const noexcept;

    /** Title and description of the key; an empty key, or one no source has, gives an empty
        entry.
    */
    Entry lookUp (const juce::String& key) const;

private:
    static bool isXml (Source source) noexcept { return source == productXml || source == frameworkXml; }

    std::array<std::unique_ptr<juce::XmlElement>, 2> xml;
    std::array<juce::var, 3> json;
};
