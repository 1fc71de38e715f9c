#include "framework/StateChunk.h"

namespace
{
constexpr size_t headerBytes = 8;

// Far beyond any state this product writes; the XML parser recurses once per level, so a
// block nested much deeper would run a host thread out of stack.
constexpr int maxNesting = 128;

/** Whether elements nest deeper than the limit, counted without parsing: quoted attribute
    values are skipped, so no text inside them can hide a level. */
bool nestsDeeperThan (const char* text, int length, int limit)
{
    int depth = 0;

    for (int i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;

        if (i + 1 < length && text[i + 1] == '/')
        {
            --depth;
            continue;
        }

        char quote = 0;
        auto previous = text[i];

        for (++i; i < length; ++i)
        {
            const auto c = text[i];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                if (previous != '/' && ++depth > limit)
                    return true;

                break;
            }

            previous = c;
        }
    }

    return false;
}
} // namespace

void StateChunk::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    const auto text = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto textBytes = text.getNumBytesAsUTF8();

    destination.setSize (headerBytes + textBytes + 1, true);

    auto* bytes = static_cast<juce::uint8*> (destination.getData());
    const auto putLittleEndian = [] (juce::uint8* at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (juce::uint8) (value >> (8 * i));
    };

    putLittleEndian (bytes, magic);
    putLittleEndian (bytes + 4, (juce::uint32) textBytes);
    memcpy (bytes + headerBytes, text.toRawUTF8(), textBytes);
}

std::unique_ptr<juce::XmlElement> StateChunk::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= (int) headerBytes)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const auto available = juce::jmin (sizeInBytes - (int) headerBytes, (int) length);

    if (nestsDeeperThan (bytes + headerBytes, available, maxNesting))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (bytes + headerBytes, available));
}
