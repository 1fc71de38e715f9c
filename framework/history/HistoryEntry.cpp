/*
 * Words a recorded history step as the sentence that says what going back would restore, and tells
 * whether a step touches a given parameter. The kind decides which of the other fields are read.
 * Where a step holds a parameter or preset index, the caller's two functions turn it into a name
 * at the time of the call, so a later rename shows in the text.
 */
#include "framework/history/HistoryEntry.h"

#include "framework/parameters/Parameter.h"

namespace
{
// Lists longer than this end in " <...>".
constexpr int maxValuesDescribed = 6;
constexpr int maxPropertiesDescribed = 7;

// Property values of this length or more are cut to it and end in "...".
constexpr int maxPropertyTextLength = 32;

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::String withUnit (const juce::String& text, const Parameter& p)
{
    const auto unit = p.getUnit();
    // A parameter without a unit gets no trailing space; "-6" with the unit "dB" becomes "-6 dB".
    return unit.isEmpty() ? text : text + " " + unit;
}
} // namespace

void HistoryEntry::clear (juce::uint32 nowMs)
{
    *this = HistoryEntry();
    // Set after the reset, which would otherwise wipe it.
    stamp = nowMs;
}

// Matches only the two kinds that store parameter indices. Preset, A/B, rename and property steps
// answer false for every index.
bool HistoryEntry::concernsParameter (int parameterIndex) const
{
    if (kind == valueChange)
        return index == parameterIndex;

    if (kind == multiValue)
        return valueMap.count (parameterIndex) != 0;

    return false;
}

juce::String HistoryEntry::describe (const std::function<const Parameter&(int)>& parameterAt,
                                     const std::function<juce::String (int)>& presetName) const
{
    switch (kind)
    {
        case valueChange:
        {
            const auto& p = parameterAt (index);
            return "Change " + quoted (p.getName()) + " parameter value back to "
                   + withUnit (p.getTextForNormalised (value), p);
        }

        case presetChange:
            return "Change the current preset back to " + quoted (presetName (presetIndex));

        case presetRestore:
            return "Restore " + quoted (name) + " preset values";

        case abSwitch:
            return juce::String ("Restore A/B back to ") + (abSlot == 0 ? "A" : "B");

        case copyAToB:
            // While linked, both snapshots followed the same edits, so the copy overwrote nothing
            // of its own and the text speaks of the initial state instead.
            return linked ? "Revert A>B to initial state"
                          : "Restore overwritten values by copy A>B operation";

        case copyBToA:
            return linked ? "Revert B>A to initial state"
                          : "Restore overwritten values by copy B>A operation";

        case presetRename:
            return "Restore the preset name back to " + quoted (name);

        case multiValue:
        {
            juce::String text;
            int items = 0;

            for (const auto& [i, v] : valueMap)
            {
                const auto& p = parameterAt (i);
                // Only the first item carries the verb: two entries read as Change "Gain" to -6 dB
                // and "Mix" to 50 %. An empty map leaves the text empty.
                text << (items == 0 ? "Change " : " and ") << quoted (p.getName()) << " to "
                     << withUnit (p.getTextForNormalised (v), p);

                if (++items == maxValuesDescribed)
                {
                    text << " <...>";
                    break;
                }
            }

            return text;
        }

        case propertyChange:
        {
            juce::String text;
            int items = 0;

            for (const auto& [key, old] : propertyMap)
            {
                // An empty old value means there was nothing to put back, so the step is worded as
                // a removal.
                if (old.isNotEmpty())
                {
                    // Shortens the displayed copy only; the stored value stays whole. A value of
                    // 40 characters shows its first 32 and the dots.
                    const auto shown = old.length() >= maxPropertyTextLength
                                           ? old.substring (0, maxPropertyTextLength) + "..."
                                           : old;
                    text << (items == 0 ? "Set " : " and set ") << quoted (key)
                         << " parameter value back to " << quoted (shown);
                }
                else
                {
                    text << (items == 0 ? "Remove " : " and remove ") << quoted (key)
                         << " parameter value";
                }

                if (++items == maxPropertiesDescribed)
                {
                    text << " <...>";
                    break;
                }
            }

            return text;
        }

        default:
            // A kind without a case above gives an empty string.
            return {};
    }
}
