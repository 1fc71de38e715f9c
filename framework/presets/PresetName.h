#pragma once

#include <juce_core/juce_core.h>

/** The rule for names the user gives presets and plug-in instances: 1 to 32 characters, each of
    them a letter, a digit, a space or one of "()-+,". The name fields take only such characters,
    and a name that arrives in pasted text must meet the rule before it names anything.
*/
class PresetName
{
public:
    static constexpr int maxLength = 32;

    /** The characters a name may hold, as the text fields' input restriction takes them. */
    static constexpr const char* allowedCharacters = "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ()-+,";

    static bool isAllowed (const juce::String& name);
};
