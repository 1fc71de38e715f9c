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
    int mended = 0;
    return read (data, sizeInBytes, nullptr, mended).element;
}

StrictXmlReader::Result StateChunk::read (const void* data, int sizeInBytes, const StrictXmlReader::ElementBudget* budget, int& mended)
{
    mended = 0;

    if (data == nullptr || sizeInBytes <= (int) headerBytes)
        return { nullptr, "a block too short to be a state" };

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return { nullptr, "a block that is not a state of this maker" };

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return { nullptr, "a state without text" };

    const auto available = (size_t) juce::jmin (sizeInBytes - (int) headerBytes, (int) length);

    if (available > maxTextBytes)
        return StrictXmlReader::read (bytes + headerBytes, available, maxTextBytes);

    // The block's length is known: a zero byte inside it is a bad byte like any other.
    std::string mendedText;
    mended = StrictXmlReader::mendText (bytes + headerBytes, available, mendedText);

    if (mended > 0)
        return StrictXmlReader::read (mendedText.data(), mendedText.size(), maxTextBytes, budget);

    return StrictXmlReader::read (bytes + headerBytes, available, maxTextBytes, budget);
}
