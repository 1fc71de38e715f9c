#pragma once

#include <juce_core/juce_core.h>

/** JSON text that comes from outside (the user's help file). JUCE's parser recurses once per
    level of nesting, so deeply nested text would run the calling thread out of stack: the
    text is bounded in size and nesting, and checked to be UTF-8, before it is parsed.
*/
struct BoundedJson
{
    static constexpr size_t maxBytes = 1 << 20;
    static constexpr int maxNesting = 64;

    /** The deepest nesting of arrays and objects, counted without parsing. Brackets inside
        strings (in double or single quotes, as JUCE reads them) do not count; closing
        brackets never take the count below 0, so stray ones cannot hide deeper levels.
    */
    static int measureNesting (const char* utf8, size_t numBytes) noexcept;

    /** Parses an object or array, or fails with the reason: too large, nested too deep, not
        UTF-8, or the parser's own message.
    */
    static juce::Result parse (const char* utf8, size_t numBytes, juce::var& result);

    /** Reads at most maxBytes + 1 bytes of the file, whatever its size, and parses them. */
    static juce::Result parse (const juce::File& file, juce::var& result);
};
