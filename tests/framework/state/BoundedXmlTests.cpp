/*
 * Checks how deep a text's elements nest, and the parse calls that depend on that answer. A table
 * of small texts pins what counts as a level, with BoundedXml::maxNesting as the border. The
 * second test sends a text far past that border through both the string and the file form of
 * parse, and each must return null.
 */
#include "framework/state/BoundedXml.h"

#include <gtest/gtest.h>

namespace
{
juce::String nested (int levels, const juce::String& tag = "a")
{
    return juce::String::repeatedString ("<" + tag + ">", levels) + juce::String::repeatedString ("</" + tag + ">", levels);
}
} // namespace

TEST (BoundedXml, OnlyRealElementLevelsCount)
{
    const auto limit = BoundedXml::maxNesting;
    // Each repeat holds several things that look like opening tags and closes none of them, so
    // counting any one kind would push the depth past the limit.
    const auto noise = juce::String::repeatedString ("<!-- <x> --><![CDATA[<y>]]><?pi <z>?><!DOCTYPE d>", limit + 5);

    struct Case
    {
        const char* name;
        juce::String text;
        bool tooDeep;
    };

    const Case cases[] = {
        { "at the limit", nested (limit), false },
        { "one past the limit", nested (limit + 1), true },
        { "siblings do not add up", juce::String::repeatedString (nested (limit), 50), false },
        { "empty elements add nothing", "<r>" + juce::String::repeatedString ("<e a=\"1\"/>", 10000) + "</r>", false },
        { "comments, CDATA and declarations", "<?xml version=\"1.0\"?><r>" + noise + "</r>", false },
        { "brackets inside quoted values", "<r " + juce::String::repeatedString ("a=\"<b><c>\" ", 300) + "/>", false },
        { "levels hidden behind a quoted '>'", juce::String::repeatedString ("<a v='>'>", limit + 1), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (BoundedXml::nestsTooDeep (c.text), c.tooDeep) << c.name;
}

TEST (BoundedXml, TextNestedFarTooDeepIsRefusedWithoutParsing)
{
    // Deep enough to exhaust a thread's stack if it reached JUCE's recursive parser.
    const auto hostile = nested (200000);
    EXPECT_EQ (BoundedXml::parse (hostile), nullptr);

    const auto file = juce::File::createTempFile ("xml");
    ASSERT_TRUE (file.replaceWithText (hostile));
    EXPECT_EQ (BoundedXml::parse (file), nullptr);
    file.deleteFile();

    // A shallow text of the same shape must still parse, which ties the refusals above to depth.
    const auto fine = BoundedXml::parse (nested (3));
    ASSERT_NE (fine, nullptr);
    EXPECT_EQ (fine->getTagName(), "a");
}
