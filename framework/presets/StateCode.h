#pragma once

#include <juce_core/juce_core.h>

class ParamController;

/** The one-line text of a parameter state that the editor copies, shares and pastes: a preset
    element whose tag is the product's name without spaces, holding every saved parameter and
    the string properties. The share code adds "_preset_name" as its first attribute; pasting a
    code with a name also stores it as a new user preset.
*/
class StateCode
{
public:
    enum class PasteResult
    {
        notParsed, // nothing changed
        wrongTag, // nothing changed
        applied,
        appliedAndStored,
        // The values applied, but the preset the code named was not made:
        appliedNameNotAllowed, // the name breaks PresetName's rule
        appliedNoFreeSlot,
        appliedNameUsed, // a slot has the name, ignoring case
        appliedNotStored // the settings file could not be written
    };

    static constexpr const char* presetNameAttribute = "_preset_name";

    /** Pasted text beyond this is refused unread; a code is a few kilobytes. */
    static constexpr size_t maxTextBytes = 1 << 20;

    /** The product's name with its spaces removed. */
    static juce::String tagForProductName (const juce::String& productName);

    static juce::String make (ParamController& controller, const juce::String& tag);

    /** The code with "_preset_name" first (replacing one it already has); an empty name gives
        the plain code back. Text that does not parse is returned unchanged.
    */
    static juce::String withPresetName (const juce::String& code, const juce::String& name);

    /** Applies a pasted code as one undo step: a partial code changes only what it names, a full
        one every saved parameter but those kept on preset loads, and replaces the properties.
        A name in the code then makes a user preset of the applied state, when the name meets the
        rule, a user slot is free and no slot has the name.
    */
    static PasteResult paste (ParamController& controller, const juce::String& text, const juce::String& tag);
};
