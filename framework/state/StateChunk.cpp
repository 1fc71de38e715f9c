#include "framework/state/StateChunk.h"

#include "framework/state/StrictXmlReader.h"

namespace
{
constexpr size_t headerBytes = 8;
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

    return StrictXmlReader::read (bytes + headerBytes, (size_t) available, maxTextBytes).element;
}
