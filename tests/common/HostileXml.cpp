/*
 * Builds broken or oversized variants of a valid XML document. Document splits the clean text once
 * into declaration, head and body, and with() joins them again with a fault at one or more of the
 * seams. around() makes one text per fault this way, so the rest of the document stays as a reader
 * expects it.
 */
#include "common/HostileXml.h"

namespace
{
std::string repeated (const std::string& piece, int count)
{
    std::string result;
    result.reserve (piece.size() * (size_t) count);

    for (int i = 0; i < count; ++i)
        result += piece;

    return result;
}

/** The clean document cut where the faults go: before the root, inside its start tag and at
    the start of its content. */
class Document
{
public:
    explicit Document (const juce::String& clean)
    {
        std::string text (clean.toRawUTF8(), clean.getNumBytesAsUTF8());

        // The declaration is split off because it must stay at the very start: a DOCTYPE or
        // instruction worked in has to follow it.
        if (text.rfind ("<?xml", 0) == 0)
        {
            const auto declarationEnd = text.find ("?>") + 2;
            declaration = text.substr (0, declarationEnd);
            text.erase (0, declarationEnd);
        }

        // JUCE writes '>' in attribute values as "&gt;": the first one ends the start tag.
        const auto rootStart = text.find ('<');
        const auto tagEnd = text.find ('>', rootStart);

        if (text[tagEnd - 1] == '/')
        {
            // A self-closed root has no content to put a fault in, so it is opened up: <S v="1"/>
            // gives the head <S v="1" and the body </S>.
            const auto rootName = text.substr (rootStart + 1, text.find_first_of (" \t\r\n/", rootStart) - rootStart - 1);
            head = text.substr (0, tagEnd - 1);
            body = "</" + rootName + ">" + text.substr (tagEnd + 1);
        }
        else
        {
            head = text.substr (0, tagEnd);
            body = text.substr (tagEnd + 1);
        }
    }

    // The head ends before its '>', so an attribute can still be added; it needs its own leading
    // space.
    std::string with (const std::string& before, const std::string& attribute, const std::string& contentStart) const
    {
        return declaration + before + head + attribute + ">" + contentStart + body;
    }

private:
    std::string declaration, head, body;
};
} // namespace

std::vector<HostileXml::Text> HostileXml::around (const juce::String& clean, size_t limitBytes)
{
    const Document document (clean);
    const auto nested = [] (int levels)
    { return repeated ("<a>", levels) + repeated ("</a>", levels); };

    const auto selfReference = R"(<!DOCTYPE r [<!ENTITY a "x&a;">]>)";
    // Each level repeats the one below ten times: a is 10 characters, b 100, c 1000, and a single
    // &d; expands to 10000.
    const auto multiplying = R"(<!DOCTYPE r [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                             R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)";

    // The bytes are held as std::string because two of the cases are not valid UTF-8. In the last
    // case here the root counts as a level too: 128 nested elements make 129.
    std::vector<Text> texts {
        { "an entity that refers to itself", document.with (selfReference, " v=\"&a;\"", "") },
        { "entities that multiply", document.with (multiplying, "", "&d;") },
        { "an instruction before text in an element", document.with ("", "", "<?x?>b") },
        { "nesting hidden behind an instruction", document.with ("<?p " + repeated ("</>", 20000) + "?>", "", nested (20000)) },
        { "a byte that is not UTF-8", document.with ("", " v=\"\xff\xfe\"", "") },
        { "a UTF-8 sequence cut off at the end", document.with ("", "", "") + "\xe2\x82" },
        { "elements one level too deep", document.with ("", "", nested (128)) },
    };

    // Measures the document with an empty comment, so that the filler alone makes up the
    // difference: at 100 bytes and a limit of 1000, 901 characters give 1001. The subtraction is
    // unsigned, so limitBytes + 1 must not be smaller than this size.
    const auto padding = document.with ("", "", "<!---->");
    texts.push_back ({ "text larger than the limit", document.with ("", "", "<!--" + std::string (limitBytes + 1 - padding.size(), 'x') + "-->") });
    return texts;
}
