/*
 * Holds a preset's values, mask and defaults in three parallel vectors, sized together at
 * construction. Access by index is checked: reads outside the range give 0 or false, and writes
 * there are ignored.
 */
#include "framework/presets/PresetEntry.h"

PresetEntry::PresetEntry (int numValues)
    : values ((size_t) juce::jmax (0, numValues), 0.0)
    , mask ((size_t) juce::jmax (0, numValues), false)
    , defaults ((size_t) juce::jmax (0, numValues), 0.0)
{
}

namespace
{
template <typename Value>
bool isInside (const std::vector<Value>& v, int index) noexcept
{
    return index >= 0 && (size_t) index < v.size();
}
} // namespace

void PresetEntry::assign (const PresetEntry& other)
{
    // The size survives the copy: an entry of 10 that takes one of 8 has its last two values at
    // 0.0 and outside the mask, and taking one of 12 drops two.
    const auto count = values.size();
    values = other.values;
    mask = other.mask;
    defaults = other.defaults;
    values.resize (count, 0.0);
    mask.resize (count, false);
    defaults.resize (count, 0.0);
    name = other.name;
    modified = other.modified;
    used = other.used;
    properties = other.properties;
}

bool PresetEntry::setName (const juce::String& newName)
{
    if (name == newName)
        return false;

    name = newName;
    modified = true;
    return true;
}

void PresetEntry::setValue (int index, double value, bool inMask)
{
    if (! (isInside (values, index) && isInside (mask, index)))
        return;

    // A mask change alone does not mark the entry as modified.
    if (values[(size_t) index] != value)
    {
        values[(size_t) index] = value;
        modified = true;
    }

    mask[(size_t) index] = inMask;
}

double PresetEntry::getValue (int index) const noexcept
{
    return isInside (values, index) ? values[(size_t) index] : 0.0;
}

double PresetEntry::getDefault (int index) const noexcept
{
    return isInside (defaults, index) ? defaults[(size_t) index] : 0.0;
}

bool PresetEntry::isInMask (int index) const noexcept
{
    return isInside (mask, index) && mask[(size_t) index];
}

void PresetEntry::takeValuesAsDefaults()
{
    defaults = values;
    modified = false;
}
