#include "framework/state/StateChunk.h"

#include "framework/state/SingleLineXmlWriter.h"
#include "framework/state/StrictXmlReader.h"

namespace
{
constexpr size_t headerBytes = 8;
} // namespace

void StateChunk::write (const juce::XmlElement& element, juce::MemoryBlock& destination)
{
    // The text is written straight into the block, behind room for the header.
    juce::MemoryOutputStream out (destination, false);
    out.writeRepeatedByte (0, headerBytes);
    SingleLineXmlWriter::write (element, out);
    const auto textBytes = out.getDataSize() - headerBytes;
    out.writeByte (0);
    out.flush();

    auto* bytes = static_cast<juce::uint8*> (destination.getData());
    const auto putLittleEndian = [] (juce::uint8* at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = (juce::uint8) (value >> (8 * i));
    };

    putLittleEndian (bytes, magic);
    putLittleEndian (bytes + 4, (juce::uint32) textBytes);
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
