#pragma once

#include <juce_core/juce_core.h>

class ParamManager;
class PresetEntry;

/** Writing the XML form of a parameter state: one attribute per saved parameter (its value
    text), then the entry's string properties, and in stored presets a "logical" child with
    the plain numbers. ParamManager::readPresetElement reads it back.
*/
struct PresetElement
{
    static void write (const ParamManager& manager,
                       const PresetEntry& entry,
                       juce::XmlElement& element,
                       bool withLogical);

    /** A state's current slot and its name, beside the values. */
    static constexpr const char* programAttribute = "_Program_";
    static constexpr const char* programNameAttribute = "_ProgramName_";

    /** The manager's present values and properties, without "logical". */
    static void writeState (const ParamManager& manager, juce::XmlElement& element);

    /** One line, no declaration, attributes separated by single spaces. */
    static juce::String toSingleLine (const juce::XmlElement& element);

    /** The first child whose tag equals the name ignoring case, or nullptr: preset files are
        edited by hand and by older builds. */
    static juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag);

    /** First non-blank character 1, t, T, y or Y. */
    static bool readsAsTrue (const juce::String& text);
};
