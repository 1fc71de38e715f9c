#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

/** One fuzz target: takes an input as a host or a user would hand it to the plug-in and
    answers what went wrong, or an empty text. The fuzzers stop on a non-empty answer; the
    corpus tests replay every checked-in input through the same target.

    Targets write files in the maker's folder under HOME: the caller points HOME at a folder
    of its own first. A target lives on one thread, with JUCE initialised.
*/
class FuzzTarget
{
public:
    virtual ~FuzzTarget() = default;

    virtual juce::String run (const std::uint8_t* data, size_t size) = 0;

    /** "state", "settings", "code" or "package"; null for another name. */
    static std::unique_ptr<FuzzTarget> create (const juce::String& name);

    /** The names create takes, in order. */
    static juce::StringArray getNames();
};

/** The state chunk the host restores, followed by processing: the input is the chunk's text. */
std::unique_ptr<FuzzTarget> createStateTarget();

/** The product's settings file and "global.conf", both holding the input, as a new instance
    and the preset commands read and write them. */
std::unique_ptr<FuzzTarget> createSettingsTarget();

/** A state code pasted into the editor, and the share code made from it. */
std::unique_ptr<FuzzTarget> createCodeTarget();

/** A local data package imported over the maker folder: the input is the zip file. */
std::unique_ptr<FuzzTarget> createPackageTarget();

class ParamController;

/** The first parameter whose value, normalised value or processing value is not finite, or
    whose normalised value lies outside 0..1; an empty text when there is none. */
juce::String findBadParameterValue (const ParamController& controller);
