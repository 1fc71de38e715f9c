/*
 * Parses JSON from memory or from a file within fixed limits on size and nesting. The file version
 * reads a bounded number of bytes and hands them to the memory version, which checks size, nesting
 * and UTF-8 in that order before JUCE's parser sees the text. Both clear the result first, so an
 * early failure leaves no old value behind.
 */
#include "gui/shell/help/BoundedJson.h"

#include "framework/state/RegularFileStream.h"

int BoundedJson::measureNesting (const char* text, size_t length) noexcept
{
    int depth = 0, deepest = 0;
    char quote = 0;

    // Brackets inside quotes do not count, and a backslash there skips the next character. For
    // {"a":[1,"]"]} the result is 2.
    for (size_t i = 0; i < length; ++i)
    {
        const auto c = text[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            deepest = juce::jmax (deepest, ++depth);
        }
        else if ((c == ']' || c == '}') && depth > 0)
        {
            --depth;
        }
    }

    return deepest;
}

juce::Result BoundedJson::parse (const char* utf8, size_t numBytes, juce::var& result)
{
    result = juce::var();

    if (numBytes > maxBytes)
        return juce::Result::fail ("The text is larger than 1 MiB.");

    // JUCE's parser recurses for nested values, so the depth is limited before it runs.
    if (measureNesting (utf8, numBytes) > maxNesting)
        return juce::Result::fail ("The text nests deeper than " + juce::String (maxNesting) + " levels.");

    // A copy ending in a zero byte: JUCE's decoder may look one sequence past the end.
    juce::MemoryBlock text (utf8, numBytes);
    text.append ("", 1);

    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (text.getData()), (int) numBytes))
        return juce::Result::fail ("The text is not UTF-8.");

    return juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) numBytes), result);
}

juce::Result BoundedJson::parse (const juce::File& file, juce::var& result)
{
    result = juce::var();
    RegularFileStream stream (file);

    if (! stream.openedOk())
        return juce::Result::fail ("The file cannot be read.");

    juce::MemoryBlock bytes;
    // Asking for one byte more than the limit tells a file that is too large from one of exactly
    // maxBytes.
    const auto numRead = stream.readIntoMemoryBlock (bytes, (ssize_t) maxBytes + 1);

    if ((size_t) numRead > maxBytes)
        return juce::Result::fail ("The file is larger than 1 MiB.");

    return parse (static_cast<const char*> (bytes.getData()), bytes.getSize(), result);
}
