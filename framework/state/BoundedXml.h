#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** XML that comes from outside (host state blocks, settings files, pasted codes). JUCE's
    parser recurses once per element level, so text nested absurdly deep would run the
    calling thread out of stack: such text is refused before it is parsed.
*/
struct BoundedXml
{
    /** Far beyond anything this product writes. */
    static constexpr int maxNesting = 128;

    /** Whether elements nest deeper than maxNesting, counted without parsing. Quoted
        attribute values, comments, CDATA sections and declarations never count as levels. */
    static bool nestsTooDeep (const char* utf8, size_t numBytes) noexcept;
    static bool nestsTooDeep (const juce::String& text);

    /** The parsed document element, or null when the text does not parse or nests too deep. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text);
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file);
};
