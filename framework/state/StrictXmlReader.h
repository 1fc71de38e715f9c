#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

/**
    The one reader of XML text that comes from outside: host state chunks, settings files,
    "global.conf", pasted and shared codes, help texts. JUCE's own parser trusts its input
    (entities that refer to themselves, processing instructions inside text, broken UTF-8 and
    deep nesting crash or hang it), so it never sees such text.

    Expat parses; the element tree is built from its events without recursion, as JUCE's
    parser would build it: whitespace-only text is dropped, other text and each CDATA section
    become text elements, comments are skipped.

    Refused, with a reason and no element: a document type declaration (the only place an
    entity can be declared), processing instructions (a leading XML declaration is not one),
    text that is not UTF-8 whatever its declaration says, elements nested deeper than
    maxNesting, an element with more than maxAttributes attributes, more than maxNames
    different names in one text, and text larger than the caller's limit. The text ends at its
    first zero byte, as it did for JUCE's strings.
*/
class StrictXmlReader
{
public:
    /** Far beyond anything this product writes. */
    static constexpr int maxNesting = 128;

    /** JUCE adds an attribute in time linear in the attributes already there. */
    static constexpr int maxAttributes = 256;

    /** Tag and attribute names; JUCE keeps every name in one process-wide sorted pool. */
    static constexpr int maxNames = 4096;

    struct Result
    {
        std::unique_ptr<juce::XmlElement> element; // null when refused
        juce::String error; // why it was refused; empty when read
        int elementsDropped = 0; // unknown elements left out beyond the budget, with their content

        bool wasRead() const noexcept { return element != nullptr; }
    };

    /** How much content of no known name a text may bring: beyond maxUnknown such elements
        (text elements count as well), each further one is left out with everything inside it,
        and the rest of the text is still read. No more than maxElements are kept in all. */
    struct ElementBudget
    {
        std::function<bool (const char* name, int depth)> isKnown;
        int maxUnknown = 0;
        int maxElements = 0;
    };

    static Result read (const char* utf8, size_t numBytes, size_t limitBytes, const ElementBudget* budget = nullptr);
    static Result read (const juce::String& text, size_t limitBytes);

    /** Reads at most limitBytes + 1 bytes of the file, whatever its size; refuses at once
        what is not a regular file (see RegularFileStream). */
    static Result read (const juce::File& file, size_t limitBytes);

    /** Whether XML can carry the character at all, as itself or as a reference: control
        characters other than tab and line breaks, surrogates, U+FFFE and U+FFFF it cannot, and
        a text holding one is refused. Writers leave such characters out. */
    static bool canCarry (juce::juce_wchar c) noexcept;

    /** Whether the bytes are well-formed UTF-8: no overlong forms, surrogates or code points
        above U+10FFFF; on failure, offset is where the first bad sequence starts. */
    static bool isValidUtf8 (const char* bytes, size_t numBytes, size_t& offset) noexcept;

    /** Mends the bytes into text this reader takes, when they need it: a sequence that is not
        UTF-8 (a stray byte, an overlong form, an encoded surrogate), a character XML cannot
        carry and a character reference to one ("&#1;", "&#xFFFE;") become U+FFFD, zero bytes
        are dropped. Returns how many it mended; the mended text is in mended only when that is
        more than 0. */
    static int mendText (const char* bytes, size_t numBytes, std::string& mended);
};
