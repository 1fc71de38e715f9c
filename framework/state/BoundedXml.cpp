/*
 * Refuses XML whose elements nest too deep before JUCE's recursive parser sees it. Both parse
 * overloads end in the text one, which runs a flat scan over the UTF-8 bytes and calls
 * juce::parseXML only if that scan passes. The scan keeps one depth counter and checks no tag
 * names, so malformed text is left for the parser to reject with null.
 */
#include "framework/state/BoundedXml.h"

#include <cstring>

namespace
{
/** The position just past the terminator, or the end when there is none. */
size_t skipPast (const char* text, size_t length, size_t from, const char* terminator) noexcept
{
    const auto terminatorLength = std::strlen (terminator);

    // Adding on the left keeps the unsigned arithmetic from wrapping when the text is shorter than
    // the terminator.
    for (auto i = from; i + terminatorLength <= length; ++i)
        if (std::memcmp (text + i, terminator, terminatorLength) == 0)
            return i + terminatorLength;

    return length;
}

bool startsWith (const char* text, size_t length, size_t at, const char* prefix) noexcept
{
    const auto prefixLength = std::strlen (prefix);
    return at + prefixLength <= length && std::memcmp (text + at, prefix, prefixLength) == 0;
}
} // namespace

bool BoundedXml::nestsTooDeep (const char* text, size_t length) noexcept
{
    int depth = 0;

    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;

        if (startsWith (text, length, i, "<!--"))
        {
            // The loop's own ++i follows, hence the - 1: for "<!--x-->" at 0, skipPast gives 8, i
            // becomes 7 and scanning resumes at 8. Unterminated, it gives length and the scan
            // ends.
            i = skipPast (text, length, i + 4, "-->") - 1;
            continue;
        }

        if (startsWith (text, length, i, "<![CDATA["))
        {
            i = skipPast (text, length, i + 9, "]]>") - 1;
            continue;
        }

        // Must come after the comment and CDATA tests, which also begin with "<!" but may contain
        // '>'.
        if (startsWith (text, length, i, "<?") || startsWith (text, length, i, "<!"))
        {
            i = skipPast (text, length, i + 2, ">") - 1;
            continue;
        }

        if (startsWith (text, length, i, "</"))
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
                // "<a/>" opens no level. Depth 128 passes; the 129th open element is refused.
                if (previous != '/' && ++depth > maxNesting)
                    return true;

                break;
            }

            previous = c;
        }
    }

    return false;
}

bool BoundedXml::nestsTooDeep (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return nestsTooDeep (utf8, std::strlen (utf8));
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::String& text)
{
    if (nestsTooDeep (text))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> BoundedXml::parse (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parse (file.loadFileAsString());
}
