#pragma once

#include "framework/state/StrictXmlReader.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The plug-in state block the host keeps in its project.

    Layout, little-endian: the magic "VC2!", the byte length L of the text (the block size
    minus 9), L bytes of UTF-8 XML on one line without a declaration, and a zero byte.
*/
struct StateChunk
{
    static constexpr juce::uint32 magic = 0x21324356; // "VC2!" read as a little-endian word

    /** Room for a product's saved analysis: some three hours of disc sides. A writer that
        would go beyond it leaves analysis out, so that the rest can always be read back. */
    static constexpr size_t maxTextBytes = 64 << 20;

    /** What a product may spend on such data, leaving the rest of the limit to the state. */
    static constexpr size_t maxBulkBytes = maxTextBytes - (1 << 20);

    /** Replaces the block's content with the element as a chunk. */
    static void write (const juce::XmlElement& element, juce::MemoryBlock& destination);

    /** The chunk's element, or null for a block that is short, lacks the magic, has no
        positive length, or holds text that StrictXmlReader refuses (more than maxTextBytes
        among its reasons). A length beyond the block is cut to the bytes present. Bytes
        that are not UTF-8 or not XML characters are mended first (StrictXmlReader::mendText):
        one bad byte in a name costs that character, not the whole state. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** As read, with the reason of a refusal, how many characters were mended and how many
        elements the budget left out. */
    static StrictXmlReader::Result read (const void* data, int sizeInBytes, const StrictXmlReader::ElementBudget* budget, int& mended);
};
