#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

class Parameter;

/** One undo or redo step: the state that a change overwrote.

    Which fields are meaningful depends on the kind; applying a step puts that state back,
    and the state it replaces is stored in the same ring slot for the opposite direction.
*/
struct HistoryEntry
{
    enum Kind
    {
        empty = 0,
        valueChange = 1, // index, value (normalised)
        presetChange = 2, // presetIndex: the slot that was current
        presetRestore = 3, // name, values (plain), propertyMap
        abSwitch = 4, // abSlot: 0 for A, 1 for B
        copyAToB = 5, // linked; unless linked, values and propertyMap of snapshot B
        copyBToA = 6, // linked; unless linked, values and propertyMap of snapshot A
        presetRename = 7, // name: the old name
        multiValue = 8, // valueMap: index to old normalised value
        propertyChange = 9 // propertyMap: key to old value (empty: the key was absent)
    };

    juce::String name;
    int index = 0;
    float value = 0.0f;
    std::vector<double> values;
    int presetIndex = 0;
    juce::uint8 abSlot = 0;
    bool linked = false;
    std::map<int, float> valueMap;
    std::map<juce::String, juce::String> propertyMap;
    int kind = empty;

    /** Millisecond counter at recording; merges and restamps compare against it. */
    juce::uint32 stamp = 0;

    /** Empties every field and stamps the entry with the given time. */
    void clear (juce::uint32 nowMs);

    /** True for a kind 1 step of this index or a kind 8 step whose map holds it. */
    bool concernsParameter (int parameterIndex) const;

    /** The text the undo and redo buttons show for this step. Parameter names, units and
        value texts come from the parameters as they are now, preset names from presetName.
    */
    juce::String describe (const std::function<const Parameter&(int)>& parameterAt,
                           const std::function<juce::String (int)>& presetName) const;
};
