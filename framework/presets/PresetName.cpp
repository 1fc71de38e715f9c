/*
 * Checks a name's length and characters; an empty name fails.
 */
#include "framework/presets/PresetName.h"

bool PresetName::isAllowed (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= maxLength && name.containsOnly (allowedCharacters);
}
