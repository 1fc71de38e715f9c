/*
 * Pins the binary layout of a state chunk and how forgiving its reader is. A chunk is four magic
 * bytes, a little-endian length, XML on one line and a zero byte; helpers build good chunks with
 * StateChunk::write and odd ones by hand, and StateChunk::read takes them apart. Bad characters
 * inside values are mended and counted, while broken markup or a wrong magic yields no element.
 * Two optional arguments change a read: a budget for unknown elements, and a holder for long
 * attribute values that are put back afterwards.
 */
#include "framework/state/StateChunk.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
juce::MemoryBlock chunkOf (const juce::XmlElement& element)
{
    juce::MemoryBlock block;
    StateChunk::write (element, block);
    return block;
}

// Builds a chunk whose header need not fit its text: magic and length are written as given, and
// writeInt stores them little-endian. With zero set to false the closing byte is left out.
juce::MemoryBlock rawChunk (juce::uint32 magic, juce::uint32 length, const juce::String& text, bool zero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) length);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (zero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// Zeta is set before Alpha, so a writer that sorted its attributes would fail the order check. The
// tree also has non-ASCII text, quotes, and a nested child without attributes.
juce::XmlElement sampleState()
{
    juce::XmlElement root ("QVNCorvantaKVO");
    root.setAttribute ("Zeta", "1.5");
    root.setAttribute ("Alpha", "33 1/3");
    root.setAttribute ("markers", "0:00:01.000 0:00:02.500");
    auto* param = root.createNewChildElement ("param");
    param->setAttribute ("seed", 42);
    param->setAttribute ("projectName", juce::String::fromUTF8 ("Caf\xc3\xa9 \"Nord\""));
    param->createNewChildElement ("disc_sides")->createNewChildElement ("side_entry");
    return root;
}
} // namespace

TEST (StateChunk, WritesMagicLengthOneLineOfXmlAndAZeroByte)
{
    const auto block = chunkOf (sampleState());
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();

    // The reads below use fixed offsets, so a shorter block has to stop the test here.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length counts the text alone: 4 bytes of magic, 4 of length and the final zero make the
    // 9. A text of 100 bytes gives a chunk of 109 bytes with 100 stored here.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9);
    EXPECT_TRUE (text.startsWith ("<QVNCorvantaKVO "));
    EXPECT_FALSE (text.contains ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    // Attributes keep the order they were set in, as a preset element relies on.
    EXPECT_LT (text.indexOf ("Zeta="), text.indexOf ("Alpha="));
    EXPECT_LT (text.indexOf ("Alpha="), text.indexOf ("markers="));
}

TEST (StateChunk, RoundTripKeepsEveryAttributeAndChild)
{
    const auto original = sampleState();
    const auto block = chunkOf (original);
    const auto restored = StateChunk::read (block.getData(), (int) block.getSize());

    ASSERT_NE (restored, nullptr);
    // Passing false makes the order of attributes part of the comparison.
    EXPECT_TRUE (restored->isEquivalentTo (&original, false));
}

TEST (StateChunk, BadBlocksGiveNoElement)
{
    const auto good = chunkOf (sampleState());
    const auto goodText = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool readable;
        // Root name expected when the block is readable; rows that give no tag expect that of
        // sampleState.
        const char* tag = "QVNCorvantaKVO";
    };

    // Half of the chunk keeps a header that still announces the full length. What makes it
    // unreadable is the XML that breaks off, since a length beyond the block is accepted further
    // down when the text is whole.
    juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);

    // Writes open depth times and then as many closing tags of a, so open must leave exactly one a
    // element open. The header carries the real length, so only the nesting can decide the
    // outcome.
    const auto nested = [] (int depth, const char* open)
    {
        juce::MemoryOutputStream out; // a String grown piece by piece would copy itself each time

        for (int i = 0; i < depth; ++i)
            out << open;

        for (int i = 0; i < depth; ++i)
            out << "</a>";

        const auto text = out.toString();
        return rawChunk (StateChunk::magic, (juce::uint32) text.getNumBytesAsUTF8(), text);
    };

    juce::MemoryBlock eightBytes (good.getData(), 8);

    // The readable rows show where the reader is lenient: a length past the end of the block does
    // not stop it, and the final zero may be missing. A length with its top bit set, which would
    // be negative as a signed int, is refused, and so is a length of 0 in front of a good text.
    const Case cases[] = {
        { "empty block", {}, false },
        { "only the header", eightBytes, false },
        { "wrong magic", rawChunk (0x21324357, (juce::uint32) goodText.getNumBytesAsUTF8(), goodText), false },
        { "length zero", rawChunk (StateChunk::magic, 0, goodText), false },
        { "length with top bit", rawChunk (StateChunk::magic, 0x80000010u, goodText), false },
        { "text cut short", truncated, false },
        { "not xml", rawChunk (StateChunk::magic, 9, "not a tag"), false },
        { "length beyond the block", rawChunk (StateChunk::magic, 100000, goodText), true },
        { "no trailing zero", rawChunk (StateChunk::magic, (juce::uint32) goodText.getNumBytesAsUTF8(), goodText, false), true },
        // The parser recurses per level: this deep a block would overflow a host thread's stack.
        { "nested 200000 deep", nested (200000, "<a>"), false },
        { "nested deep behind quoted '/>'", nested (200000, "<a x=\"/>\" y='\"/>'>"), false },
        { "nested 128 deep", nested (127, "<a b=\"1\"><c/>"), true, "a" }, // the empty elements are the 128th level
    };

    for (auto& c : cases)
    {
        const auto element = StateChunk::read (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (element != nullptr, c.readable) << c.what;

        if (element != nullptr)
        {
            EXPECT_EQ (element->getTagName(), c.tag) << c.what;
        }
    }

    // A null pointer must give null even though the size claims 100 bytes.
    EXPECT_EQ (StateChunk::read (nullptr, 100), nullptr);
}

// A byte that is not UTF-8 or not an XML character costs that character: the text is mended,
// not refused. A bad byte in markup still leaves no element.
TEST (StateChunk, BadBytesAreMendedWhereTheyStand)
{
    const auto replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");

    struct Case
    {
        const char* what;
        // A std::string, because it has to carry a zero byte and bytes that are not valid UTF-8.
        std::string bytes;
        juce::String mended;
    };

    // A bad sequence counts as one character however many bytes it has: the four bytes beyond
    // U+10FFFF become a single replacement. The zero byte is dropped with nothing in its place,
    // yet still counts as one mend. 0xe2 announces two more bytes, but the b and the closing quote
    // that follow it must stay untouched.
    const Case cases[] = {
        { "a Latin-1 byte", "\xe9", replacement },
        { "an overlong slash", "\xc0\xaf", replacement },
        { "an encoded surrogate", "\xed\xa0\x80", replacement },
        { "U+FFFE", "\xef\xbf\xbe", replacement },
        { "U+FFFF", "\xef\xbf\xbf", replacement },
        { "a control character", "\x01", replacement },
        { "a zero byte", std::string (1, '\0'), "" },
        { "a lead byte before a quote", "\xe2", replacement },
        { "a code point beyond U+10FFFF", "\xf4\x90\x80\x80", replacement },
    };

    for (const auto& c : cases)
    {
        const auto text = "<r name=\"a" + c.bytes + "b\"><c/></r>";
        juce::MemoryOutputStream out;
        out.writeInt ((int) StateChunk::magic);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);

        int mended = 0;
        const auto reading = StateChunk::read (out.getData(), (int) out.getDataSize(), nullptr, mended);
        ASSERT_TRUE (reading.wasRead()) << c.what << ": " << reading.error;
        EXPECT_EQ (reading.element->getStringAttribute ("name"), "a" + c.mended + "b") << c.what;
        // The child after the damaged value shows that reading went on past the mend.
        EXPECT_EQ (reading.element->getNumChildElements(), 1) << c.what;
        EXPECT_EQ (mended, 1) << c.what;
    }

    // Here the bad byte stands after the closing quote of the attribute, where a replacement
    // character would be no more well-formed than the byte itself.
    const std::string inMarkup = "<r a=\"1\"\xff/>";
    juce::MemoryBlock raw;
    raw.append ("VC2!", 4);
    // Stores the length little-endian on any machine, as writeInt does for the other chunks.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) inMarkup.size());
    raw.append (&length, 4);
    raw.append (inMarkup.data(), inMarkup.size());
    EXPECT_EQ (StateChunk::read (raw.getData(), (int) raw.getSize()), nullptr);
}

// A character XML cannot carry, written as a reference, costs that character as its raw byte
// does: the rest of the state is read. Where the parser reads no references (a comment, a
// CDATA section), and for characters XML carries, the text stays as it was.
TEST (StateChunk, ReferencesToCharactersXmlCannotCarryAreMendedWhereTheyStand)
{
    const auto replacement = juce::String::fromUTF8 ("\xef\xbf\xbd");
    const char* references[] = { "&#1;", "&#0;", "&#xD800;", "&#xFFFE;" };
    const char* attributes[] = { "_ProgramName_", "projectName" };

    // The header needs the size in UTF-8 bytes, which exceeds the number of characters as soon as
    // the text is not plain ASCII.
    const auto chunkWith = [] (const juce::String& text)
    {
        return rawChunk (StateChunk::magic, (juce::uint32) text.getNumBytesAsUTF8(), text);
    };

    for (const auto* reference : references)
    {
        for (const auto* attribute : attributes)
        {
            auto root = sampleState();
            // projectName sits on the param child and the other attribute goes on the root, so
            // mending is checked at both levels.
            auto* target = juce::String (attribute) == "projectName" ? root.getChildByName ("param") : &root;
            // aXb is a placeholder. A reference set as the attribute's value would have its
            // ampersand escaped by the writer, so it is put into the finished text instead.
            target->setAttribute (attribute, "aXb");
            const auto text = juce::String::fromUTF8 ((const char*) chunkOf (root).getData() + 8, (int) chunkOf (root).getSize() - 9)
                                  .replace ("\"aXb\"", juce::String ("\"a") + reference + "b\"");
            // Guards the replacement above: had the placeholder not been found, the loop would go
            // on to test a text without a reference.
            ASSERT_TRUE (text.contains (reference));

            int mended = 0;
            const auto block = chunkWith (text);
            const auto reading = StateChunk::read (block.getData(), (int) block.getSize(), nullptr, mended);
            ASSERT_TRUE (reading.wasRead()) << reference << " in " << attribute << ": " << reading.error;
            EXPECT_EQ (mended, 1) << reference << " in " << attribute;

            // The expected tree is the source with U+FFFD in that one attribute, so comparing
            // whole trees also shows that nothing else changed.
            target->setAttribute (attribute, "a" + replacement + "b");
            EXPECT_TRUE (reading.element->isEquivalentTo (&root, false)) << reference << " in " << attribute;
        }
    }

    const auto nameOf = [] (const juce::XmlElement& e)
    { return e.getStringAttribute ("name"); };
    const auto firstText = [] (const juce::XmlElement& e)
    { return e.getFirstChildElement()->getText(); };
    const auto childName = [] (const juce::XmlElement& e)
    { return e.getChildByName ("c")->getStringAttribute ("name"); };

    struct Kept
    {
        const char* text;
        // Picks the value to compare out of the tree, since the rows keep it in different places:
        // an attribute of the root, a CDATA text or an attribute of a child.
        std::function<juce::String (const juce::XmlElement&)> read;
        juce::String expected;
    };

    const Kept kept[] = {
        { "<r name=\"a&#65;&#x1F600;&amp;b\"/>", nameOf, juce::String::fromUTF8 ("aA\xf0\x9f\x98\x80&b") },
        { "<r name='&#9;&#xA;'/>", nameOf, "\t\n" },
        { "<r><![CDATA[&#1;]]></r>", firstText, "&#1;" },
        { "<r><!-- &#1; --><c name=\"&#x41;\"/></r>", childName, "A" },
    };

    for (const auto& k : kept)
    {
        int mended = 0;
        const auto block = chunkWith (k.text);
        const auto reading = StateChunk::read (block.getData(), (int) block.getSize(), nullptr, mended);
        ASSERT_TRUE (reading.wasRead()) << k.text << ": " << reading.error;
        EXPECT_EQ (mended, 0) << k.text;
        EXPECT_EQ (k.read (*reading.element), k.expected) << k.text;
    }

    // A reference in markup, or one that is not well-formed, is refused as before.
    for (const auto* refused : { "<r&#1; name=\"x\"/>", "<r name=\"&#1\"/>", "<r name=\"&#x;\"/>", "<r name=\"&#12a;\"/>" })
    {
        const auto block = chunkWith (refused);
        EXPECT_EQ (StateChunk::read (block.getData(), (int) block.getSize()), nullptr) << refused;
    }
}

// An empty block, or the header alone with a length of 0, is a state with nothing in it, not damage.
TEST (StateChunk, AnEmptyBlockOrABareHeaderIsAnEmptyState)
{
    const auto good = chunkOf (sampleState());

    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool empty;
    };

    // Besides size 0, only the bare 8 bytes of magic and length 0 count as empty. A ninth byte,
    // even a zero, ends that, and eight zero bytes lack the magic. StateChunk::read returns null
    // for an empty block just as for a damaged one, so isEmpty is what tells them apart.
    const Case cases[] = {
        { "size 0", {}, true },
        { "magic and length 0", rawChunk (StateChunk::magic, 0, {}, false), true },
        { "magic, length 0 and a zero byte", rawChunk (StateChunk::magic, 0, {}), false },
        { "magic and a length", juce::MemoryBlock (good.getData(), 8), false },
        { "eight zero bytes", juce::MemoryBlock (8, true), false },
        { "a whole state", good, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateChunk::isEmpty (c.block.getData(), (int) c.block.getSize()), c.empty) << c.what;
}

// Unknown elements past the budget are left out with their content; known ones after them are
// still read.
TEST (StateChunk, UnknownElementsBeyondTheBudgetAreLeftOut)
{
    juce::MemoryOutputStream out;
    out << "<r><param>";

    // Each unknown element wraps a known one, which must not save its parent from being left out.
    for (int i = 0; i < 50; ++i)
        out << "<junk><known/>text</junk>";

    out << "<known n=\"1\"/></param></r>";
    const auto text = out.toString();
    const auto block = rawChunk (StateChunk::magic, (juce::uint32) text.getNumBytesAsUTF8(), text);

    StrictXmlReader::ElementBudget budget;
    budget.maxUnknown = 10;
    budget.maxElements = 100;
    // The name arrives as a C string, and == between two of those would compare addresses, hence
    // the juce::String.
    budget.isKnown = [] (const char* name, int)
    { return juce::String (name) == "param" || juce::String (name) == "known"; };

    int mended = 0;
    const auto reading = StateChunk::read (block.getData(), (int) block.getSize(), &budget, mended);
    ASSERT_TRUE (reading.wasRead()) << reading.error;

    const auto* param = reading.element->getChildByName ("param");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getNumChildElements(), 6) << "five junk elements with their text, and the known one";
    EXPECT_EQ (param->getChildElement (5)->getIntAttribute ("n"), 1);
    // 50 junk elements less the five kept: an element dropped with its content counts once.
    EXPECT_EQ (reading.elementsDropped, 45);

    // The same budget with a lower cap must still give a tree rather than a refusal.
    budget.maxElements = 20;
    const auto capped = StateChunk::read (block.getData(), (int) block.getSize(), &budget, mended);
    ASSERT_TRUE (capped.wasRead());
    EXPECT_LE (capped.element->getChildByName ("param")->getNumChildElements(), 20);
}

// Long values of the named attributes are left out of the parse and read later. Whatever the
// text, the tree with the held values put back is the tree the plain read gives, or both
// refuse it: the walk that finds the values is never fooled into cutting anything else.
TEST (StateChunk, HeldBackValuesReadAsTheWholeParseWouldHaveReadThem)
{
    // Its size also becomes minBytes below, so a value of exactly that length must already be held
    // back.
    const std::string longValue = "24.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

    // held is checked even for texts that cannot be read. Two slots values on one element are both
    // held back, and the two reads must still agree on whether the text is readable. In the first
    // row the attribute other has the same long value but stays, as only slots is in names. A
    // value with a reference inside stays in the text for the parser to resolve.
    const struct
    {
        const char* what;
        std::string text;
        int held; // values held back
    } cases[] = {
        { "plain", "<r><s slots=\"" + longValue + "\" other=\"" + longValue + "\"/></r>", 1 },
        { "single quotes around double ones", "<r><s a='x\"y' slots='" + longValue + "\"'/></r>", 1 },
        { "a greater-than sign before it", "<r a=\"1 > 0\"><s slots=\"" + longValue + "\"/></r>", 1 },
        { "in a comment, a section and text", "<r><!-- <s slots=\"" + longValue + "\"/> --><![CDATA[<s slots=\"" + longValue + "\"/>]]>slots=\"" + longValue + "\"</r>", 0 },
        { "after a declaration and an instruction-like comment", "<?xml version=\"1.0\"?><r><!--?>--><s slots=\"" + longValue + "\"/></r>", 1 },
        { "white space and line breaks", "<r><s\n slots \t=\r\n '" + longValue + "\t\r\n" + longValue + "'/></r>", 1 },
        { "a bad byte inside", "<r><s slots=\"" + longValue + "\xff" + longValue + "\"/></r>", 1 },
        { "a zero byte inside", "<r><s slots=\"" + longValue + std::string (1, '\0') + longValue + "\"/></r>", 1 },
        { "a reference inside stays", "<r><s slots=\"" + longValue + "&amp;" + longValue + "\"/></r>", 0 },
        { "a less-than sign inside", "<r><s slots=\"" + longValue + "<" + longValue + "\"/></r>", 0 },
        { "twice on one element", "<r><s slots=\"" + longValue + "\" slots=\"" + longValue + "\"/></r>", 2 },
        { "no space between attributes", "<r><s a=\"1\"slots=\"" + longValue + "\"/></r>", 1 },
        { "an unclosed tag", "<r><s slots=\"" + longValue + "\"", 1 },
        { "an unclosed value", "<r><s slots=\"" + longValue, 0 },
        { "a document type first", "<!DOCTYPE r><r><s slots=\"" + longValue + "\"/></r>", 0 },
        { "an unknown element's", "<r><unknown slots=\"" + longValue + "\"/></r>", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryOutputStream out;
        out.writeInt ((int) StateChunk::magic);
        out.writeInt ((int) c.text.size());
        out.write (c.text.data(), c.text.size());
        out.writeByte (0);
        const auto chunk = out.getMemoryBlock();

        int mended = 0;
        // The plain read sets the standard that the split read of the same chunk has to meet.
        const auto whole = StateChunk::read (chunk.getData(), (int) chunk.getSize(), nullptr, mended);

        StateChunk::HeldBack held;
        // Names and minimum size have to be in place before the read that uses them.
        held.names.add ("slots");
        held.minBytes = longValue.size();
        auto split = StateChunk::read (chunk.getData(), (int) chunk.getSize(), nullptr, mended, &held);

        EXPECT_EQ ((int) held.values.size(), c.held);
        ASSERT_EQ (whole.wasRead(), split.wasRead()) << whole.error << " / " << split.error;

        // Both reads refused the text, so there is no tree to compare.
        if (! whole.wasRead())
            continue;

        // Puts back the values that no take call has fetched, which here means all that were held.
        held.restoreUntaken (*split.element);
        EXPECT_TRUE (split.element->isEquivalentTo (whole.element.get(), false));
        // A held value is fetched by the mark of its read followed by a number. Once the values
        // are back in the tree, number 0 must find nothing.
        EXPECT_TRUE (held.take (held.mark + "0") == nullptr) << "every value went back";
    }

    // A mark that another read made is no value of this one.
    StateChunk::HeldBack held;
    EXPECT_TRUE (held.take ("held:0-1:0") == nullptr);
}
