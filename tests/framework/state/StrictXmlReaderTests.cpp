/*
 * Pins down what StrictXmlReader refuses, what it accepts right at its limits and which tree it
 * builds. Refused texts must come with an error that contains a given reason; some accepted ones
 * sit exactly on the bounds for depth, attributes, names and size. Trees are compared with those
 * of juce::parseXML, and the remaining tests cover speed, file limits, zero bytes and the UTF-8
 * check.
 */
#include "framework/state/StrictXmlReader.h"

#include <gtest/gtest.h>

namespace
{
constexpr size_t readerLimit = 1 << 20;

juce::String nested (int levels, const juce::String& open = "<a>")
{
    juce::MemoryOutputStream out; // a String grown piece by piece would copy itself each time

    for (int i = 0; i < levels; ++i)
        out << open;

    for (int i = 0; i < levels; ++i)
        out << "</a>";

    return out.toString();
}

std::string bytes (const juce::String& text)
{
    return std::string (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Passes pointer and size, so zero bytes and invalid UTF-8 reach the reader as they are.
StrictXmlReader::Result readBytes (const std::string& text, size_t limitBytes = readerLimit)
{
    return StrictXmlReader::read (text.data(), text.size(), limitBytes);
}

// A single element r carries all count attributes. Their names differ, a0, a1 and so on, since a
// repeated name would make the text malformed for another reason.
juce::String elementsWithAttributes (int count)
{
    juce::MemoryOutputStream out;
    out << "<r";

    for (int i = 0; i < count; ++i)
        out << " a" << i << "=\"1\"";

    out << "/>";
    return out.toString();
}

// The root r is a name too, so the text holds count + 1 different names. A count of maxNames is
// therefore one too many, and maxNames - 1 just fits.
juce::String differentNames (int count)
{
    juce::MemoryOutputStream out;
    out << "<r>";

    for (int i = 0; i < count; ++i)
        out << "<n" << i << "/>";

    out << "</r>";
    return out.toString();
}
} // namespace

TEST (StrictXmlReader, RefusesEveryHostileFormWithAReason)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Has to occur somewhere in the error, so a text that is refused for some other cause
        // fails the test.
        const char* reason;
    };

    // Some rows turn on exact bytes. 0xff is byte 6 because the characters before it take 0 to 5.
    // A zero byte ends the text, so in that row only the opening r is left and no complete element
    // is found. The closing brackets inside the instruction could lower a careless depth count,
    // but the instruction itself is the reason given. A declared Latin-1 encoding does not stop
    // the bytes from being checked as UTF-8.
    const Case cases[] = {
        { "entity that refers to itself", R"(<!DOCTYPE r [<!ENTITY a "x&a;">]><r v="&a;"/>)", "document type declaration" },
        { "entities that multiply", R"(<!DOCTYPE r [<!ENTITY a "aaaa"><!ENTITY b "&a;&a;&a;&a;">]><r>&b;</r>)", "document type declaration" },
        { "external entity", R"(<!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]><r>&e;</r>)", "document type declaration" },
        { "bare document type", "<!DOCTYPE r><r/>", "document type declaration" },
        { "instruction then text in an element", "<root><?x?>b</root>", "processing instruction" },
        { "instruction before the root", "<?xml-stylesheet href=\"a\"?><r/>", "processing instruction" },
        { "nesting hidden behind an instruction", bytes ("<?p </></></></>?>" + nested (100000)), "processing instruction" },
        { "declaration after whitespace", " <?xml version=\"1.0\"?><r/>", "declaration not at start" },
        { "undeclared entity", "<r>&nbsp;</r>", "undefined entity" },
        { "byte that starts nothing", "<r a=\"\xff\xfe\"/>", "not UTF-8 (byte 6)" },
        { "overlong slash", "<r>\xc0\xaf</r>", "not UTF-8" },
        { "surrogate", "<r>\xed\xa0\x80</r>", "not UTF-8" },
        { "beyond U+10FFFF", "<r>\xf4\x90\x80\x80</r>", "not UTF-8" },
        { "sequence cut at the end", "<r>\xe2\x82", "not UTF-8" },
        { "Latin-1 declared, still read as UTF-8", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9\"/>", "not UTF-8" },
        { "one level too deep", bytes (nested (StrictXmlReader::maxNesting + 1)), "nested deeper than 128" },
        { "nested far too deep", bytes (nested (100000)), "nested deeper than 128" },
        { "levels behind quoted brackets", bytes (nested (40000, "<a x=\"/>\" y='\"/>'>")), "nested deeper than 128" },
        { "one attribute too many", bytes (elementsWithAttributes (StrictXmlReader::maxAttributes + 1)), "attributes on an element" },
        { "one name too many", bytes (differentNames (StrictXmlReader::maxNames)), "different names" },
        { "larger than the limit", bytes ("<r>" + juce::String::repeatedString ("x", (int) readerLimit) + "</r>"), "larger than 1048576 bytes" },
        { "cut off inside an attribute", "<r a=\"1\" b=\"2", "unclosed token" },
        { "unclosed element", "<r><a></a>", "no element found" },
        { "text after the root", "<r/>junk", "junk after document element" },
        { "second root", "<r/><r/>", "junk after document element" },
        { "control character", "<r>\x01</r>", "not well-formed" },
        { "control character reference", "<r>&#1;</r>", "reference to invalid character number" },
        { "zero byte inside the root", std::string ("<r>\0</r>", 8), "no element found" },
        { "empty", "", "no element found" },
        { "only a declaration", "<?xml version=\"1.0\"?>", "no element found" },
        { "not XML", "rendering = yes", "syntax error" },
    };

    for (const auto& c : cases)
    {
        const auto result = readBytes (c.text);
        EXPECT_FALSE (result.wasRead()) << c.name;
        EXPECT_TRUE (result.error.contains (c.reason)) << c.name << ": " << result.error;
    }
}

TEST (StrictXmlReader, AcceptsWhatLiesJustInsideEachBound)
{
    // The tags around the filler take 3 + 4 = 7 bytes, so the whole text is exactly 1048576 bytes.
    const juce::String atLimit = "<r>" + juce::String::repeatedString ("x", (int) readerLimit - 7) + "</r>";

    // The last row holds edge code points: U+10FFFF is the highest, U+D7FF the last before the
    // surrogates and U+0080 the first that needs two bytes. Another encoding may be declared as
    // long as the bytes are valid UTF-8. White space may come before the root, though the refused
    // texts show that it may not come before a declaration.
    const juce::String cases[] = {
        nested (StrictXmlReader::maxNesting),
        nested (StrictXmlReader::maxNesting - 1, "<a b='1'><c/>"), // the empty elements are the 128th level
        elementsWithAttributes (StrictXmlReader::maxAttributes),
        differentNames (StrictXmlReader::maxNames - 1),
        atLimit,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<r/>",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>",
        juce::String::fromUTF8 ("\xef\xbb\xbf<r/>"),
        "\n  <r/>\n",
        juce::String::fromUTF8 ("<r a=\"\xf4\x8f\xbf\xbf \xed\x9f\xbf \xc2\x80\"/>"),
    };

    for (const auto& text : cases)
    {
        const auto result = StrictXmlReader::read (text, readerLimit);
        EXPECT_TRUE (result.wasRead()) << text.substring (0, 80) << ": " << result.error;
        EXPECT_TRUE (result.error.isEmpty());
    }
}

TEST (StrictXmlReader, BuildsTheTreeJucesParserBuildsFromWhatTheProductWrites)
{
    juce::XmlElement state ("QVNCorvantaKVO");
    state.setAttribute ("LatheGain", "-3.0");
    // The literal is split before the d because a hex escape takes in every hex digit that
    // follows, and the d would become part of it.
    state.setAttribute ("markers", juce::String::fromUTF8 ("Caf\xc3\xa9 <Nord> & \"S\xc3\xbc"
                                                           "d\"\tline\none\r\n\xf0\x9f\x8e\xb5"));
    state.createNewChildElement ("param")->setAttribute ("projectName", "a'b");

    juce::XmlElement settings ("QuendrelLabs");
    settings.createNewChildElement ("rendering")->setAttribute ("always_highest_quality", "no");
    auto* presets = settings.createNewChildElement ("presets");

    for (int i = 0; i < 4; ++i)
    {
        auto* preset = presets->createNewChildElement ("preset");
        preset->setAttribute ("_No_", 1000 + i);
        // 400 characters, more than the lineWrapLength of 255 set below.
        preset->setAttribute ("_Name_", juce::String::repeatedString ("long name ", 40));
        preset->createNewChildElement ("logical")->setAttribute ("x", i);
    }

    settings.createNewChildElement ("mouseSensitivity")->addTextElement ("150");
    settings.createNewChildElement ("note")->addTextElement (" two\r\nlines & <more> ");

    juce::XmlElement::TextFormat settingsFormat;
    settingsFormat.customEncoding = "UTF-8";
    settingsFormat.lineWrapLength = 255;
    settingsFormat.newLineChars = "\r\n";

    // The last two texts turn on white space and joins: a comment in the middle of a word, an
    // empty CDATA section, an element with only spaces in it. For these JUCE's own result is the
    // rule to match.
    const juce::String texts[] = {
        state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
        state.toString (juce::XmlElement::TextFormat().singleLine()),
        settings.toString (settingsFormat),
        settings.toString(),
        "<r> lead <a/>\n  <!-- skipped -->\n  <b/> mid<!-- c -->dle <![CDATA[ <raw> ]]><![CDATA[]]>  tail </r>",
        "<r><t>  </t><u>&#10;</u><v>&lt;&gt;&amp;&quot;&apos;&#x41;&#66;</v></r>",
    };

    for (const auto& text : texts)
    {
        const auto strict = StrictXmlReader::read (text, readerLimit);
        // Lookup of a name before :: ignores variables, so this local called juce can be
        // initialised from the namespace of the same name.
        const auto juce = juce::parseXML (text);
        ASSERT_TRUE (strict.wasRead()) << text << ": " << strict.error;
        ASSERT_NE (juce, nullptr);
        EXPECT_TRUE (strict.element->isEquivalentTo (juce.get(), false)) << text;
        EXPECT_EQ (strict.element->toString(), juce->toString()) << text;
    }
}

TEST (StrictXmlReader, ReadsLongFlatTextInLinearTime)
{
    // Linear in the siblings, not quadratic: this would take minutes if each child were
    // appended behind all the others.
    const auto text = "<r>" + juce::String::repeatedString ("<e a=\"1\"/>x", 80000) + "</r>";
    const auto result = StrictXmlReader::read (text, readerLimit);

    ASSERT_TRUE (result.wasRead()) << result.error;
    // A pair of element and letter takes 11 bytes, so 80000 pairs and the root come to 880007
    // bytes, inside readerLimit. Even indices are e elements and odd ones text, which makes 159998
    // and 159999 the last of each.
    EXPECT_EQ (result.element->getNumChildElements(), 160000);
    EXPECT_EQ (result.element->getChildElement (159998)->getTagName(), "e");
    EXPECT_EQ (result.element->getChildElement (159999)->getText(), "x");
}

TEST (StrictXmlReader, ReadsFilesOnlyUpToTheLimit)
{
    const auto file = juce::File::createTempFile ("xml");
    ASSERT_TRUE (file.replaceWithText ("<r a=\"1\"/>"));

    // The text is 10 bytes long: a file of exactly the limit is read, and with a limit one byte
    // lower it is refused with that limit named in the error.
    EXPECT_TRUE (StrictXmlReader::read (file, 10).wasRead());
    EXPECT_TRUE (StrictXmlReader::read (file, 9).error.contains ("larger than 9 bytes"));

    // A missing file is refused like a damaged one.
    file.deleteFile();
    EXPECT_TRUE (StrictXmlReader::read (file, 10).error.contains ("cannot open"));
}

TEST (StrictXmlReader, TextEndsAtItsFirstZeroByte)
{
    // JUCE's strings end there, and older chunks may count their terminator as text.
    const std::string text ("<r a=\"1\"/>\0garbage", 18);
    // The 18 bytes are 10 of XML, the zero and 7 of garbage. StateChunk::read, by contrast, drops
    // a zero byte inside a value and reads on.
    const auto result = readBytes (text);

    ASSERT_TRUE (result.wasRead()) << result.error;
    EXPECT_EQ (result.element->getIntAttribute ("a"), 1);
}

TEST (StrictXmlReader, Utf8CheckFindsTheFirstBadSequence)
{
    struct Case
    {
        std::string text;
        bool valid;
        // Index where the bad sequence starts, not of the byte that spoils it; compared only when
        // valid is false. In the last row 0x28 at index 1 is the wrong byte, but its sequence
        // began at 0.
        size_t offset;
    };

    const Case cases[] = {
        { "plain", true, 0 },
        { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", true, 0 },
        { "ab\x80", false, 2 },
        { "a\xc1\xbf", false, 1 },
        { "ab\xe0\x9f\xbf", false, 2 },
        { "\xf0\x8f\xbf\xbf", false, 0 },
        { "a\xf8\x88\x80\x80\x80", false, 1 },
        { "\xc3\xa9\xc3", false, 2 },
        { "\xe2\x28\xa1", false, 0 },
    };

    for (const auto& c : cases)
    {
        size_t offset = 0;
        EXPECT_EQ (StrictXmlReader::isValidUtf8 (c.text.data(), c.text.size(), offset), c.valid) << c.text;

        if (! c.valid)
        {
            EXPECT_EQ (offset, c.offset) << c.text;
        }
    }
}
