#pragma once

#include <juce_core/juce_core.h>

/** Writes an element tree as one line of XML without a declaration: the form of state chunks
    and state codes.

    For a tree of elements alone the bytes are those of JUCE's writer in its single-line form
    without a header. JUCE's writer breaks on mixed content (it writes a null line break after a
    text node followed by an element with children), which a restored state or a pasted code
    can hold; this one writes any tree, without recursion. Line breaks in text are written as
    character references, so the line stays one line. Characters XML cannot carry (control
    characters other than tab and line breaks, U+FFFE, U+FFFF) are left out, where JUCE writes
    references that no reader takes back.
*/
struct SingleLineXmlWriter
{
    static void write (const juce::XmlElement& element, juce::OutputStream& out);

    static juce::String toString (const juce::XmlElement& element);
};
