/*
 * Packs an element tree into a block of bytes behind an 8-byte header, and reads such a block
 * back. Reading checks the header, then, if asked, takes long attribute values out of the text and
 * leaves marks in their place, mends bad characters and hands the rest to StrictXmlReader. The
 * marks tie the parsed tree to the values kept in HeldBack: take exchanges a mark for its value,
 * resolve turns that value into a string, and restoreUntaken does both for the marks still in the
 * tree.
 */
#include "framework/state/StateChunk.h"

#include "framework/state/SingleLineXmlWriter.h"
#include "framework/state/StrictXmlReader.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace
{
// Four bytes of magic and four of text length.
constexpr size_t headerBytes = 8;

bool isXmlSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* findText (const char* from, const char* end, const char* pattern) noexcept
{
    const auto length = std::strlen (pattern);

    // Checked first because end - from is cast to an unsigned size, and a negative difference
    // would become a huge one.
    if (from >= end)
        return nullptr;

    return static_cast<const char*> (memmem (from, (size_t) (end - from), pattern, length));
}

bool startsWith (const char* p, const char* end, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

/** Walks the markup as XML reads it (comments, sections, instructions, tags and their quoted
    values) and copies the text into light with the long values of the held-back attributes
    replaced by marks. Where it meets what it does not follow, the rest is copied as it is:
    the parser then judges it, as it would have judged the whole. False when nothing was held
    back. */
bool holdBackValues (const char* text, size_t numBytes, StateChunk::HeldBack& held, std::string& light)
{
    const auto* end = text + numBytes;
    // What lies before copied is already in light or held back. The walk itself stands at p, which
    // becomes null when a comment, section, instruction or end tag is not closed.
    const auto* copied = text;
    const auto* p = text;

    const auto skipSpace = [&]
    {
        while (p < end && isXmlSpace (*p))
            ++p;
    };

    const auto skipPast = [&] (const char* from, const char* pattern)
    {
        const auto* found = findText (from, end, pattern);
        p = found != nullptr ? found + std::strlen (pattern) : nullptr;
        return p != nullptr;
    };

    const auto isNameChar = [] (char c)
    { return ! isXmlSpace (c) && c != '=' && c != '/' && c != '>' && c != '<' && c != '"' && c != '\''; };

    // Returns false where the walk stops.
    const auto walkTag = [&]
    {
        ++p;

        while (p < end && isNameChar (*p))
            ++p;

        for (;;)
        {
            skipSpace();

            if (p >= end)
                return false;

            if (*p == '>')
            {
                ++p;
                return true;
            }

            // A slash is followed only when '>' comes straight after it; otherwise the walk stops
            // and the remaining text is left to the parser.
            if (*p == '/')
                return ++p < end && *p++ == '>';

            const auto* name = p;

            while (p < end && isNameChar (*p))
                ++p;

            const auto* nameEnd = p;
            skipSpace();

            if (name == nameEnd || p >= end || *p != '=')
                return false;

            ++p;
            skipSpace();

            if (p >= end || (*p != '"' && *p != '\''))
                return false;

            const auto* value = p + 1;
            // The value ends at the next quote of the kind that opened it, so a quote of the other
            // kind may stand inside.
            const auto* valueEnd = static_cast<const char*> (std::memchr (value, *p, (size_t) (end - value)));

            if (valueEnd == nullptr)
                return false;

            const auto length = (size_t) (valueEnd - value);

            if (length >= held.minBytes && held.names.contains (juce::String::fromUTF8 (name, (int) (nameEnd - name)))
                && std::memchr (value, '<', length) == nullptr && std::memchr (value, '&', length) == nullptr)
            {
                if (light.empty())
                    light.reserve (numBytes / 16);

                // Copies up to and including the opening quote, then the mark and the index the
                // value is about to get. The first long value of an attribute d thus leaves
                // d="held:1f-1:0" if the mark is held:1f-1: and the second ends in 1.
                light.append (copied, (size_t) (value - copied));
                light.append (held.mark.toRawUTF8());
                light.append (std::to_string (held.values.size()));
                held.values.push_back (std::make_shared<const StateChunk::HeldBack::Text> (value, length));
                // The closing quote is not copied yet; it goes out with the next stretch or with
                // the tail at the end.
                copied = valueEnd;
            }

            p = valueEnd + 1;
        }
    };

    while (p != nullptr && p < end)
    {
        p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));

        if (p == nullptr)
            break;

        if (startsWith (p, end, "<!--"))
            skipPast (p + 4, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            skipPast (p + 9, "]]>");
        else if (startsWith (p, end, "<?"))
            skipPast (p + 2, "?>");
        else if (startsWith (p, end, "<!"))
            break; // a document type: refused all the same
        else if (startsWith (p, end, "</"))
            skipPast (p + 2, ">");
        else if (! walkTag())
            break;
    }

    if (held.values.empty())
        return false;

    light.append (copied, (size_t) (end - copied));
    return true;
}
} // namespace

StateChunk::HeldBack::Text::Text (const char* source, size_t numBytes)
    : length (numBytes)
{
    // 2 MiB, or 2097152 bytes. Shorter values come from malloc, and the destructor tells the two
    // apart by mapped.
    static constexpr size_t mappedFrom = 2 << 20;

    if (numBytes >= mappedFrom)
    {
        auto* memory = mmap (nullptr, numBytes + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        // A failed mapping leaves mapped false, so the value falls through to malloc below.
        if (memory != MAP_FAILED)
        {
            // This is advice to the kernel: the memory works without huge pages too, so the result
            // is not looked at.
            madvise (memory, numBytes + 1, MADV_HUGEPAGE);
            bytes = static_cast<char*> (memory);
            mapped = true;
        }
    }

    if (! mapped)
        bytes = static_cast<char*> (std::malloc (numBytes + 1));

    if (bytes == nullptr)
        throw std::bad_alloc();

    std::memcpy (bytes, source, numBytes);
    bytes[numBytes] = 0;
}

StateChunk::HeldBack::Text::~Text()
{
    if (mapped)
        munmap (bytes, length + 1);
    else
        std::free (bytes);
}

bool StateChunk::HeldBack::Text::isPlain() const noexcept
{
    // A space does not count as plain, so a value such as "a b" goes through the parser in
    // resolve. Bytes from 0x80 up fail too: as signed chars they are negative, as unsigned ones
    // they are not below 0x7f.
    return std::all_of (bytes, bytes + length, [] (char c)
                        { return c > ' ' && c < 0x7f && c != '<' && c != '&' && c != '"' && c != '\''; });
}

StateChunk::HeldBack::Value StateChunk::HeldBack::take (const juce::String& attributeText)
{
    if (mark.isEmpty() || ! attributeText.startsWith (mark))
        return {};

    const auto index = attributeText.substring (mark.length());

    // Nine digits are at most 999999999, which fits the int that getIntValue returns; ten might
    // not.
    if (index.isEmpty() || ! index.containsOnly ("0123456789") || index.length() > 9)
        return {};

    const auto i = (size_t) index.getIntValue();
    // The entry is set to null but stays in the vector, so the indexes in the other marks keep
    // their meaning.
    return i < values.size() ? std::exchange (values[i], nullptr) : nullptr;
}

void StateChunk::HeldBack::restoreUntaken (juce::XmlElement& root)
{
    if (values.empty())
        return;

    // Without recursion: the tree may be deep.
    std::vector<juce::XmlElement*> pending { &root };

    while (! pending.empty())
    {
        auto* element = pending.back();
        pending.pop_back();

        for (int i = 0; i < element->getNumAttributes(); ++i)
            if (const auto value = take (element->getAttributeValue (i)))
                element->setAttribute (element->getAttributeName (i), resolve (*value));

        for (auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}

juce::String StateChunk::HeldBack::resolve (const Text& raw)
{
    // Printable ASCII without markup reads as itself; anything else is read by the parser,
    // quoted as it was (a value holds no quote of its own kind), mended as the chunk would be.
    const auto* begin = raw.data();

    if (raw.isPlain())
        return juce::String::fromUTF8 (begin, (int) raw.size());

    // The value had no quote of the kind around it, so at least one kind is absent from it. A
    // value holding a double quote must have stood between single ones, and is quoted that way
    // again.
    const char quote = std::memchr (begin, '"', raw.size()) == nullptr ? '"' : '\'';
    std::string text = std::string ("<v a=") + quote;
    text.append (begin, raw.size());
    text += quote;
    text += "/>";
    std::string mendedText;

    // Held-back values skipped the mending in read, so it is done here; mendedText is filled only
    // when something was replaced.
    if (StrictXmlReader::mendText (text.data(), text.size(), mendedText) > 0)
        text.swap (mendedText);

    const auto reading = StrictXmlReader::read (text.data(), text.size(), text.size());
    return reading.element != nullptr ? reading.element->getStringAttribute ("a") : juce::String();
}

void StateChunk::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    // The text is written straight into the block, behind room for the header.
    juce::MemoryOutputStream out (destination, false);
    // These eight zeros are overwritten at the end, when the length of the text is known.
    out.writeRepeatedByte (0, headerBytes);
    SingleLineXmlWriter::write (element, out);
    // Taken before the closing zero byte is written, so the length leaves it out. An element
    // written as <a/> has a length of 4 in a block of 13 bytes.
    const auto textBytes = out.getDataSize() - headerBytes;
    out.writeByte (0);
    // Flushing trims the block to what was written. The block may have moved while it grew, so its
    // address is asked for after this.
    out.flush();

    auto* bytes = static_cast<juce::uint8*> (destination.getData());
    const auto putLittleEndian = [] (juce::uint8* at, juce::uint32 value)
    {
        // Lowest byte first, whatever the machine's own order: the magic 0x21324356 comes out as
        // 56 43 32 21, which reads "VC2!".
        for (int i = 0; i < 4; ++i)
            at[i] = (juce::uint8) (value >> (8 * i));
    };

    putLittleEndian (bytes, magic);
    putLittleEndian (bytes + 4, (juce::uint32) textBytes);
}

bool StateChunk::isEmpty (const void* data, int sizeInBytes) noexcept
{
    // Tested before the pointer, so a null block of size 0 counts as empty.
    if (sizeInBytes == 0)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    return bytes != nullptr && sizeInBytes == (int) headerBytes && juce::ByteOrder::littleEndianInt (bytes) == magic
           && juce::ByteOrder::littleEndianInt (bytes + 4) == 0;
}

std::unique_ptr<juce::XmlElement> StateChunk::read (const void* data, int sizeInBytes)
{
    int mended = 0;
    return read (data, sizeInBytes, nullptr, mended).element;
}

StrictXmlReader::Result StateChunk::read (const void* data, int sizeInBytes, const StrictXmlReader::ElementBudget* budget, int& mended, HeldBack* heldBack)
{
    mended = 0;

    // A block of exactly eight bytes is refused here as well; callers that want to tell an empty
    // state from a damaged one ask isEmpty.
    if (data == nullptr || sizeInBytes <= (int) headerBytes)
        return { nullptr, "a block too short to be a state" };

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return { nullptr, "a block that is not a state of this maker" };

    // Read as signed, so a length with its top bit set is negative and is refused with the zero
    // length below.
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return { nullptr, "a state without text" };

    // A block of 20 bytes that claims a length of 100 gives 12 bytes of text; one that claims 5
    // gives 5, and what follows is ignored.
    const auto available = (size_t) juce::jmin (sizeInBytes - (int) headerBytes, (int) length);

    // The reader refuses on size alone here, so no time goes into holding back or mending a text
    // that is too large.
    if (available > maxTextBytes)
        return StrictXmlReader::read (bytes + headerBytes, available, maxTextBytes);

    const auto* text = bytes + headerBytes;
    auto textBytes = available;
    std::string light;

    if (heldBack != nullptr)
    {
        // Made for this read: no chunk written before it can hold it.
        static std::atomic<juce::uint32> reads { 0 };
        // Values of an earlier read are let go here; those the caller has taken live on through
        // their shared pointers.
        heldBack->values.clear();
        heldBack->mark = "held:" + juce::String::toHexString (juce::Time::getHighResolutionTicks()) + "-" + juce::String (++reads) + ":";

        // A held-back value starts and ends at a quote: mending the rest alone mends each
        // byte as mending the whole would.
        if (holdBackValues (text, textBytes, *heldBack, light))
        {
            // From here on text points into light, which is why light is declared outside this
            // block and must stay unchanged until the parse is over.
            text = light.data();
            textBytes = light.size();
        }
    }

    // The block's length is known: a zero byte inside it is a bad byte like any other.
    std::string mendedText;
    // Counts mends in the text that is left to parse. Those made later by resolve in a held-back
    // value are not added.
    mended = StrictXmlReader::mendText (text, textBytes, mendedText);

    if (mended > 0)
        return StrictXmlReader::read (mendedText.data(), mendedText.size(), maxTextBytes, budget);

    return StrictXmlReader::read (text, textBytes, maxTextBytes, budget);
}
