#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

/** String properties stored per preset, ordered by key so that they are written in a stable order. */
using PropertyMap = std::map<juce::String, juce::String>;

/** One preset slot or A/B snapshot: plain parameter values, the mask of the parameters it holds,
    the defaults they take when it is applied, and the string properties stored with it.
*/
class PresetEntry
{
public:
    explicit PresetEntry (int numValues = 0);

    /** Copies values, mask, defaults, name, properties and the modified and used flags;
        the count and the partial flag stay this entry's own.
    */
    void assign (const PresetEntry& other);

    /** False when the name is already exactly this one. */
    bool setName (const juce::String& newName);

    void setValue (int index, double value, bool inMask);

    /** 0 beyond the entry's count. */
    double getValue (int index) const noexcept;
    double getDefault (int index) const noexcept;
    bool isInMask (int index) const noexcept;

    /** Defaults become the values and the modified flag is cleared: the entry is its own stored state. */
    void takeValuesAsDefaults();

    int getCount() const noexcept { return (int) values.size(); }

    PropertyMap properties;
    juce::String name;
    std::vector<double> values;
    std::vector<bool> mask;
    std::vector<double> defaults;
    bool modified = false;
    bool used = false;
    bool partial = false;
};
