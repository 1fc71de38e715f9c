/*
 * Checks the writer that puts an XML tree on one line. For trees without text beside elements its
 * output must equal JUCE's own single-line output; for mixed content, where JUCE's writer cannot
 * be the reference, the output is read back and compared as a tree. Characters XML cannot carry
 * must be gone after the trip. Such trees also go through StateChunk, and the mixed ones through
 * StateCode as well.
 */
#include "framework/presets/StateCode.h"
#include "framework/state/SingleLineXmlWriter.h"
#include "framework/state/StateChunk.h"
#include "framework/state/StrictXmlReader.h"

#include <gtest/gtest.h>

namespace
{
constexpr size_t writerLimit = 1 << 20;

// On a refused text the failure is recorded here and the result is null, so the pointer has to be
// checked before use.
std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    auto read = StrictXmlReader::read (text, writerLimit);
    EXPECT_TRUE (read.wasRead()) << text << ": " << read.error;
    return std::move (read.element);
}

juce::String jucesSingleLine (const juce::XmlElement& element)
{
    return element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Of the characters below 0x20 only tab, line feed and carriage return pass. The surrogates 0xd800
// to 0xdfff fail as well, and so do 0xfffe and 0xffff.
bool isXmlCharacter (juce::juce_wchar c)
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || c >= 0x10000;
}

/** Every character from 1 to 127 that XML carries, then some of two, three and four bytes in UTF-8. */
juce::String everyKindOfCharacter()
{
    juce::String text;

    for (juce::juce_wchar c = 1; c < 128; ++c)
        if (isXmlCharacter (c))
            text += juce::String::charToString (c);

    return text + juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5");
}

// Text beside elements in one parent: JUCE's single-line writer crashes on the first row.
const char* const mixedContent[] = {
    "<a>t<b><c/></b></a>",
    "<a>t<b x=\"1\" y=\"&lt;&amp;\"><c/>u<d><e/></d></b>v</a>",
    "<a><b/>t<b><c>deep<d><e/></d></c></b></a>",
    "<a>line&#10;break&#13;<b><c/></b>&lt;tail&gt;</a>",
    "<a><![CDATA[x<y]]><b><c/></b></a>",
};
} // namespace

TEST (SingleLineXmlWriter, WritesTheBytesOfJucesWriterForElementTrees)
{
    juce::XmlElement flat ("flat");
    flat.setAttribute ("all", everyKindOfCharacter());
    flat.setAttribute ("empty", "");

    juce::XmlElement nested ("root");
    nested.setAttribute ("Gain", "0.0");
    auto* param = nested.createNewChildElement ("param");
    param->setAttribute ("projectName", juce::String::fromUTF8 ("Caf\xc3\xa9 \"Nord\" & <x>\t\n"));
    param->createNewChildElement ("disc_sides")->createNewChildElement ("side_entry")->setAttribute ("x", 1);
    param->createNewChildElement ("empty");
    nested.createNewChildElement ("last");

    // param is also written on its own, so an element from inside a tree must come out as a root
    // would. No tree here mixes text with elements, which is what allows JUCE's writer as the
    // reference.
    for (const auto* element : { &flat, &nested, param })
        EXPECT_EQ (SingleLineXmlWriter::toString (*element), jucesSingleLine (*element));
}

TEST (SingleLineXmlWriter, LeavesOutWhatNoReaderTakesBack)
{
    // A project name typed or pasted with control characters: the state must load again.
    juce::String typed, kept;

    // Of these 15 characters five pass isXmlCharacter and reach kept: 9, 10, 13, 97 and 0x10000.
    for (const juce::juce_wchar c : { 1, 8, 9, 10, 11, 12, 13, 27, 31, 97, 0xd800, 0xdfff, 0xfffe, 0xffff, 0x10000 })
    {
        typed += juce::String::charToString (c);

        if (isXmlCharacter (c))
            kept += juce::String::charToString (c);
    }

    juce::XmlElement root ("root");
    root.setAttribute ("projectName", typed);
    root.createNewChildElement ("p")->addTextElement (typed);

    const auto written = SingleLineXmlWriter::toString (root);
    const auto again = parse (written);
    ASSERT_NE (again, nullptr) << written;
    // By the XML standard a raw tab or line break in an attribute is read as a space, so 9, 10 and
    // 13 come back only if they were written as character references.
    EXPECT_EQ (again->getStringAttribute ("projectName"), kept);
    EXPECT_EQ (again->getChildByName ("p")->getAllSubText(), kept);

    juce::MemoryBlock chunk;
    StateChunk::write (root, chunk);
    const auto restored = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("projectName"), kept);
}

TEST (SingleLineXmlWriter, MixedContentIsWrittenOnOneLineAndReadsBackAsTheSameTree)
{
    for (const auto* text : mixedContent)
    {
        const auto original = parse (text);
        ASSERT_NE (original, nullptr);

        const auto written = SingleLineXmlWriter::toString (*original);
        // The fourth text holds a line feed and a carriage return in its content, and both have to
        // be written as references to keep the output on one line.
        EXPECT_FALSE (written.containsAnyOf ("\r\n")) << text;

        const auto again = parse (written);
        ASSERT_NE (again, nullptr) << text;
        // Passing false makes the order of attributes count too.
        EXPECT_TRUE (again->isEquivalentTo (original.get(), false)) << text << "\n"
                                                                    << written;

        // The state chunk carries the same tree.
        juce::MemoryBlock chunk;
        StateChunk::write (*original, chunk);
        const auto restored = StateChunk::read (chunk.getData(), (int) chunk.getSize());
        ASSERT_NE (restored, nullptr) << text;
        EXPECT_TRUE (restored->isEquivalentTo (original.get(), false)) << text;
    }
}

TEST (SingleLineXmlWriter, ShareCodeOfMixedContentKeepsTheElementsAndDropsTheText)
{
    for (const auto* text : mixedContent)
    {
        const auto shared = StateCode::withPresetName (text, "Shared");
        const auto element = parse (shared);
        ASSERT_NE (element, nullptr) << text;
        EXPECT_EQ (element->getStringAttribute (StateCode::presetNameAttribute), "Shared");

        // The top level's elements, as they were; no text beside them.
        const auto original = parse (text);
        int elements = 0;

        for (auto* child : original->getChildIterator())
        {
            if (child->isTextElement())
                continue;

            // elements counts only the children that are not text, which makes it the index in the
            // shared copy. In the third text the children b, t, b of the original become 0 and 1
            // there.
            auto* copy = element->getChildElement (elements++);
            ASSERT_NE (copy, nullptr) << text;
            EXPECT_TRUE (copy->isEquivalentTo (child, false)) << text;
        }

        // Equal counts show that nothing else, such as text, was left at the top level.
        EXPECT_EQ (element->getNumChildElements(), elements) << text;
    }
}
