/*
 * Fills help sources from strings, embedded resources and a user file, then checks what lookUp
 * returns for a key. Sources rank in the order product XML, framework XML, product JSON, framework
 * JSON, user JSON, and a later one wins for a key it holds. Loading a source replaces its former
 * text, and a refused text leaves it empty, so lookUp falls back to the sources before it.
 */
#include <gtest/gtest.h>

#include "gui/shell/help/BoundedJson.h"
#include "gui/shell/help/HelpSources.h"

#include "BinaryData.h"
#include "common/TemporaryHome.h"

#include <optional>

namespace
{
// A fatal assertion leaves just this function, not the calling test, which goes on with the source
// as it then is. The text is printed to tell which call failed.
void setText (HelpSources& sources, HelpSources::Source source, const std::string& text)
{
    ASSERT_TRUE (sources.setText (source, text.data(), text.size()).wasOk()) << text;
}

const char* const toolbarKeys[] = { "vmEdition", "fullEdition", "abStates", "help", "presetManagement", "settings", "undoRedo" };
} // namespace

TEST (HelpSources, LaterSourcesOverrideEarlierOnesKeyByKey)
{
    HelpSources sources;
    // Covers the odd XML shapes: b lacks a title, e has an empty one, and g has a title but no
    // content.
    setText (sources, HelpSources::productXml, R"(<helpResources><a title="XA">xml a</a><b>untitled</b><e title=""/><g title="G"/></helpResources>)");
    // Holds a twice, so the last one must win within a source as well as across sources.
    setText (sources, HelpSources::frameworkXml, R"(<helpResources><a title="XA2"><![CDATA[second <b>]]></a><a title="XA3">last wins</a><c title="C">xml c</c></helpResources>)");
    setText (sources, HelpSources::productJson, R"({"help": {"c": {"title": "JC", "description": "json c"}, "d": {"description": "untitled"}}})");
    setText (sources, HelpSources::frameworkJson, R"({"help": {"c": {"title": "JC4"}}})");
    // Holds one usable entry, f. The string under a is no object and must not displace the XML
    // entry; g lies outside "help" and is ignored.
    setText (sources, HelpSources::userJson, R"({"help": {"f": {"title": 5, "description": true}, "a": "not an object"}, "g": {"title": "not under help"}})");

    struct Case
    {
        const char* key;
        const char* title;
        const char* description;
    };

    // Key c passes through three sources: C from XML, then JC, then JC4. The last has no
    // description, and "json c" is not carried over, so the error text shows that entries are
    // replaced whole. A missing title reads differently by format: a warning for b from XML, an
    // error for d from JSON.
    const Case cases[] = {
        { "a", "XA3", "last wins" }, // the last element of the last XML source with the key
        { "b", "Warning: Missing headline", "untitled" },
        { "c", "JC4", "Error: description" }, // a later entry replaces both texts
        { "d", "Error: title", "untitled" },
        { "e", "", "" }, // an empty title: nothing to show
        { "f", "5", "1" }, // values are read as JUCE writes them as text
        { "g", "G", "" }, // no text content: no description
        { "A", "", "" }, // keys are exact
        { "missing", "", "" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto entry = sources.lookUp (c.key);
        EXPECT_EQ (entry.title, juce::String (c.title));
        EXPECT_EQ (entry.description, juce::String (c.description));
    }
}

TEST (HelpSources, RefusedTextLeavesItsSourceEmpty)
{
    HelpSources sources;
    // Both sources start filled, so finding them empty later proves that the refusal removed the
    // old text and not merely that nothing was added.
    setText (sources, HelpSources::frameworkXml, R"(<helpResources><a title="A">a</a></helpResources>)");
    setText (sources, HelpSources::frameworkJson, R"({"help": {"b": {"title": "B"}}})");

    // The entity e contains itself, so expanding it would never end; the text must be refused
    // instead.
    const std::string selfReferring = R"(<!DOCTYPE r [<!ENTITY e "x&e;">]><helpResources><a title="&e;"/></helpResources>)";
    EXPECT_TRUE (sources.setText (HelpSources::frameworkXml, selfReferring.data(), selfReferring.size()).failed());
    EXPECT_TRUE (sources.isEmpty (HelpSources::frameworkXml));

    // Far beyond the 64 levels allowed, so it must be turned down before a recursive parser sees
    // it.
    const std::string deep (100000, '[');
    EXPECT_TRUE (sources.setText (HelpSources::frameworkJson, deep.data(), deep.size()).failed());
    EXPECT_TRUE (sources.isEmpty (HelpSources::frameworkJson));
    EXPECT_TRUE (sources.lookUp ("a").title.isEmpty() && sources.lookUp ("b").title.isEmpty());
}

TEST (HelpSources, EmbeddedTextsHoldTheToolbarKeysInBothFormats)
{
    for (auto source : { HelpSources::frameworkXml, HelpSources::frameworkJson })
    {
        SCOPED_TRACE (HelpSources::getResourceName (source));
        // Set by getNamedResource through its reference parameter, so it is valid only after that
        // call.
        int size = 0;
        const auto* data = BinaryData::getNamedResource (HelpSources::getResourceName (source), size);
        ASSERT_NE (data, nullptr);

        // A new object per format, so a key missing from one cannot be supplied by the other.
        HelpSources sources;
        ASSERT_TRUE (sources.setText (source, data, (size_t) size).wasOk());

        for (const auto* key : toolbarKeys)
        {
            SCOPED_TRACE (key);
            const auto entry = sources.lookUp (key);
            // A missing text comes back as an "Error" or "Warning" placeholder, so being non-empty
            // does not prove that the key has real text.
            EXPECT_TRUE (entry.title.isNotEmpty() && ! entry.title.startsWith ("Error") && ! entry.title.startsWith ("Warning"));
            EXPECT_TRUE (entry.description.isNotEmpty() && ! entry.description.startsWith ("Error"));
        }
    }

    HelpSources sources;
    sources.loadResources (BinaryData::getNamedResource);

    // Stops before userJson, which loadResources does not fill; that source comes from
    // loadUserFile.
    for (int source = 0; source < HelpSources::userJson; ++source)
        EXPECT_FALSE (sources.isEmpty ((HelpSources::Source) source)) << source;

    EXPECT_EQ (sources.lookUp ("defectsPanel").title, "*BLIND*");
    EXPECT_EQ (sources.lookUp ("simpleConfigPanel").title, "*BLIND*");
}

TEST (HelpSources, MissingOrEmptyResourcesLeaveTheirSourcesEmpty)
{
    // "help_json" and "defaultHelp_xml" are missing, "defaultHelp_json" is empty.
    const auto lookup = [] (const char* name, int& size) -> const char*
    {
        const juce::String wanted (name);
        size = 0;

        if (wanted == "help_json" || wanted == "defaultHelp_xml")
            return nullptr;

        if (wanted == "defaultHelp_json")
            return "";

        return BinaryData::getNamedResource (name, size);
    };

    HelpSources sources;
    sources.loadResources (lookup);

    EXPECT_FALSE (sources.isEmpty (HelpSources::productXml));
    EXPECT_TRUE (sources.isEmpty (HelpSources::frameworkXml));
    EXPECT_TRUE (sources.isEmpty (HelpSources::productJson));
    EXPECT_TRUE (sources.isEmpty (HelpSources::frameworkJson));
    EXPECT_TRUE (sources.lookUp ("help").title.isEmpty());
}

TEST (HelpSources, UserFileIsOptionalAndRefusedWithItsReason)
{
    TemporaryHome home;
    const auto file = home.getFolder().getChildFile ("Test Product_help.json");

    struct Case
    {
        const char* name;
        std::optional<std::string> text; // none: no file; empty: a folder at the path
        const char* error; // empty: read or skipped
        const char* title; // the title of "help" afterwards
    };

    // Rows share one HelpSources, so their order counts: "invalid" follows "overriding" and must
    // bring the title back from "Mine" to "Help". A missing file or a folder is skipped without an
    // error. The stray brace in "invalid" is character 19, hence 1:19. "too large" is 2 bytes over
    // the limit.
    const Case cases[] = {
        { "missing", std::nullopt, "", "Help" },
        { "a folder", "", "", "Help" },
        { "overriding", R"({"help": {"help": {"title": "Mine", "description": "My text"}}})", "", "Mine" },
        { "invalid", R"({"help": {"help": })", "1:19: error: Syntax error", "Help" },
        { "too deep", std::string (65, '[') + std::string (65, ']'), "The text nests deeper than 64 levels.", "Help" },
        { "too large", "{}" + std::string (BoundedJson::maxBytes, ' '), "The file is larger than 1 MiB.", "Help" },
    };

    HelpSources sources;
    sources.loadResources (BinaryData::getNamedResource);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears what the previous row left at the path; the folder of the second row would
        // otherwise block writing the file of the third.
        file.deleteRecursively();

        if (c.text.has_value())
        {
            // An empty text asks for a folder at the path, not for an empty file.
            ASSERT_TRUE (c.text->empty() ? file.createDirectory().wasOk() : file.replaceWithData (c.text->data(), c.text->size()));
        }

        const auto result = sources.loadUserFile (file);
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.error));
        EXPECT_EQ (sources.lookUp ("help").title, juce::String (c.title));
        // The embedded title "Help" shows through exactly when the user source holds nothing.
        EXPECT_EQ (sources.isEmpty (HelpSources::userJson), juce::String (c.title) == "Help");
    }
}
