#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The kinds of text that crashed or hung JUCE's XML parser, and their kin, each worked into a
    document an entry point would otherwise read, so that a reader which let one through would
    show it in what it restored.
*/
namespace HostileXml
{
struct Text
{
    const char* fault;
    std::string bytes;
};

/** The clean document, a root element written by JUCE (an XML declaration may lead), with each
    fault worked in; the last case is one byte larger than limitBytes. */
std::vector<Text> around (const juce::String& clean, size_t limitBytes);
} // namespace HostileXml
