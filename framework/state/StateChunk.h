#pragma once

#include "framework/state/StrictXmlReader.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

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
        that are not UTF-8 or not XML characters, and references to such characters, are
        mended first (StrictXmlReader::mendText): one bad character in a name costs that
        character, not the whole state. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** Whether the block is a state with nothing in it: no bytes at all, or the header alone
        with a length of 0. Such a block asks for the stored defaults; it is not damage. */
    static bool isEmpty (const void* data, int sizeInBytes) noexcept;

    /** Long attribute values that read leaves out of the text it parses, for the caller to
        read later, on another thread if it likes: parsing tens of megabytes of analysis costs
        seconds, the rest of a state milliseconds.

        A value is held back when its attribute has one of the names, it is at least minBytes
        long, and it holds no '<' and no '&' (so it cannot make the text ill-formed, and
        resolve gives what the parser would have given). In the parsed tree it reads as a mark
        made for this read alone, followed by its index. */
    struct HeldBack
    {
        /** A held-back value's bytes. Large ones live in memory asked for in huge pages where
            the system has them: filling tens of megabytes page by page costs more than the
            copy itself on some machines. */
        class Text
        {
        public:
            Text (const char* bytes, size_t numBytes);
            ~Text();

            /** The bytes, followed by a zero byte. */
            const char* data() const noexcept { return bytes; }
            size_t size() const noexcept { return length; }

            /** Printable ASCII without markup: the text reads as itself, and holds no zero byte. */
            bool isPlain() const noexcept;

        private:
            char* bytes = nullptr;
            size_t length = 0;
            bool mapped = false;

            JUCE_DECLARE_NON_COPYABLE (Text)
        };

        using Value = std::shared_ptr<const Text>;

        juce::StringArray names;
        size_t minBytes = 64 << 10;

        // Filled by read.
        juce::String mark;
        std::vector<Value> values; // the bytes between the quotes, as the chunk held them

        /** The held-back value an attribute's text stands for, taken out; null for any other
            text and for a value already taken. */
        Value take (const juce::String& attributeText);

        /** Gives every attribute under root that still stands for a held-back value its value
            back, so that nothing the caller did not take is lost. */
        void restoreUntaken (juce::XmlElement& root);

        /** A held-back value as the parser would have given it in place. */
        static juce::String resolve (const Text& raw);
    };

    /** As read, with the reason of a refusal, how many characters were mended and how many
        elements the budget left out; with heldBack, its long values are left out of the parse. */
    static StrictXmlReader::Result read (const void* data, int sizeInBytes, const StrictXmlReader::ElementBudget* budget, int& mended, HeldBack* heldBack = nullptr);
};
