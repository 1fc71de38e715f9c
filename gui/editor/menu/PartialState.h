#pragma once

#include "framework/parameters/ParamController.h"

/** A state code of one group of parameters: the pre-processors (parameters 6 to 16) or the
    lathe (every other one). It is the editor base's state code marked "_Partial_"="1", with
    one attribute per parameter of the group (its id, and its current value as text) and no
    string properties, so pasting it changes that group alone.
*/
struct PartialState
{
    enum class Group
    {
        processors,
        lathe
    };

    static constexpr const char* partialAttribute = "_Partial_";

    static bool isProcessorParameter (int index) noexcept;
    static bool isInGroup (int index, Group) noexcept;

    /** The group's code as it stands now, one line under the given tag. */
    static juce::String copy (const ParamController&, Group, const juce::String& tag);

    /** What of a pasted text belongs to the group, as a partial code: the attributes that are a
        parameter's id (exactly, case included) of that group, in the text's order, under the
        text's own tag, then "_Partial_". Anything else is dropped. Empty when the text holds
        no XML element.
    */
    static juce::String filter (const juce::String& text, const ParamController&, Group);
};
