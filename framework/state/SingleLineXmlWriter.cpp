/*
 * Serialises an element tree to UTF-8 XML on a single line. The write method walks the tree with a
 * stack of its own in place of recursion, and passes tags to writeStartTag and text to
 * writeEscaped, which also handles attribute values. A compile-time table decides which ASCII
 * characters are copied as they are. toString runs the same walk into memory.
 */
#include "framework/state/SingleLineXmlWriter.h"

#include "framework/state/StrictXmlReader.h"

#include <array>
#include <vector>

namespace
{
/** The characters JUCE's writer copies as they are; every other one is escaped. */
constexpr std::array<bool, 128> makeLegalTable()
{
    std::array<bool, 128> legal {};

    for (int c = 0; c < 128; ++c)
        legal[(size_t) c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');

    for (const char* c = " .,;:-()_+=?!$#@[]/|*%~{}'\\"; *c != 0; ++c)
        legal[(size_t) *c] = true;

    return legal;
}

bool isLegal (juce::juce_wchar c) noexcept
{
    static constexpr auto legal = makeLegalTable();
    return c >= 0 && c < 128 && legal[(size_t) c];
}

void writeEscaped (juce::OutputStream& out, const juce::String& text)
{
    auto p = text.getCharPointer();

    for (;;)
    {
        // Runs of plain characters go out in one write: a state's bulk is base-64 text.
        const auto* run = p.getAddress();
        auto* end = run;

        // The run stops at the first byte of a multi-byte character, never inside one, so the
        // pointer made from end can decode that character whole.
        while (*end != 0 && (unsigned char) *end < 128 && isLegal ((juce::juce_wchar) *end))
            ++end;

        if (end != run)
            out.write (run, (size_t) (end - run));

        p = juce::CharPointer_UTF8 (end);
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case 0:
                return;
            case '&':
                out << "&amp;";
                break;
            case '"':
                out << "&quot;";
                break;
            case '>':
                out << "&gt;";
                break;
            case '<':
                out << "&lt;";
                break;
            default:
                // A line feed becomes &#10; and an e with an acute accent &#233;, both in decimal.
                // A character that cannot be carried writes nothing, and the loop goes on after
                // it.
                if (StrictXmlReader::canCarry (c))
                    out << "&#" << (int) c << ';';
                break;
        }
    }
}

void writeStartTag (juce::OutputStream& out, const juce::XmlElement& element)
{
    out.writeByte ('<');
    out << element.getTagName();

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        out.writeByte (' ');
        out << element.getAttributeName (i);
        out.write ("=\"", 2);
        writeEscaped (out, element.getAttributeValue (i));
        out.writeByte ('"');
    }
}
} // namespace

void SingleLineXmlWriter::write (const juce::XmlElement& element, juce::OutputStream& out)
{
    // Each open element and its next child to write.
    std::vector<std::pair<const juce::XmlElement*, const juce::XmlElement*>> open;
    const juce::XmlElement* next = &element;

    for (;;)
    {
        if (next != nullptr)
        {
            if (next->isTextElement())
            {
                writeEscaped (out, next->getText());
            }
            else if (auto* child = next->getFirstChildElement())
            {
                writeStartTag (out, *next);
                out.writeByte ('>');
                open.emplace_back (next, child);
            }
            else
            {
                writeStartTag (out, *next);
                out.write ("/>", 2);
            }
        }

        // Reached with an empty stack once the root has been closed, or at once when the root is a
        // text or has no children.
        if (open.empty())
            return;

        // These are references into the vector. They must not be used after the next emplace_back,
        // which may move the entries, so the sibling is stored now, before next is written.
        auto& [parent, child] = open.back();
        next = child;

        if (next != nullptr)
        {
            child = next->getNextElement();
        }
        else
        {
            out.write ("</", 2);
            out << parent->getTagName();
            out.writeByte ('>');
            open.pop_back();
        }
    }
}

juce::String SingleLineXmlWriter::toString (const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    write (element, out);
    return out.toUTF8();
}
