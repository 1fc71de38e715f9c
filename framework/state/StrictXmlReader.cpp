/*
 * Parses XML into a JUCE element tree with expat, within limits on size, names, nesting and
 * attributes and, given a budget, on elements. The overloads for a string and a file end in the
 * one for raw bytes, which checks the UTF-8 and lets TreeBuilder collect expat's events.
 * TreeBuilder keeps the open elements on a stack and hands each to its parent when it closes; its
 * first refusal stops the parser and becomes the result's reason. mendText is a separate step, run
 * by the caller before reading when bad characters are to be replaced.
 */
#include "framework/state/StrictXmlReader.h"

#include "framework/state/RegularFileStream.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
bool isXmlWhitespace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** Builds the tree from expat's events. Children wait in a list of their own until their
    parent closes: JUCE appends a child in time linear in its siblings, but prepends at once. */
class TreeBuilder
{
public:
    TreeBuilder (XML_Parser p, const StrictXmlReader::ElementBudget* b)
        : parser (p)
        , budget (b)
    {
        // Expat keeps this address and hands it to the static handlers, so the builder must stay
        // where it is while XML_Parse runs.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, onStart, onEnd);
        XML_SetCharacterDataHandler (parser, onText);
        XML_SetCdataSectionHandler (parser, onCdataStart, onCdataEnd);
        XML_SetProcessingInstructionHandler (parser, onInstruction);
        XML_SetStartDoctypeDeclHandler (parser, onDoctype);
        XML_SetEntityDeclHandler (parser, onEntity);
    }

    juce::String refusal;
    std::unique_ptr<juce::XmlElement> root;
    // Counts what was turned away at admission: an element left out with its whole subtree adds
    // one, however much it holds.
    int dropped = 0;

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    // Expat still reports the end of an empty element after a refusal of its start.
    bool stopped() const noexcept { return refusal.isNotEmpty(); }

    void refuse (const juce::String& reason)
    {
        // The first reason is kept. XML_FALSE stops the parser for good rather than pausing it.
        if (refusal.isEmpty())
            refusal = reason + " (line " + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)) + ")";

        XML_StopParser (parser, XML_FALSE);
    }

    bool admitName (const char* name)
    {
        // Element and attribute names share this one set, so a name used for both counts once.
        if (names.count (name) != 0)
            return true;

        if ((int) names.size() >= StrictXmlReader::maxNames)
        {
            refuse ("more than " + juce::String (StrictXmlReader::maxNames) + " different names");
            return false;
        }

        names.emplace (name);
        return true;
    }

    /** Counts an element against the budget; false when it is to be left out. */
    bool admitElement (const char* name)
    {
        if (budget == nullptr)
            return true;

        // The depth passed on is the number of open ancestors, 1 for a child of the root. Text
        // comes with a null name and therefore counts as unknown.
        const auto known = name != nullptr && budget->isKnown != nullptr && budget->isKnown (name, (int) open.size());

        // With maxElements 5 and maxUnknown 1, a second unknown element is left out, while known
        // ones are still admitted until five in all are kept.
        if (kept >= budget->maxElements || (! known && unknown >= budget->maxUnknown))
        {
            ++dropped;
            return false;
        }

        ++kept;
        unknown += known ? 0 : 1;
        return true;
    }

    // Turns the text gathered so far into a child of the innermost open element. It runs before a
    // child starts, before a CDATA section and before the element closes, which keeps text and
    // elements in document order. Text of white space alone, such as indentation, is dropped;
    // other text keeps the white space around it.
    void flushText()
    {
        const auto hasContent = std::any_of (text.begin(), text.end(), [] (char c)
                                             { return ! isXmlWhitespace (c); });

        if (hasContent && ! open.empty() && admitElement (nullptr))
            open.back().children.push_back (makeText());

        text.clear();
    }

    std::unique_ptr<juce::XmlElement> makeText()
    {
        return std::unique_ptr<juce::XmlElement> (
            juce::XmlElement::createTextElement (juce::String::fromUTF8 (text.data(), (int) text.size())));
    }

    static void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& builder = of (userData);

        if (builder.stopped())
            return;

        // Inside an element left out, everything is left out with it.
        if (builder.skipDepth > 0)
        {
            // Tracks the depth inside the part left out. For <x><y/></x> with x left out it goes
            // 1, 2, 1, 0, and building resumes after the end of x.
            ++builder.skipDepth;
            return;
        }

        // The pending text precedes this element and belongs to its parent, so it must be placed
        // before the new element is pushed.
        builder.flushText();

        if ((int) builder.open.size() >= StrictXmlReader::maxNesting)
            return builder.refuse ("elements nested deeper than " + juce::String (StrictXmlReader::maxNesting));

        // The root is not put to the budget, so even a budget of zero leaves a tree to return.
        if (! builder.open.empty() && ! builder.admitElement (name))
        {
            builder.skipDepth = 1;
            return;
        }

        if (! builder.admitName (name))
            return;

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        int count = 0;

        // Expat passes names and values in turn, a[0] a name and a[1] its value, with a null after
        // the last pair.
        for (auto** a = attributes; *a != nullptr; a += 2)
        {
            if (++count > StrictXmlReader::maxAttributes)
                return builder.refuse ("more than " + juce::String (StrictXmlReader::maxAttributes) + " attributes on an element");

            if (! builder.admitName (a[0]))
                return;

            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        }

        // Pushed only once its names and attributes have passed. After a refusal onEnd returns
        // early, so the missing entry does not upset the stack.
        builder.open.push_back ({ std::move (element), {} });
    }

    static void XMLCALL onEnd (void* userData, const XML_Char*)
    {
        auto& builder = of (userData);

        if (builder.stopped() || builder.open.empty())
            return;

        if (builder.skipDepth > 0)
        {
            --builder.skipDepth;
            return;
        }

        builder.flushText();

        auto closed = std::move (builder.open.back());
        builder.open.pop_back();

        // Children a, b, c are prepended as c, b, a and so end up in their original order, at a
        // constant cost for each.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        // The element that empties the stack is the root; the others wait in their parent's list
        // until it closes too.
        if (builder.open.empty())
            builder.root = std::move (closed.element);
        else
            builder.open.back().children.push_back (std::move (closed.element));
    }

    static void XMLCALL onText (void* userData, const XML_Char* s, int length)
    {
        // Expat may deliver one stretch of text in several calls, for instance around a reference
        // or a line break, so the pieces are joined here and become an element in flushText or
        // onCdataEnd.
        if (auto& builder = of (userData); builder.skipDepth == 0)
            builder.text.append (s, (size_t) length);
    }

    static void XMLCALL onCdataStart (void* userData)
    {
        if (auto& builder = of (userData); builder.skipDepth == 0)
            builder.flushText();
    }

    static void XMLCALL onCdataEnd (void* userData)
    {
        // A CDATA section is a text element of its own, even when empty or blank.
        auto& builder = of (userData);

        if (builder.skipDepth == 0 && ! builder.open.empty() && builder.admitElement (nullptr))
            builder.open.back().children.push_back (builder.makeText());

        builder.text.clear();
    }

    static void XMLCALL onInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("a processing instruction");
    }

    static void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse ("a document type declaration");
    }

    static void XMLCALL onEntity (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse ("an entity declaration");
    }

    // Borrowed: the parser belongs to read, which frees it.
    XML_Parser parser;
    const StrictXmlReader::ElementBudget* budget;
    // Elements and texts admitted under the budget, how many of them were unknown, and the depth
    // inside a part left out (0 outside one). The first two stay at 0 without a budget.
    int kept = 0, unknown = 0, skipDepth = 0;
    std::vector<OpenElement> open;
    std::string text;
    std::unordered_set<std::string> names;
};

StrictXmlReader::Result refused (const juce::String& reason)
{
    return { nullptr, reason };
}

struct ParserDeleter
{
    void operator() (XML_Parser parser) const noexcept { XML_ParserFree (parser); }
};
} // namespace

StrictXmlReader::Result StrictXmlReader::read (const char* utf8, size_t numBytes, size_t limitBytes, const ElementBudget* budget)
{
    if (numBytes > limitBytes)
        return refused ("text larger than " + juce::String ((juce::int64) limitBytes) + " bytes");

    // A null pointer is treated as empty text, which expat then refuses for having no element.
    if (utf8 == nullptr)
        numBytes = 0;

    // The text ends at its first zero byte, and what follows is ignored. Text that went through
    // mendText has no zero bytes left, so nothing is cut from it here.
    numBytes = (size_t) (std::find (utf8, utf8 + numBytes, '\0') - utf8);

    // Checked before parsing so that the reason can name the byte where the bad sequence starts.
    if (size_t offset = 0; ! isValidUtf8 (utf8, numBytes, offset))
        return refused ("text that is not UTF-8 (byte " + juce::String ((juce::int64) offset) + ")");

    // The encoding given here overrides whatever the text declares.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return refused ("no memory for the parser");

    TreeBuilder builder (parser.get(), budget);
    // The whole text goes in as one final piece, so the handlers have all run by the time this
    // returns.
    const auto status = XML_Parse (parser.get(), utf8, (int) numBytes, XML_TRUE);

    // Comes before the status check: stopping the parser also makes XML_Parse fail, and expat's
    // own message would only say that parsing was aborted.
    if (builder.refusal.isNotEmpty())
        return refused (builder.refusal);

    if (status != XML_STATUS_OK || builder.root == nullptr)
        return refused (juce::String (XML_ErrorString (XML_GetErrorCode (parser.get()))) + " (line "
                        + juce::String ((juce::int64) XML_GetCurrentLineNumber (parser.get())) + ")");

    return { std::move (builder.root), {}, builder.dropped };
}

StrictXmlReader::Result StrictXmlReader::read (const juce::String& text, size_t limitBytes)
{
    return read (text.toRawUTF8(), text.getNumBytesAsUTF8(), limitBytes);
}

StrictXmlReader::Result StrictXmlReader::read (const juce::File& file, size_t limitBytes)
{
    juce::MemoryBlock bytes;
    juce::String error;

    if (! RegularFileStream::readAtMost (file, limitBytes, bytes, error))
        return refused (error);

    // The file was read up to one byte past the limit, so one that is too large is refused by the
    // size check in this call.
    return read (static_cast<const char*> (bytes.getData()), bytes.getSize(), limitBytes);
}

bool StrictXmlReader::canCarry (juce::juce_wchar c) noexcept
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
           || (c >= 0x10000 && c <= 0x10ffff);
}

namespace
{
/** The length of the well-formed UTF-8 sequence at b (at most available bytes) and its code
    point; 0 when none starts there. Overlong forms, surrogates and code points beyond U+10FFFF
    are not well-formed; skip is then how many bytes the bad sequence spans (at least 1). */
size_t decodeUtf8 (const unsigned char* b, size_t available, juce::uint32& codePoint, size_t& skip) noexcept
{
    // At least one byte must be available; the callers' loops see to that.
    const auto lead = b[0];
    skip = 1;

    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    size_t length = 0;
    juce::uint32 smallest = 0;

    // The high bits of the lead byte give the length and its low bits start the code point. For C3
    // A9, 0xc3 gives length 2 and the value 3; the loop below makes that 3 * 64 + 0x29 = 0xe9.
    if ((lead & 0xe0) == 0xc0)
    {
        length = 2;
        codePoint = lead & 0x1fu;
        // The lowest code point that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
        // rejected as overlong.
        smallest = 0x80;
    }
    else if ((lead & 0xf0) == 0xe0)
    {
        length = 3;
        codePoint = lead & 0x0fu;
        smallest = 0x800;
    }
    else if ((lead & 0xf8) == 0xf0)
    {
        length = 4;
        codePoint = lead & 0x07u;
        smallest = 0x10000;
    }
    else
    {
        // A continuation byte or a byte from 0xf8 up cannot start a sequence; skip stays 1.
        return 0;
    }

    // For a sequence cut short, skip also stays 1 and the next byte is judged afresh. E2 82 at the
    // end of the text thus counts as two bad bytes.
    if (available < length)
        return 0;

    for (size_t k = 1; k < length; ++k)
    {
        if ((b[k] & 0xc0) != 0x80)
            return 0;

        codePoint = (codePoint << 6) | (b[k] & 0x3fu);
    }

    if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
    {
        // A whole sequence of the right shape is one bad character, not several.
        skip = length;
        return 0;
    }

    return length;
}

constexpr char replacement[] = "\xef\xbf\xbd"; // U+FFFD

bool startsWithText (const char* p, const char* end, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    return (size_t) (end - p) >= length && std::memcmp (p, prefix, length) == 0;
}

/** The length of the character reference at p ("&#" digits ";" or "&#x" hex digits ";") and
    the character it names, beyond U+10FFFF as 0x110000; 0 when no well-formed one starts there. */
size_t readCharacterReference (const char* p, const char* end, juce::uint32& codePoint) noexcept
{
    if (! startsWithText (p, end, "&#"))
        return 0;

    const auto* q = p + 2;
    // XML knows a lower-case x alone here; an upper-case one fails below as a digit.
    const auto hex = q < end && *q == 'x';
    q += hex ? 1 : 0;
    const auto* digits = q;
    juce::uint64 value = 0;

    for (; q < end && *q != ';'; ++q)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *q);

        if (digit < 0 || (! hex && digit > 9))
            return 0;

        // Capped at each step, so a long row of digits cannot overflow. Once at 0x110000 the value
        // stays there, and canCarry rejects it.
        value = juce::jmin (value * (hex ? 16u : 10u) + (juce::uint64) digit, (juce::uint64) 0x110000);
    }

    // Without a digit, as in "&#;", or without a closing semicolon there is no reference, and the
    // parser is left to judge it.
    if (q == digits || q >= end)
        return 0;

    codePoint = (juce::uint32) value;
    return (size_t) (q + 1 - p);
}

/** Replaces what is not UTF-8 and characters XML cannot carry by U+FFFD, drops zero bytes. */
int mendBytes (const char* bytes, size_t numBytes, std::string& mended)
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);
    int mends = 0;
    size_t copiedUpTo = 0;

    mended.clear();

    // Copies the good stretch since the last mend, adds U+FFFD if asked and moves on past the bad
    // bytes. For a, 01, b this gives a, U+FFFD, b, with b copied by the append after the loop.
    const auto mendAt = [&] (size_t from, size_t to, bool replace)
    {
        if (mends++ == 0)
            mended.reserve (numBytes + 16);

        mended.append (bytes + copiedUpTo, from - copiedUpTo);

        if (replace)
            mended.append (replacement, 3);

        copiedUpTo = to;
    };

    for (size_t i = 0; i < numBytes;)
    {
        juce::uint32 codePoint = 0;
        size_t skip = 1;
        const auto length = decodeUtf8 (b + i, numBytes - i, codePoint, skip);

        if (length == 0)
        {
            mendAt (i, i + skip, true);
            i += skip;
        }
        else
        {
            if (codePoint == 0)
                mendAt (i, i + 1, false);
            else if (! StrictXmlReader::canCarry ((juce::juce_wchar) codePoint))
                mendAt (i, i + length, true);

            i += length;
        }
    }

    // With nothing to mend, mended stays empty, and the caller goes on with its own bytes.
    if (mends > 0)
        mended.append (bytes + copiedUpTo, numBytes - copiedUpTo);

    return mends;
}

/** Replaces each character reference to a character XML cannot carry by U+FFFD, where the
    parser reads references (text and quoted attribute values, not comments, CDATA sections or
    instructions): written as a reference, such a character costs itself, as its raw byte
    does, not the whole text. Returns how many it replaced; the text is in mended only then. */
int mendReferences (const char* bytes, size_t numBytes, std::string& mended)
{
    const auto* end = bytes + numBytes;

    // Text without an ampersand holds no reference, so the walk below is spared.
    if (std::memchr (bytes, '&', numBytes) == nullptr)
        return 0;

    int mends = 0;
    const auto* copied = bytes;
    const auto* p = bytes;
    // The quote that opened the current attribute value, or 0 outside one.
    char quote = 0;
    bool inTag = false;

    const auto skipPast = [&] (const char* pattern)
    {
        const auto* found = static_cast<const char*> (memmem (p, (size_t) (end - p), pattern, std::strlen (pattern)));
        p = found != nullptr ? found + std::strlen (pattern) : end;
    };

    while (p < end)
    {
        const auto c = *p;

        // Inside a tag but outside a value. A '>' within quotes does not come here, so it does not
        // end the tag.
        if (inTag && quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;

            ++p;
        }
        else if (c == quote)
        {
            quote = 0;
            ++p;
        }
        else if (! inTag && c == '<')
        {
            if (startsWithText (p, end, "<!--"))
                skipPast ("-->");
            else if (startsWithText (p, end, "<![CDATA["))
                skipPast ("]]>");
            else if (startsWithText (p, end, "<?"))
                skipPast ("?>");
            else if (startsWithText (p, end, "<!"))
                break; // a document type: refused all the same
            else
            {
                // Start and end tags alike are followed up to their '>', so that quotes are
                // noticed in tags and not in plain text.
                inTag = true;
                ++p;
            }
        }
        else if (c == '&')
        {
            juce::uint32 codePoint = 0;
            const auto length = readCharacterReference (p, end, codePoint);

            if (length > 0 && ! StrictXmlReader::canCarry ((juce::juce_wchar) codePoint))
            {
                // The input's size is room enough: the shortest reference replaced, such as
                // "&#1;", has four bytes and U+FFFD has three.
                if (mends++ == 0)
                    mended.reserve (numBytes);

                mended.append (copied, (size_t) (p - copied));
                mended.append (replacement, 3);
                copied = p + length;
            }

            // A well-formed reference is stepped over whole. An ampersand that starts none, as in
            // "&amp;", has length 0 and still moves the walk on by one byte.
            p += juce::jmax ((size_t) 1, length);
        }
        else
        {
            ++p;
        }
    }

    if (mends > 0)
        mended.append (copied, (size_t) (end - copied));

    return mends;
}
} // namespace

int StrictXmlReader::mendText (const char* bytes, size_t numBytes, std::string& mended)
{
    std::string byBytes;
    // Bytes come before references, because dropping a zero byte can complete a reference: "&#", a
    // zero byte and "1;" become "&#1;", which the second pass then replaces.
    const auto byteMends = mendBytes (bytes, numBytes, byBytes);

    if (byteMends > 0)
    {
        // The second pass reads from byBytes, so it writes to mended and leaves byBytes alone.
        bytes = byBytes.data();
        numBytes = byBytes.size();
    }

    mended.clear();
    const auto referenceMends = mendReferences (bytes, numBytes, mended);

    // If the second pass replaced nothing, mended is empty and the result of the first pass is
    // handed over instead. When neither pass did anything, mended stays empty and 0 tells the
    // caller to keep its own text.
    if (referenceMends == 0 && byteMends > 0)
        mended.swap (byBytes);

    return byteMends + referenceMends;
}

bool StrictXmlReader::isValidUtf8 (const char* bytes, size_t numBytes, size_t& offset) noexcept
{
    const auto* b = reinterpret_cast<const unsigned char*> (bytes);

    for (size_t i = 0; i < numBytes;)
    {
        // On failure this is the start of the first bad sequence. After success it holds no useful
        // position, and for empty input it is not set.
        offset = i;
        juce::uint32 codePoint = 0;
        size_t skip = 0;
        const auto length = decodeUtf8 (b + i, numBytes - i, codePoint, skip);

        if (length == 0)
            return false;

        i += length;
    }

    return true;
}
